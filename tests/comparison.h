// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_TESTS_COMPARISON_H
#define KORVANE_TESTS_COMPARISON_H

// The one harness of comparison: a table of cases, each a start state with
// its keys (typed) or its answer (from a file or a pipe), run in one start
// of an environment (the Linux program by pipe or on a terminal, a port's
// program by its command, Wine, DOSBox, FreeDOS in QEMU), and what each
// case left there: its status, its folder and its 80x25 screen. An
// environment maps the keys its own way; a new emulator or port is one more
// environment.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dos_screen.h"

struct run_case {
  std::string what;
  std::function<void(const std::string&)> make;  // lays out the game's folder
  std::string keys;         // typed: "\b" Backspace, "\3" Ctrl-C, "\x1a" Ctrl-Z, "\x1c" Ctrl-Break
  std::string inject = "";  // INJECT.COM's rules for a DOS run, if any
  std::string linux_fail = "";         // and fail_ops's for the Linux run
  std::vector<std::string> kept = {};  // files the run must leave as they were made
};

// The contents of a case's files that the run must keep, by their names in
// lower case, in the folder `dir`.
using kept_files = std::vector<std::pair<std::string, std::string>>;
kept_files read_kept(const run_case& c, const std::string& dir);

struct run_outcome {
  int status = -1;                           // DOS's ERRORLEVEL where DOS ran it
  screen shown;                              // no rows where the environment shows none
  std::optional<std::string> output;         // standard output, where it was piped
  std::map<std::string, std::string> files;  // the folder as it was left, names folded
  kept_files made, left;                     // the case's kept files before and after
};

class environment {
 public:
  virtual ~environment() = default;
  // Runs every case, each in a folder of its own laid out by its `make`.
  virtual std::vector<run_outcome> run(const std::vector<run_case>& cases) = 0;
};

// The Linux program, each case's answer piped in, with fail_ops failing what
// its linux_fail names; as "nobody" when `ordinary_user`.
class linux_piped final : public environment {
 public:
  explicit linux_piped(bool ordinary_user = false) : ordinary_user_(ordinary_user) {}
  std::vector<run_outcome> run(const std::vector<run_case>& cases) override;

 private:
  bool ordinary_user_;
};

// The Linux program on an 80x25 terminal, each case's keys typed a line at a
// time, each once the program waits for it; the terminal's Ctrl-C stands for
// Ctrl-C and Ctrl-Break alike, and its status is `interrupted`'s.
class linux_typed final : public environment {
 public:
  explicit linux_typed(int interrupted) : interrupted_(interrupted) {}
  std::vector<run_outcome> run(const std::vector<run_case>& cases) override;

 private:
  int interrupted_;
};

// A program run by a shell command in each case's folder, its answer piped in.
class by_command final : public environment {
 public:
  explicit by_command(std::string command) : command_(std::move(command)) {}
  std::vector<run_outcome> run(const std::vector<run_case>& cases) override;

 private:
  std::string command_;
};

// Lays out case `c` in `dir` and notes what it must keep.
void lay_out(const run_case& c, const std::string& dir, run_outcome& outcome);
// What the folder `dir` holds after case `c`.
void take_folder(const run_case& c, const std::string& dir, run_outcome& outcome);

// Whether a key is Ctrl-C ("\3") or Ctrl-Break ("\x1c").
bool interrupts(char c);
bool interrupted(const run_case& c);
// Typed keys as lines, each ended by Enter, and Ctrl-C or Ctrl-Break on its own.
std::vector<std::string> typed_lines(const std::string& keys);
// Whether the program asks again after typed line `l`: a wrong answer, and
// more keys after it than a Ctrl-C.
bool answered_again(const std::vector<std::string>& lines, size_t l);

struct comparing {
  // How `tried` shows the reference's screen of a case, where its echo of
  // keys differs (DOS echoes the Ctrl-Z that ends a typed input).
  std::function<void(const run_case&, screen&)> as_shown_there = nullptr;
};

// Runs `cases` in `reference` and in `tried`, and expects each case to end
// alike in both: the status, the files, the kept files as they were made,
// and where both have them, the screen (not after a Ctrl-C, which each
// echoes its own way) and the output. `also` looks further at each.
void expect_alike(const std::vector<run_case>& cases, environment& reference, environment& tried,
                  const comparing& how = {},
                  const std::function<void(size_t, const run_outcome&)>& also = nullptr);

#endif
