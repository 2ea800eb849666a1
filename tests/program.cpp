// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "roster_model.h"
#include "standin.h"

namespace fs = std::filesystem;

namespace {
// Runs programs in child processes with pipes on their standard input and output, and builds,
// copies and compares the game folders they work in. start_program and finish_program are the pair
// under the runs: the started_program passed between them holds the parent's two pipe ends and the
// child's pid, and finish_program closes the ends and reaps the child, so it is called once for
// each start. run_two_at_once works between the two calls, to have both children waiting before
// either gets a key. The random pairs sit on top: a random start, two serial runs in copies as
// references, then the simultaneous run in the folder itself.
constexpr auto service_count = std::size(services);
}

void exec_in(const std::string& dir, const std::vector<std::string>& argv,
             const std::vector<std::string>& environment) {
  // putenv keeps the pointer, not a copy; the strings stay alive because this function never
  // returns. Only the child's environment changes, so a preloaded library never reaches the test
  // itself.
  for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
  // _exit, here and below, ends the child without running the exit handlers or flushing the
  // buffers it copied from the test. The statuses are the shell's: 126 for a folder that cannot be
  // entered, 127 for a program that cannot be run.
  if (chdir(dir.c_str()) != 0) _exit(126);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

started_program start_program(const std::vector<std::string>& argv, const std::string& dir,
                              const std::vector<std::string>& environment) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]);
    // The child must not keep a write end of its own input, or it would never see that input end.
    close(in[1]);
    close(out[0]);
    close(out[1]);
    exec_in(dir, argv, environment);
  }
  // With out[1] left open here, the read loop in finish_program would wait for ever, since a pipe
  // ends only when its last write end is closed.
  close(in[0]);
  close(out[1]);
  return {pid, in[1], out[0]};
}

run_result finish_program(started_program& program, const std::string& input) {
  // The program reads only what it needs; input it never reads must not stop us.
  signal(SIGPIPE, SIG_IGN);
  size_t done = 0;
  while (done < input.size()) {
    ssize_t n = write(program.input, input.data() + done, input.size() - done);
    // A child that has closed its input or ended makes the write fail; the rest of the input is
    // dropped and its output is still collected.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(program.input);
  run_result result{0, {}};
  char buffer[4096];
  ssize_t n;
  // Reads to the end before waiting: a child blocked on a full pipe could not exit, and waitpid
  // would not return.
  while ((n = read(program.output, buffer, sizeof buffer)) > 0)
    result.output.append(buffer, static_cast<size_t>(n));
  close(program.output);
  int status = 0;
  waitpid(program.pid, &status, 0);
  // An exit status is passed on as it is; a death by signal 11 gives 128 + 11 = 139.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

run_result run_program(const std::string& program, const std::string& dir, const std::string& input,
                       const std::vector<std::string>& environment) {
  started_program p = start_program({program}, dir, environment);
  return finish_program(p, input);
}

run_result run_read_only(const std::string& command, const std::string& game,
                         const std::string& keys, const std::string& left, bool& skipped,
                         const std::string& after) {
  // Callers must look at `skipped` before the result, which is then just status 0 and no output.
  skipped = geteuid() != 0;
  if (skipped) return {0, {}};
  std::string mount_point = left + ".mnt";
  fs::create_directories(mount_point);
  fs::create_directories(left);
  // The tmpfs is filled while still writable and only then remounted read-only; being mounted in
  // unshare's own namespace, it goes away with the shell. Status 99 marks a failed setup. The
  // pipeline's status is that of `command`, and it is saved so that neither the copy nor `after`
  // can replace it. The paths stand in single quotes, so they must contain none.
  std::string script = "mount -t tmpfs tmpfs '" + mount_point + "' || exit 99; cp -a '" + game +
                       "'/. '" + mount_point + "' && mount -o remount,ro '" + mount_point +
                       "' && cd '" + mount_point + "' || exit 99; status=0; printf '" + keys +
                       "' | " + command + " || status=$?; cp -a . '" + left + "'; " + after +
                       "; exit $status";
  started_program p = start_program({"/usr/bin/unshare", "-m", "/bin/sh", "-c", script}, game);
  run_result result = finish_program(p, "");
  // unshare itself exits with 1 and prints nothing on standard output when it is refused; a run of
  // the program that ends with 1 after drawing something is a real result.
  skipped = result.status == 99 || (result.status == 1 && result.output.empty());
  return result;
}

// The draws are made in a fixed order, so adding or moving one changes every later start that a
// given seed produces.
void make_random_start(const std::string& game, std::mt19937& random) {
  int byte = static_cast<int>(random() % service_count);
  make_standin(game, {.service_byte = byte});
  if (random() % 4 == 0) fs::remove(game + "/roster.dat");
  for (int s = 0; s < static_cast<int>(service_count); ++s) {
    // The service's code goes into its backup, so a backup that ends up under another service's
    // name shows in a comparison.
    if (random() % 2) write_file(game + "/" + backup_of(s), code_of(s) + std::string(" b"));
    if (s == byte && random() % 2) write_file(game + "/" + saved_of(s), "older");
  }
}

std::map<std::string, std::string> roster_files_in(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& [name, contents] : snapshot(dir)) {
    std::string lower = lower_case(name);
    bool kept = lower == "roster.dat" || lower == "service0.dat";
    for (const service_facts& f : services)
      kept = kept || lower == f.saved || lower == f.backup || lower == f.parked;
    // The name is folded only for the match; the result keeps the spelling on disk, so a change of
    // letter case counts as a difference.
    if (kept) out[name] = contents;
  }
  return out;
}

two_runs run_two_at_once(const std::vector<std::string>& command, const std::string& first_dir,
                         const std::string& first, const std::string& second_dir,
                         const std::string& second, const std::vector<std::string>& environment,
                         int delay_ms) {
  started_program a = start_program(command, first_dir, environment);
  started_program b = start_program(command, second_dir, environment);
  // Both are at the menu once they have drawn something.
  std::string drawn[2];
  // Each read blocks until that child has drawn something, and takes it out of the pipe; it is put
  // back in front of the output at the end.
  for (int i = 0; i < 2; ++i) {
    char buffer[4096];
    ssize_t n = read(i == 0 ? a.output : b.output, buffer, sizeof buffer);
    if (n > 0) drawn[i].assign(buffer, static_cast<size_t>(n));
  }
  // Needed before the writes below, since finish_program ignores the signal only later.
  signal(SIGPIPE, SIG_IGN);
  if (write(a.input, first.data(), first.size()) < 0) throw std::runtime_error("write failed");
  if (delay_ms > 0) usleep(static_cast<useconds_t>(delay_ms) * 1000);
  if (write(b.input, second.data(), second.size()) < 0) throw std::runtime_error("write failed");
  two_runs out;
  // The keys are already written, so the empty input only makes finish_program close the pipe.
  out.first = finish_program(a, "");
  out.second = finish_program(b, "");
  out.first.output.insert(0, drawn[0]);
  out.second.output.insert(0, drawn[1]);
  return out;
}

std::map<std::string, std::string> one_after_the_other(const std::string& dir,
                                                       const std::string& scratch,
                                                       const std::string& first,
                                                       const std::string& second) {
  // Counts across calls, so each copy gets a folder of its own: serial0, serial1 and so on.
  static int made = 0;
  std::string copy = scratch + "/serial" + std::to_string(made++);
  fs::copy(dir, copy, fs::copy_options::recursive);
  if (!first.empty()) run_program(KORVANE_BINARY, copy, first);
  if (!second.empty()) run_program(KORVANE_BINARY, copy, second);
  return snapshot(copy);
}

bool expect_one_after_the_other(const std::string& game, const std::string& scratch,
                                const std::string& first, const std::string& second,
                                const std::vector<std::string>& environment) {
  // Both references are made first, because the simultaneous run changes `game`.
  auto first_then_second = one_after_the_other(game, scratch, first, second);
  auto second_then_first = one_after_the_other(game, scratch, second, first);
  two_runs runs = run_two_at_once({KORVANE_BINARY}, game, first, game, second, environment);
  EXPECT_EQ(runs.first.status, 0) << report_of(runs.first.output);
  EXPECT_EQ(runs.second.status, 0) << report_of(runs.second.output);
  auto after = snapshot(game);
  EXPECT_TRUE(after == first_then_second || after == second_then_first);
  // Where both orders leave the same files, nothing shows which run came first, and the answer is
  // false.
  return after == first_then_second && first_then_second != second_then_first;
}

int expect_random_pairs_one_after_the_other(const std::string& root, const std::string& scratch,
                                            std::mt19937& random, int trials,
                                            const std::vector<std::string>& environment) {
  int first_ran_first = 0;
  for (int trial = 0; trial < trials; ++trial) {
    std::string game = root + "/pair" + std::to_string(trial);
    make_random_start(game, random);
    std::string a = keys_of(static_cast<int>(random() % service_count));
    std::string b = keys_of(static_cast<int>(random() % service_count));
    SCOPED_TRACE("trial " + std::to_string(trial) + ": " + a[0] + " and " + b[0]);
    first_ran_first += expect_one_after_the_other(game, scratch, a, b, environment);
  }
  return first_ran_first;
}

std::vector<std::string> recorded_run(const std::string& dir, const std::string& input,
                                      run_result* result, const std::string& fail_rules) {
  temp_dir logs;
  std::string log = logs / "ops.log";
  std::vector<std::string> environment = {"LD_PRELOAD=" RECORD_OPS, "KORVANE_OPS_LOG=" + log,
                                          "ASAN_OPTIONS=verify_asan_link_order=0"};
  if (!fail_rules.empty()) {
    // The failing library comes first, so its definitions are found first and a call it fails
    // never reaches the recorder.
    environment[0] = "LD_PRELOAD=" FAIL_OPS ":" RECORD_OPS;
    environment.push_back("KORVANE_FAIL=" + fail_rules);
  }
  run_result run = run_program(KORVANE_BINARY, dir, input, environment);
  if (result) *result = run;
  std::vector<std::string> lines;
  // The log must be read before `logs` goes out of scope; if nothing was recorded, the result is
  // empty.
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::map<std::string, std::string> folded(const std::map<std::string, std::string>& files) {
  std::map<std::string, std::string> out;
  for (const auto& [name, contents] : files) {
    std::string lower = lower_case(name);
    EXPECT_EQ(out.count(lower), 0u) << lower << " twice";
    out[lower] = contents;
  }
  return out;
}

std::map<std::string, std::string> folded(const std::string& dir) {
  return folded(snapshot(dir));
}

std::vector<std::string> as_nobody(const std::vector<std::string>& argv) {
  // Root's supplementary groups are cleared too, or they could still open files to the command.
  // The "--" keeps options in `argv` from being taken as setpriv's.
  std::vector<std::string> command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                      "--clear-groups", "--"};
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

void give_to_nobody(const std::string& dir) {
  // The iterator below does not yield `dir` itself. A failed assertion leaves only this function;
  // the calling test goes on.
  ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
  for (const auto& e : fs::recursive_directory_iterator(dir))
    ASSERT_EQ(lchown(e.path().c_str(), 65534, 65534), 0);
}

std::string report_of(const std::string& output) {
  size_t at = output.find("\x1b[22;1H");
  if (at == std::string::npos) return "";
  std::string text;
  // The marker is 7 characters long. "A." on row 22, a move to row 23, "B." and a move to row 24
  // give "A. B.", the last blank being trimmed. Any escape is skipped up to the next H, so only
  // cursor moves may stand in the report.
  for (size_t i = at + 7; i < output.size(); ++i) {
    if (output[i] != '\x1b') {
      text += output[i];
      continue;
    }
    // A move to the start of the next row.
    size_t end = output.find('H', i);
    if (end == std::string::npos) break;
    i = end;
    text += ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}
