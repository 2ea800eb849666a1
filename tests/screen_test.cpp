// The selection screen as a player sees it, on an 80x25 pseudo-terminal.
#include <gtest/gtest.h>

#include <string>

#include <signal.h>

#include <filesystem>

#include "program.h"
#include "standin.h"
#include "terminal.h"

namespace {

const std::string invalid = "[ INVALID CHOICE ] Please Choose Agian";

std::string at(int column, const std::string& text) {
  std::string row = std::string(static_cast<size_t>(column - 1), ' ') + text;
  row.resize(80, ' ');
  return row;
}

struct ScreenTest : testing::Test {
  temp_dir root;
  std::string game = root / "game";
  void SetUp() override { make_standin(game, {}); }
};

TEST_F(ScreenTest, DrawsTheWholeScreenAndTakesAChoice) {
  terminal_session term(KORVANE_BINARY, game);
  ASSERT_TRUE(term.wait_for([&] { return term.waiting_for_key(); }));
  const std::pair<int, std::string> drawn[] = {
      {6, at(30, "KORVANE")},
      {7, at(32, "Version 1.0")},
      {8, at(27, "by: Vintrel")},
      {10, at(9, "Select the corsponding number of the Service you wish to fly for.")},
      {12, at(20, "1)  Fly for the Luftwaffe")},
      {13, at(20, "2)  Fly for the Royal Air Force")},
      {14, at(20, "3)  Fly for the United States Army Air Force")},
  };
  for (int r = 1; r <= 25; ++r) {
    std::string want = at(1, "");
    for (const auto& [row, text] : drawn)
      if (row == r) want = text;
    EXPECT_EQ(term.row(r), want) << "row " << r;
  }

  term.type("2\n");
  int status = term.wait_exit();
  EXPECT_EQ(term.row(16), at(20, "2"));
  EXPECT_EQ(term.row(20), at(1, ""));
  EXPECT_EQ(term.cursor_column(), 20);
  EXPECT_EQ(term.cursor_row(), 18);
  EXPECT_EQ(status, 0);
}

TEST_F(ScreenTest, AWrongKeyAndEnterGiveTheMessageTwiceInOnePlace) {
  terminal_session term(KORVANE_BINARY, game);
  ASSERT_TRUE(term.wait_for([&] { return term.waiting_for_key(); }));
  term.type("x");
  ASSERT_TRUE(term.wait_for([&] { return term.row(16) == at(20, "x"); }));
  EXPECT_EQ(term.writes_at(20, 20), 0) << "nothing happens before Enter";

  term.type("\n");
  ASSERT_TRUE(term.wait_for([&] { return term.writes_at(20, 20) == 2 && term.waiting_for_key(); }));
  EXPECT_EQ(term.row(20), at(20, invalid));
  EXPECT_EQ(term.writes_at(21, 20), 2);
  EXPECT_EQ(term.row(16), at(1, "")) << "the echoed key is erased for the next line";

  term.type("1\n");
  term.wait_exit();
  EXPECT_EQ(term.writes_at(20, 20), 2);
  EXPECT_EQ(term.row(20), at(20, invalid)) << "the message stays after a valid choice";
  EXPECT_EQ(term.row(16), at(20, "1"));
  EXPECT_EQ(term.cursor_column(), 20);
  EXPECT_EQ(term.cursor_row(), 18);
}

TEST_F(ScreenTest, EnterAloneAsksAgain) {
  terminal_session term(KORVANE_BINARY, game);
  ASSERT_TRUE(term.wait_for([&] { return term.waiting_for_key(); }));
  term.type("\n");
  ASSERT_TRUE(term.wait_for([&] { return term.writes_at(20, 20) == 1 && term.waiting_for_key(); }));
  EXPECT_EQ(term.row(20), at(20, invalid));
}

TEST_F(ScreenTest, CtrlDAtThePromptEndsWithNothingChanged) {
  auto before = snapshot(game);
  terminal_session term(KORVANE_BINARY, game);
  ASSERT_TRUE(term.wait_for([&] { return term.waiting_for_key(); }));
  term.type("\x04");
  EXPECT_EQ(term.wait_exit(), 2);
  EXPECT_EQ(term.row(22), at(1, "No service was chosen: nothing was changed."));
  EXPECT_EQ(term.cursor_column(), 1);
  EXPECT_EQ(term.cursor_row(), 23);
  EXPECT_EQ(snapshot(game), before);
}

TEST_F(ScreenTest, CtrlCAtThePromptEndsAtOnceWithNothingChanged) {
  auto before = snapshot(game);
  terminal_session term(KORVANE_BINARY, game);
  ASSERT_TRUE(term.wait_for([&] { return term.waiting_for_key(); }));
  term.type("2");
  term.interrupt();
  EXPECT_EQ(term.wait_exit(), 128 + SIGINT);
  EXPECT_EQ(snapshot(game), before);
}

TEST_F(ScreenTest, WhatCouldNotBeDoneIsReportedBelowTheMenu) {
  std::filesystem::remove(game + "/p51.gl");
  std::filesystem::remove(game + "/b26.gl");
  std::filesystem::create_directory(game + "/b26.gl");
  terminal_session term(KORVANE_BINARY, game);
  ASSERT_TRUE(term.wait_for([&] { return term.waiting_for_key(); }));
  std::string drawn[21];
  for (int r = 1; r <= 20; ++r) drawn[r] = term.row(r);
  term.type("3\n");
  EXPECT_EQ(term.wait_exit(), 1);
  for (int r = 1; r <= 20; ++r)
    if (r != 16) {
      EXPECT_EQ(term.row(r), drawn[r]) << "row " << r;
    }
  EXPECT_EQ(term.row(22),
            at(1, "2 of 21 load files were not updated: P51.GL (not found); B26.GL (not a file)."));
  EXPECT_EQ(term.row(23), at(1, ""));
  EXPECT_EQ(term.cursor_column(), 1);
  EXPECT_EQ(term.cursor_row(), 23);
}

}  // namespace
