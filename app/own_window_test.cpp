// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "app/own_window.h"

#include <gtest/gtest.h>

#include <string>

#include "app/choose_side.h"
#include "console_fake.h"

namespace {

const std::string prompt = "Press Enter to close this window.";

// After a choice, a window of the program's own waits for a line typed once
// it asks; what was typed before, with the choice or after it, does not count.
TEST(OwnWindow, IsKeptUntilANewLineOnlyWhenItIsTheProgramsOwn) {
  struct window_case {
    bool own;
    const char* typed;
    const char* typed_later;  // after the prompt is there
    std::string row_25;
    int reads;  // characters taken in all
  } const cases[] = {
      {false, "2 and more\nnext\n", "", std::string(80, ' '), 1},
      {true, "2 and more\nnext\n\n", "later\n", prompt + std::string(80 - prompt.size(), ' '), 7},
      {true, "2\n", "\n", prompt + std::string(80 - prompt.size(), ' '), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    fake_console::reset(c.typed);
    fake_console::type_later(c.typed_later);
    fake_console::set_own_window(c.own);
    side chosen = choose_side(side{});
    keep_own_window_open();
    EXPECT_STREQ(chosen.fly_for, "BRT");
    EXPECT_EQ(fake_console::row(25), c.row_25);
    EXPECT_EQ(fake_console::reads(), c.reads);
  }
}

}  // namespace
