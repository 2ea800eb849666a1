// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_TESTS_DOS_SCREEN_H
#define KORVANE_TESTS_DOS_SCREEN_H

// What the DOS tests share: the 80x25 screen as SCRDUMP.COM or the
// emulator's video memory gives it, the Linux program's output as a terminal
// shows it, and the lines of batch files.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct screen {
  std::vector<std::string> rows;      // 25 of 80 characters
  int column = 0, row = 0;            // the cursor, 1-based
  std::vector<std::uint8_t> colours;  // each cell's, row by row; empty where unknown
};

std::ostream& operator<<(std::ostream& out, const screen& s);
// The characters and the cursor; the colours are compared on their own.
bool operator==(const screen& a, const screen& b);

// The Linux program's output as a terminal shows it (which turns "\n" into CR LF).
screen rendered(const std::string& output);
// What SCRDUMP.COM wrote: 25 rows with CR LF, "cursor COLUMN ROW" and CR LF,
// then the 25 rows of colours.
screen dumped(const std::string& text);
// How many cells are not in `colours`; -1 where the colours are unknown.
int cells_not_in(const screen& s, std::uint8_t colours);

// "\n" as CR LF.
std::string crlf(const std::string& lines);
// A name of DOS's 8.3 kind for case `i` with the prefix letter `kind`.
std::string short_name(char kind, size_t i);
// The lines of a batch file that write the ERRORLEVEL (0 to 4, 7 or 97) of the
// program before them to `file`; `tag` makes their labels the batch's own.
std::string errorlevel_to(const std::string& file, const std::string& tag);

// The colours the DOS tests paint the screen in before a run (PAINT.COM's):
// not the default, so that a run that loses them shows.
constexpr std::uint8_t painted = 0x1E;

#endif
