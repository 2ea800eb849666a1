// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// The selection screen as a player sees it, on an 80x25 pseudo-terminal:
// the Linux program, and where it is built, the Windows one under Wine, whose
// console Wine draws on the same terminal.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "player_texts.h"
#include "program.h"
#include "standin.h"
#include "terminal.h"

namespace {

const std::string invalid = invalid_choice;
const std::string close_prompt = "Press Enter to close this window.";

struct program {
  const char* name;
  std::vector<std::string> command;
  std::string end_of_input;  // the keys that end the input at the prompt ("" untested)
  int interrupted;           // the exit status after Ctrl-C (-1 unchecked)
  bool console_of_its_own;   // Wine's: it reads keys once it has set the terminal up
  // Alone in its console, as a double-clicked program is, it asks for Enter
  // before it ends: Wine on a terminal starts it so.
  bool closes_on_enter;
};

// Names the case in test listings.
void PrintTo(const program& p, std::ostream* out) {
  *out << p.name;
}

std::vector<program> programs() {
  std::vector<program> all = {{"linux", {KORVANE_BINARY}, "\x04", 128 + SIGINT, false, false}};
#ifdef KORVANE_WINDOWS_EXE
  // Wine's console drops Ctrl-Z, the Windows console's end-of-file key. A
  // Ctrl-C ends the program with STATUS_CONTROL_C_EXIT (0xC000013A), of
  // which Wine hands Linux the low byte.
  all.push_back({"windows", {"wine", KORVANE_WINDOWS_EXE}, "", 0x3A, true, true});
#endif
  return all;
}

struct ScreenTest : testing::TestWithParam<program> {
  temp_dir root;
  std::string game = root / "game";
  void SetUp() override { make_standin(game, {}); }
  std::vector<std::string> command() const { return GetParam().command; }
  // The screen is drawn and the program waits for a key.
  static bool ready(const terminal_session& term) {
    return term.waiting_for_key() && (!GetParam().console_of_its_own || term.line_editing_off());
  }
  // Lets the program end, answering the Enter it asks for where it asks, and
  // returns its exit status. What the screen showed last before Enter, or at
  // the end, is kept for shown() and expect_cursor().
  int finish(terminal_session& term) {
    int status = -1;
    if (GetParam().closes_on_enter) {
      EXPECT_TRUE(term.wait_for([&] { return term.row(25) == at(1, close_prompt); }));
      keep(term);
      term.type("\r");
      status = term.wait_exit();
    } else {
      status = term.wait_exit();
      keep(term);
    }
    return status;
  }
  const std::string& shown(int row) const { return shown_rows_[row]; }
  // Where the program left the cursor; one that asked for Enter left it after that line.
  void expect_cursor(int column, int row) const {
    if (GetParam().closes_on_enter) {
      column = static_cast<int>(close_prompt.size()) + 1, row = 25;
    }
    EXPECT_EQ(shown_column_, column);
    EXPECT_EQ(shown_row_, row);
  }

 private:
  void keep(const terminal_session& term) {
    for (int r = 1; r <= 25; ++r) shown_rows_[r] = term.row(r);
    shown_column_ = term.cursor_column();
    shown_row_ = term.cursor_row();
  }
  std::string shown_rows_[26];
  int shown_column_ = 0, shown_row_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Programs, ScreenTest, testing::ValuesIn(programs()),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_P(ScreenTest, DrawsTheWholeScreenAndTakesAChoice) {
  terminal_session term(command(), game);
  ASSERT_TRUE(term.wait_for([&] { return ready(term); }));
  for (int r = 1; r <= 25; ++r) {
    std::string want = drawn_row(r);
    EXPECT_EQ(term.row(r), want) << "row " << r;
  }

  term.type("2\r");
  int status = finish(term);
  EXPECT_EQ(shown(16), at(20, "2"));
  EXPECT_EQ(shown(20), at(1, ""));
  expect_cursor(20, 18);
  EXPECT_EQ(status, 0);
}

TEST_P(ScreenTest, AWrongKeyAndEnterGiveTheMessageTwiceInOnePlace) {
  terminal_session term(command(), game);
  ASSERT_TRUE(term.wait_for([&] { return ready(term); }));
  term.type("x");
  ASSERT_TRUE(term.wait_for([&] { return term.row(16) == at(20, "x"); }));
  EXPECT_EQ(term.writes_at(20, 20), 0) << "nothing happens before Enter";

  term.type("\r");
  ASSERT_TRUE(term.wait_for([&] { return term.writes_at(20, 20) == 2 && ready(term); }));
  EXPECT_EQ(term.row(20), at(20, invalid));
  EXPECT_EQ(term.writes_at(21, 20), 2);
  EXPECT_EQ(term.row(16), at(1, "")) << "the echoed key is erased for the next line";

  term.type("1\r");
  finish(term);
  EXPECT_EQ(term.writes_at(20, 20), 2);
  EXPECT_EQ(shown(20), at(20, invalid)) << "the message stays after a valid choice";
  EXPECT_EQ(shown(16), at(20, "1"));
  expect_cursor(20, 18);
}

// A wrong line that reaches the last column is erased to the last column
// for the next line.
TEST_P(ScreenTest, AWrongLineToTheLastColumnIsErasedWhole) {
  terminal_session term(command(), game);
  ASSERT_TRUE(term.wait_for([&] { return ready(term); }));
  const std::string line(61, 'x');
  term.type(line);
  ASSERT_TRUE(term.wait_for([&] { return term.row(16) == at(20, line); }));
  term.type("\r");
  ASSERT_TRUE(term.wait_for([&] { return term.writes_at(20, 20) == 62 && ready(term); }));
  EXPECT_EQ(term.row(16), at(1, ""));
  term.type("3\r");
  EXPECT_EQ(finish(term), 0);
}

TEST_P(ScreenTest, EnterAloneAsksAgain) {
  terminal_session term(command(), game);
  ASSERT_TRUE(term.wait_for([&] { return ready(term); }));
  term.type("\r");
  ASSERT_TRUE(term.wait_for([&] { return term.writes_at(20, 20) == 1 && ready(term); }));
  EXPECT_EQ(term.row(20), at(20, invalid));
}

// Ctrl-D, Ctrl-C and a hang-up at the prompt each end the program with
// nothing changed: end of input says so below the menu and exits 2, Ctrl-C
// ends with the status an interrupted program has.
TEST_P(ScreenTest, AnEndAtThePromptChangesNothing) {
  enum class ending { end_of_input, interrupt, hang_up };
  const struct {
    const char* what;
    const char* typed;  // before the end
    ending how;
  } cases[] = {{"Ctrl-D", "", ending::end_of_input},
               {"Ctrl-C", "2", ending::interrupt},
               {"a hang-up", "1", ending::hang_up}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.how == ending::end_of_input && GetParam().end_of_input.empty()) {
      std::printf("skipped %s: no end-of-file key to type here\n", c.what);
      continue;
    }
    auto before = snapshot(game);
    terminal_session term(command(), game);
    ASSERT_TRUE(term.wait_for([&] { return ready(term); }));
    term.type(c.typed);
    if (c.how == ending::end_of_input) term.type(GetParam().end_of_input);
    if (c.how == ending::interrupt) term.interrupt();
    if (c.how == ending::hang_up) term.hang_up();
    int status = term.wait_exit();
    EXPECT_NE(status, -1) << "the program did not end";
    if (c.how == ending::end_of_input) {
      EXPECT_EQ(status, 2);
      EXPECT_EQ(term.row(22), at(1, no_choice));
      EXPECT_EQ(term.cursor_column(), 1);
      EXPECT_EQ(term.cursor_row(), 23);
    }
    if (c.how == ending::interrupt && GetParam().interrupted != -1) {
      EXPECT_EQ(status, GetParam().interrupted);
    }
    EXPECT_EQ(snapshot(game), before);
  }
}

TEST_P(ScreenTest, WhatCouldNotBeDoneIsReportedBelowTheMenu) {
  std::filesystem::remove(game + "/p51.gl");
  std::filesystem::remove(game + "/b26.gl");
  std::filesystem::create_directory(game + "/b26.gl");
  terminal_session term(command(), game);
  ASSERT_TRUE(term.wait_for([&] { return ready(term); }));
  std::string drawn[21];
  for (int r = 1; r <= 20; ++r) drawn[r] = term.row(r);
  term.type("3\r");
  EXPECT_EQ(finish(term), 1);
  for (int r = 1; r <= 20; ++r)
    if (r != 16) {
      EXPECT_EQ(shown(r), drawn[r]) << "row " << r;
    }
  EXPECT_EQ(shown(22), at(1, not_updated(2) + "P51.GL (not found); B26.GL (not a file)."));
  EXPECT_EQ(shown(23), at(1, ""));
  expect_cursor(1, 23);
}

// A byte above 127, as a letter outside ASCII sends, is a key like any other
// wrong one: it does not end the input.
TEST_P(ScreenTest, ALetterOutsideAsciiIsAnInvalidChoice) {
  terminal_session term(command(), game);
  ASSERT_TRUE(term.wait_for([&] { return ready(term); }));
  term.type("\xc3\xa9\r");  // "é" in UTF-8
  ASSERT_TRUE(term.wait_for([&] { return term.writes_at(20, 20) >= 2 && ready(term); }));
  EXPECT_EQ(term.row(20), at(20, invalid));
  term.type("2\r");
  EXPECT_EQ(finish(term), 0);
}

// What follows the choice on the typed line goes with the program: the shell
// that started it finds nothing left to read.
// Whatever its length, up to what a terminal holds of a line (4,095
// characters), the rest of the line goes with the program.
TEST_P(ScreenTest, TheRestOfTheTypedLineIsNotLeftForTheShell) {
  for (size_t filler : {0, 4000}) {
    SCOPED_TRACE(std::to_string(filler) + " characters more");
    std::vector<std::string> shell = {
        "/bin/bash", "-c",
        "\"$@\"; read -t 2 rest && echo \"REMAINED[$rest]\" || echo NOTHING-REMAINED", "sh"};
    for (const std::string& word : command()) shell.push_back(word);
    terminal_session term(shell, game);
    ASSERT_TRUE(term.wait_for([&] { return ready(term); }));
    term.type("1" + std::string(filler, 'x') + "echo LEFTOVER\r");
    if (GetParam().closes_on_enter) {
      ASSERT_TRUE(term.wait_for([&] { return term.row(25) == at(1, close_prompt); }));
      term.type("\r");
    }
    EXPECT_TRUE(term.wait_for([&] { return term.shows("REMAINED"); }));
    EXPECT_TRUE(term.shows("NOTHING-REMAINED"));
    EXPECT_FALSE(term.shows("REMAINED[")) << "the shell read what followed the choice";
    EXPECT_EQ(term.wait_exit(), 0);
  }
}

}  // namespace
