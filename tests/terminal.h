// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_TESTS_TERMINAL_H
#define KORVANE_TESTS_TERMINAL_H

// The built program on a pseudo-terminal of 80x25, its output read by a
// terminal emulator so that tests can look at cells and the cursor.

#include <sys/types.h>
#include <vterm.h>

#include <functional>
#include <string>
#include <vector>

class terminal_session {
 public:
  // `command` is the program and its arguments.
  terminal_session(const std::vector<std::string>& command, const std::string& dir);
  ~terminal_session();
  terminal_session(const terminal_session&) = delete;
  terminal_session& operator=(const terminal_session&) = delete;

  void type(const std::string& keys);
  void interrupt();  // what Ctrl-C sends, by way of the terminal
  // Types keys past the terminal's signal keys, as a console that has none
  // takes them: Ctrl-Z and Ctrl-C reach the program as their bytes.
  void type_past_signals(const std::string& keys);
  void hang_up();  // closes the terminal, as when its window is closed
  // Reads output until `done` holds or 15 seconds pass; returns whether it held.
  bool wait_for(const std::function<bool()>& done);
  // Reads output for `ms` milliseconds, or until it ends; returns whether it ended.
  bool ends_within(int ms);
  // Reads the rest of the output and returns the exit status (128 + signal).
  int wait_exit();

  // 1-based, as the program addresses the screen.
  std::string row(int row) const;
  // Whether any row holds `text`.
  bool shows(const std::string& text) const;
  int cursor_column() const;
  int cursor_row() const;
  // How many characters have been written into that cell so far.
  int writes_at(int column, int row) const;
  // The drawn screen is up and the program waits for a key on row 16.
  bool waiting_for_key() const;
  // Whether the terminal's own line editing is off, as Wine's console turns it
  // off once the program first reads.
  bool line_editing_off() const;

 private:
  bool pump(int timeout_ms);
  // Whether the program has ended; reaps it and takes what it wrote.
  bool child_ended();
  static int count_glyph(VTermGlyphInfo* info, VTermPos pos, void* user);

  int master_ = -1;
  pid_t child_ = -1;
  int exit_status_ = -1;
  bool eof_ = false;
  VTerm* screen_vt_ = nullptr;
  VTerm* counting_vt_ = nullptr;  // a second emulator that counts glyphs per cell
  int glyphs_[25][80] = {};
};

#endif
