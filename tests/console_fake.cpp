// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "console_fake.h"

#include <string>
#include <vector>

#include "platform/console.h"

namespace {

// Keeps a console in memory: cells, a cursor and an input string in variables shared by the
// console functions and the fake_console functions that set or read them. put_text records a call
// and then places its characters. The state outlives a test, so reset comes first, and type_later
// and set_own_window after it, since reset clears what they set.
struct write_record {
  std::string text;
  int column;
  int row;
};

std::vector<std::string> cells(screen_rows, std::string(screen_columns, ' '));
int cur_column = 1;
int cur_row = 1;
std::string input;
size_t next_input = 0;
std::vector<write_record> writes;
bool own_window = false;
int taken = 0;            // characters read_char handed out
std::string typed_later;  // keys that come once the typed ones are dropped

void put(char c) {
  if (c == '\n') {
    cur_column = 1;
    // On the last row a newline only returns to column 1; nothing scrolls.
    if (cur_row < screen_rows) ++cur_row;
    return;
  }
  // Text past the right edge is dropped without wrapping, but the cursor still counts it: 81
  // characters from column 1 leave it at 82.
  if (cur_column <= screen_columns) cells[cur_row - 1][cur_column - 1] = c;
  ++cur_column;
}

const write_record* last_write(const std::string& text) {
  for (auto it = writes.rbegin(); it != writes.rend(); ++it)
    if (it->text == text) return &*it;
  return nullptr;
}

}  // namespace

void clrscr() {
  for (auto& r : cells) r.assign(screen_columns, ' ');
  cur_column = 1;
  cur_row = 1;
}

void gotoxy(int c, int r) {
  // A move with either part out of range is ignored whole.
  if (c < 1 || c > screen_columns || r < 1 || r > screen_rows) return;
  cur_column = c;
  cur_row = r;
}

void clreol() {
  for (int c = cur_column; c <= screen_columns; ++c) cells[cur_row - 1][c - 1] = ' ';
}

void put_text(const char* text) {
  // Recorded before put moves the cursor, so the record holds where the text began.
  writes.push_back({text, cur_column, cur_row});
  for (const char* p = text; *p; ++p) put(*p);
}

// The screen in memory shows each call at once.
void show_screen() {}

int read_char() {
  if (next_input >= input.size()) return -1;
  ++taken;
  // The cast keeps a 0xff byte at 255, apart from the -1 that means end of input.
  return static_cast<unsigned char>(input[next_input++]);
}

void drop_rest_of_line() {
  size_t end = input.find('\n', next_input);
  // Without a newline the rest of the input goes.
  next_input = end == std::string::npos ? input.size() : end + 1;
}

void drop_typed_input() {
  // The position must be taken before the append, so that reading resumes at the later keys.
  next_input = input.size();
  input += typed_later;
  typed_later.clear();
}

bool window_is_own() {
  return own_window;
}

namespace fake_console {

void type_later(const std::string& keys) {
  typed_later = keys;
}

void set_own_window(bool own) {
  own_window = own;
}

void reset(const std::string& in) {
  clrscr();
  input = in;
  next_input = 0;
  taken = 0;
  writes.clear();
  own_window = false;
  typed_later.clear();
}

std::string row(int r) {
  return cells[r - 1];
}
int cursor_column() {
  return cur_column;
}
int cursor_row() {
  return cur_row;
}
int reads() {
  return taken;
}

int writes_of(const std::string& text) {
  int n = 0;
  for (const auto& w : writes) n += w.text == text;
  return n;
}

int last_write_column(const std::string& text) {
  const write_record* w = last_write(text);
  // Columns start at 1, so 0 means the text was not written.
  return w ? w->column : 0;
}

int last_write_row(const std::string& text) {
  const write_record* w = last_write(text);
  return w ? w->row : 0;
}

}  // namespace fake_console
