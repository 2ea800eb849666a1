// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "app/choose_side.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console_fake.h"
#include "player_texts.h"
#include "test_support.h"

namespace {

// The menu writes the message and its newline in one call, so the text counted has to carry the
// newline as well.
const std::string invalid = std::string(invalid_choice) + "\n";

// The code starts full of 'Z' with no terminator, so any byte choose_side leaves unset shows in
// the result.
side run(const std::string& typed) {
  fake_console::reset(typed);
  side garbage;
  std::memset(garbage.fly_for, 'Z', sizeof garbage.fly_for);
  return choose_side(garbage);
}

struct reading_case {
  std::string typed;
  const char* code;  // "" when input ends without a choice
  int invalid_passes;
  // Counts neither the read that meets the end of input nor what is dropped after a valid key:
  // "12\n" gives 1.
  int reads;
};

TEST(ChooseSide, ReadsKeysUntilAValidChoice) {
  // Enter counts as a key: "x\n1\n" is invalid twice, then valid on the third read. Literals are
  // split where an escape would otherwise swallow the digit after it.
  const reading_case cases[] = {
      {"2\n", "BRT", 0, 1},
      {"x\n1\n", "GER", 2, 3},
      {"12\n", "GER", 0, 1},  // the "2" is never read
      {" 3\n", "USA", 1, 2},
      {"ab3\n", "USA", 2, 3},
      {"\n2\n", "BRT", 1, 2},  // Enter alone
      {"\xe9\xff"
       "3\n",
       "USA", 2, 3},
      {"0\t9\r1", "GER", 4, 5},
      {std::string("\0"
                   "2\n",
                   3),
       "BRT", 1, 2},  // a NUL is a key like any other
      {"", "", 0, 0},
      {"x\n", "", 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.typed)));
    side chosen = run(c.typed);
    EXPECT_STREQ(chosen.fly_for, c.code);
    EXPECT_EQ(fake_console::writes_of(invalid), c.invalid_passes);
    EXPECT_EQ(fake_console::reads(), c.reads);
  }
}

TEST(ChooseSide, ReturnsAWholeCodeWhateverItWasGiven) {
  side chosen = run("1\n");
  EXPECT_EQ(0, std::memcmp(chosen.fly_for, "GER", 4));
  chosen = run("");
  // All four bytes must be zero: a lone terminator would leave 'Z' behind it.
  EXPECT_EQ(0, std::memcmp(chosen.fly_for, "\0\0\0", 4));
  EXPECT_FALSE(is_service(chosen));
}

TEST(ChooseSide, DrawsTheScreenAndLeavesTheCursorOnRow18) {
  run("x\n3\n");
  for (int r = 1; r <= 25; ++r) {
    std::string want = drawn_row(r);
    // A valid key clears rows 16 and 18 only, so the earlier message stays on row 20.
    if (r == 20) want = at(20, invalid_choice);
    EXPECT_EQ(fake_console::row(r), want) << "row " << r;
  }
  EXPECT_EQ(fake_console::last_write_column(invalid), 20);
  EXPECT_EQ(fake_console::last_write_row(invalid), 20);
  EXPECT_EQ(fake_console::cursor_column(), 20);
  EXPECT_EQ(fake_console::cursor_row(), 18);
}

TEST(ChooseSide, EndOfInputIsSaidOnRow22) {
  run("q\n");
  EXPECT_EQ(fake_console::row(22).substr(0, std::strlen(no_choice)), no_choice);
  EXPECT_EQ(fake_console::cursor_column(), 1);
  EXPECT_EQ(fake_console::cursor_row(), 23);
}

}  // namespace
