// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "dos_screen.h"

#include <vterm.h>

#include <algorithm>
#include <cstdio>

std::ostream& operator<<(std::ostream& out, const screen& s) {
  // The bars make blanks at a row's ends visible in a failure message.
  for (const std::string& r : s.rows) out << "|" << r << "|\n";
  return out << "cursor " << s.column << " " << s.row << "\n";
}

bool operator==(const screen& a, const screen& b) {
  return a.rows == b.rows && a.column == b.column && a.row == b.row;
}

screen rendered(const std::string& output) {
  VTerm* vt = vterm_new(25, 80);
  // Without UTF-8, bytes above 7Fh are not joined into multi-byte characters.
  vterm_set_utf8(vt, 0);
  VTermScreen* vs = vterm_obtain_screen(vt);
  vterm_screen_reset(vs, 1);
  std::string bytes;
  for (char c : output) {
    // A bare LF only moves the cursor down: "a\nb" would put the b in column 2, not 1.
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  vterm_input_write(vt, bytes.data(), bytes.size());
  screen s;
  for (int r = 0; r < 25; ++r) {
    std::string row;
    for (int c = 0; c < 80; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(vs, VTermPos{r, c}, &cell);
      // A cell never written holds 0; the blank keeps the row at 80 characters.
      row += cell.chars[0] ? static_cast<char>(cell.chars[0]) : ' ';
    }
    s.rows.push_back(row);
  }
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
  // libvterm counts from 0, the dump from 1.
  s.column = cursor.col + 1;
  s.row = cursor.row + 1;
  vterm_free(vt);
  return s;
}

screen dumped(const std::string& text) {
  screen s;
  size_t at = 0;
  // A row takes 82 bytes with its CR LF, so after 25 rows `at` is 2050, where the cursor line
  // starts; a short text ends the loop early.
  for (int r = 0; r < 25 && at + 80 <= text.size(); ++r, at += 82)
    s.rows.push_back(text.substr(at, 80));
  // std::min keeps the pointer inside a short text; if nothing matches, the cursor stays 0 0,
  // which no real screen has.
  std::sscanf(text.c_str() + std::min(at, text.size()), "cursor %d %d", &s.column, &s.row);
  size_t colours = text.find("\r\n", at);
  if (colours == std::string::npos) return s;
  at = colours + 2;
  for (int r = 0; r < 25 && at + 80 <= text.size(); ++r, at += 82)
    for (int c = 0; c < 80; ++c) s.colours.push_back(static_cast<std::uint8_t>(text[at + c]));
  // A dump cut off within the colours counts as having none, so cells_not_in gives -1 and not a
  // count over part of the screen.
  if (s.colours.size() != 25 * 80) s.colours.clear();
  return s;
}

int cells_not_in(const screen& s, std::uint8_t colours) {
  if (s.colours.empty()) return -1;
  return static_cast<int>(std::count_if(s.colours.begin(), s.colours.end(),
                                        [&](std::uint8_t c) { return c != colours; }));
}

std::string crlf(const std::string& lines) {
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string short_name(char kind, size_t i) {
  std::string digits = std::to_string(i);
  // Pads to three digits: 'G' and 7 give G007, while 1000 stays whole as G1000.
  return std::string(1, kind) + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') +
         digits;
}

// IF ERRORLEVEL n holds for n and above, so the levels must run downwards: 7 fails the test for 97
// and jumps at 7. The test for 0 always holds, so control never falls through into the labels.
std::string errorlevel_to(const std::string& file, const std::string& tag) {
  std::string lines;
  // KORVANE's own, INJECT.COM's Abort (7) and its own failures (97 on).
  const int levels[] = {97, 7, 4, 3, 2, 1, 0};
  // DOSBox makes a redirection's file even where its IF is false: one GOTO for each.
  for (int level : levels)
    lines += "IF ERRORLEVEL " + std::to_string(level) + " GOTO L" + std::to_string(level) + "_" +
             tag + "\n";
  // Each block leaves by the shared end label; otherwise the blocks below would overwrite `file`
  // with lower levels.
  for (int level : levels)
    lines += ":L" + std::to_string(level) + "_" + tag + "\nECHO " + std::to_string(level) + " >" +
             file + "\nGOTO E_" + tag + "\n";
  return lines + ":E_" + tag + "\n";
}
