// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_TESTS_CONSOLE_FAKE_H
#define KORVANE_TESTS_CONSOLE_FAKE_H

// An 80x25 console in memory, linked into unit tests in place of the real one.

#include <string>

namespace fake_console {

// Blank screen, cursor at 1,1; `input` is what standard input will yield.
void reset(const std::string& input);
// Keys that are typed only after the program drops what was typed before.
void type_later(const std::string& keys);
// Whether the window counts as the program's own; reset makes it not.
void set_own_window(bool own);
// The 80 characters of a row (1-based).
std::string row(int row);
int cursor_column();
int cursor_row();
// Characters taken from the input so far.
int reads();
// Times put_text was called with exactly this text, and where the last one began.
int writes_of(const std::string& text);
int last_write_column(const std::string& text);
int last_write_row(const std::string& text);

}  // namespace fake_console

#endif
