// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_TESTS_PROGRAM_H
#define KORVANE_TESTS_PROGRAM_H

// Helpers for tests that run the built program in a directory of their own.

#include <sys/types.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

struct run_result {
  int status;  // exit status, or 128 + signal
  std::string output;
};

// In a child process: runs `argv` (looked for on the PATH) in `dir`, with
// `environment` entries ("NAME=value") added to the test's own.
[[noreturn]] void exec_in(const std::string& dir, const std::vector<std::string>& argv,
                          const std::vector<std::string>& environment = {});

// A program started in `dir` with pipes for its standard input and output;
// `environment` entries ("NAME=value") are added to the test's own.
struct started_program {
  pid_t pid;
  int input;
  int output;
};
started_program start_program(const std::vector<std::string>& argv, const std::string& dir,
                              const std::vector<std::string>& environment = {});
// Writes `input` and closes it, reads all output, and waits for the end.
run_result finish_program(started_program& program, const std::string& input);

// Runs the program in `dir` with `input` piped to its standard input.
run_result run_program(const std::string& program, const std::string& dir, const std::string& input,
                       const std::vector<std::string>& environment = {});

// Runs `command` (a program and its arguments, quoted for the shell) with
// `keys` piped in, in a copy of `game` on a read-only file system of a
// private mount namespace, copies what it left there into `left`, and then
// runs `after` there. Needs root; `skipped` says when this system cannot do it.
run_result run_read_only(const std::string& command, const std::string& game,
                         const std::string& keys, const std::string& left, bool& skipped,
                         const std::string& after = "true");

// Runs the program in `dir` under the recorder of its file operations
// (tests/record_ops.cpp), and returns what it recorded, a line each; with
// `fail_rules`, under tests/fail_ops.cpp too, whose failed calls go unrecorded.
std::vector<std::string> recorded_run(const std::string& dir, const std::string& input,
                                      run_result* result = nullptr,
                                      const std::string& fail_rules = "");

// A stand-in at `game` whose byte, active and saved rosters and backups are
// drawn from `random`.
void make_random_start(const std::string& game, std::mt19937& random);

// The roster files and the service file in `dir`: what the roster step may change.
std::map<std::string, std::string> roster_files_in(const std::string& dir);

// Two runs of `command` at once, the first in `first_dir` with `first` typed
// and the second in `second_dir` with `second`: both are started and shown
// their menu, then given their choices as close together as can be, the
// second `delay_ms` after the first.
struct two_runs {
  run_result first, second;
};
two_runs run_two_at_once(const std::vector<std::string>& command, const std::string& first_dir,
                         const std::string& first, const std::string& second_dir,
                         const std::string& second, const std::vector<std::string>& environment,
                         int delay_ms = 0);

// What one run and then another would leave of a copy of `dir`, each in a
// folder of its own under `scratch`: the first with `first` typed, then `second`.
std::map<std::string, std::string> one_after_the_other(const std::string& dir,
                                                       const std::string& scratch,
                                                       const std::string& first,
                                                       const std::string& second);

// Runs the built program twice at once in `game`, with `first` and `second`
// typed, and expects the folder to end as one run after the other leaves it,
// in either order, both having done all their work. Returns whether the
// first given its choice was the first to run, where the order shows.
bool expect_one_after_the_other(const std::string& game, const std::string& scratch,
                                const std::string& first, const std::string& second,
                                const std::vector<std::string>& environment);

// expect_one_after_the_other in `trials` folders under `root`, each from a
// random start drawn from `random` with choices drawn too; returns how often
// the first given its choice ran first.
int expect_random_pairs_one_after_the_other(const std::string& root, const std::string& scratch,
                                            std::mt19937& random, int trials,
                                            const std::vector<std::string>& environment);

// Whether a library preloaded by the tests (fail_ops, record_ops) reaches
// the program under test: not where that is a static program.
constexpr bool preload_reaches_program() {
#ifdef KORVANE_PROGRAM_STATIC
  return false;
#else
  return true;
#endif
}
// In a test that makes the program's calls fail or records them through a
// preloaded library: skips it where nothing can be preloaded.
#define SKIP_WITHOUT_PRELOAD()                                                 \
  if (!preload_reaches_program())                                              \
  GTEST_SKIP() << "the program under test is static: no library is preloaded " \
                  "into it"

// The report a run wrote from row 22 on, its rows joined by blanks; "" if none.
std::string report_of(const std::string& output);

// A folder's files by their names folded to lower case, as Windows and DOS
// match them; a name there twice fails the test.
std::map<std::string, std::string> folded(const std::map<std::string, std::string>& files);
std::map<std::string, std::string> folded(const std::string& dir);

// The command that runs `argv` as the ordinary user "nobody" (uid 65534), from root.
std::vector<std::string> as_nobody(const std::vector<std::string>& argv);
// Gives `dir` and everything in it to "nobody".
void give_to_nobody(const std::string& dir);

#endif
