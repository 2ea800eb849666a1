// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "comparison.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "program.h"
#include "terminal.h"

namespace fs = std::filesystem;

// Runs a table of cases through an environment and compares what two environments left. For a
// case, lay_out makes the folder and reads its kept files, the program gets its keys by a pipe or
// a terminal, and take_folder reads the folder again once the program has ended. Outcomes go back
// in the order of the cases, which lets expect_alike pair them by index. The kept files are read
// the same way before and after a run, so the two lists match entry by entry unless the run
// changed a file.
kept_files read_kept(const run_case& c, const std::string& dir) {
  kept_files out;
  auto files = folded(dir);
  // A name missing from the folder still gets an entry, "(none)", so a kept file that the run
  // deletes shows as a difference.
  for (const std::string& name : c.kept)
    out.emplace_back(name, files.count(name) ? files[name] : "(none)");
  return out;
}

void lay_out(const run_case& c, const std::string& dir, run_outcome& outcome) {
  c.make(dir);
  outcome.made = read_kept(c, dir);
}

void take_folder(const run_case& c, const std::string& dir, run_outcome& outcome) {
  outcome.files = folded(dir);
  outcome.left = read_kept(c, dir);
}

bool interrupts(char c) {
  return c == '\3' || c == '\x1c';
}

bool interrupted(const run_case& c) {
  return std::any_of(c.keys.begin(), c.keys.end(), interrupts);
}

std::vector<std::string> typed_lines(const std::string& keys) {
  // The last line is the one still open, so back() is valid from the start. "Y\n\3" gives "Y\n"
  // and "\3".
  std::vector<std::string> lines(1);
  for (char c : keys) {
    if (interrupts(c)) {
      // Text typed without Enter before the interrupt stays a line of its own: "AB\3" gives "AB"
      // and "\3".
      if (!lines.back().empty()) lines.emplace_back();
      lines.back() = std::string(1, c);
      lines.emplace_back();
      continue;
    }
    lines.back() += c;
    if (c == '\n') lines.emplace_back();
  }
  // Drops the line left open after an Enter or an interrupt. No line returned is empty, which
  // callers rely on when they take its first or last character; empty keys give no lines.
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

bool answered_again(const std::vector<std::string>& lines, size_t l) {
  // For "X\n" and "Y\n" this holds at 0 but not at 1, where nothing follows. The size test must
  // come first, as it guards both indexes.
  return l + 1 < lines.size() && lines[l].back() == '\n' && !interrupts(lines[l + 1][0]);
}

namespace {

// Lays out case `c` in `dir` and runs `command` there (with fail_ops where
// the case asks), its answer piped in; the folder given to "nobody" first
// when `ordinary_user`.
run_outcome piped(const run_case& c, const std::vector<std::string>& command,
                  const std::string& dir, bool ordinary_user = false) {
  run_outcome outcome;
  lay_out(c, dir, outcome);
  if (ordinary_user) give_to_nobody(dir);
  std::vector<std::string> environment;
  if (!c.linux_fail.empty()) environment = {"LD_PRELOAD=" FAIL_OPS, "KORVANE_FAIL=" + c.linux_fail};
  started_program p = start_program(command, dir, environment);
  run_result r = finish_program(p, c.keys);
  outcome.status = r.status;
  outcome.output = r.output;
  outcome.shown = rendered(r.output);
  take_folder(c, dir, outcome);
  return outcome;
}

}  // namespace

std::vector<run_outcome> linux_piped::run(const std::vector<run_case>& cases) {
  // A copy that "nobody" can reach, wherever the build is.
  shared_temp_dir root;
  std::string program = root / "korvane";
  fs::copy_file(KORVANE_BINARY, program);
  std::vector<std::string> command = {program};
  if (ordinary_user_) command = as_nobody(command);
  std::vector<run_outcome> outcomes;
  for (size_t i = 0; i < cases.size(); ++i)
    outcomes.push_back(piped(cases[i], command, root / short_name('G', i), ordinary_user_));
  return outcomes;
}

std::vector<run_outcome> by_command::run(const std::vector<run_case>& cases) {
  temp_dir root;
  std::vector<run_outcome> outcomes;
  for (size_t i = 0; i < cases.size(); ++i)
    outcomes.push_back(piped(cases[i], {"/bin/sh", "-c", command_}, root / short_name('G', i)));
  return outcomes;
}

std::vector<run_outcome> linux_typed::run(const std::vector<run_case>& cases) {
  temp_dir root;
  std::vector<run_outcome> outcomes;
  for (size_t i = 0; i < cases.size(); ++i) {
    run_outcome outcome;
    std::string dir = root / short_name('G', i);
    lay_out(cases[i], dir, outcome);
    terminal_session t({KORVANE_BINARY}, dir);
    EXPECT_TRUE(t.wait_for([&] { return t.waiting_for_key(); }));
    std::vector<std::string> lines = typed_lines(cases[i].keys);
    for (size_t l = 0; l < lines.size(); ++l) {
      // Keys after an interrupt are not typed.
      if (interrupts(lines[l][0])) {
        t.interrupt();
        break;
      }
      // The terminal's end of input is Ctrl-D, at once; DOS's is Ctrl-Z and Enter.
      std::string keys = lines[l] == "\x1a\n" ? "\x04" : lines[l];
      // Backspace reaches a terminal program as DEL, 0x7f.
      for (char& c : keys)
        if (c == '\b') c = '\x7f';
      // In pieces, the echo read meanwhile, so that the terminal never waits on it.
      for (size_t at = 0; at < keys.size(); at += 64) {
        t.type(keys.substr(at, 64));
        if (at + 64 < keys.size()) t.ends_within(2);
      }
      // The next line must wait for the refusal as well as for the prompt, since the program can
      // still seem to be waiting before it has taken this line.
      if (answered_again(lines, l)) {
        EXPECT_TRUE(t.wait_for([&] { return t.shows("INVALID CHOICE") && t.waiting_for_key(); }));
      }
    }
    outcome.status = t.wait_exit();
    // An end by SIGINT, 130, becomes the status given to the constructor, so that it can equal the
    // reference's.
    if (outcome.status == 128 + SIGINT) outcome.status = interrupted_;
    for (int r = 1; r <= 25; ++r) outcome.shown.rows.push_back(t.row(r));
    outcome.shown.column = t.cursor_column();
    outcome.shown.row = t.cursor_row();
    take_folder(cases[i], dir, outcome);
    outcomes.push_back(outcome);
  }
  return outcomes;
}

void expect_alike(const std::vector<run_case>& cases, environment& reference, environment& tried,
                  const comparing& how,
                  const std::function<void(size_t, const run_outcome&)>& also) {
  std::vector<run_outcome> expected = reference.run(cases), got = tried.run(cases);
  // A wrong count has to end the function here, because the loop indexes both lists by case.
  ASSERT_EQ(expected.size(), cases.size());
  ASSERT_EQ(got.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what + " (" + short_name('G', i) + ")");
    const run_outcome &want = expected[i], &have = got[i];
    EXPECT_EQ(have.status, want.status);
    EXPECT_EQ(have.files, want.files);
    EXPECT_EQ(want.left, want.made) << "the reference did not keep them";
    EXPECT_EQ(have.left, have.made);
    // An environment that shows no screen leaves its rows empty, and the comparison is then
    // skipped.
    if (!interrupted(cases[i]) && !want.shown.rows.empty() && !have.shown.rows.empty()) {
      // A copy, because the hook edits the screen in place and the reference's outcome is const.
      screen there = want.shown;
      if (how.as_shown_there) how.as_shown_there(cases[i], there);
      EXPECT_EQ(have.shown, there) << "got:\n" << have.shown << "expected:\n" << there;
    }
    if (want.output && have.output) {
      EXPECT_EQ(*have.output, *want.output);
    }
    // Reached even when the expectations above failed, as EXPECT does not return.
    if (also) also(i, have);
  }
}
