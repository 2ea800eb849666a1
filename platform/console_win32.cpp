// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// Console on Windows. On a console, its own calls, which every Windows console
// has, old ones included; on a file or pipe, the same control sequences as
// elsewhere, so that the output can be checked. Input is the console's own
// line input with echo.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>

#include "platform/console.h"
#include "platform/ecma48.h"
#include "platform/screen_calls.h"

namespace {

HANDLE output() {
  return GetStdHandle(STD_OUTPUT_HANDLE);
}
HANDLE input() {
  return GetStdHandle(STD_INPUT_HANDLE);
}

bool is_console(HANDLE h) {
  DWORD mode;
  return GetConsoleMode(h, &mode) != 0;
}

bool output_is_console() {
  static const bool console = is_console(output());
  return console;
}

// Blanks `count` cells from `from` in the console's current colours.
void blank(const CONSOLE_SCREEN_BUFFER_INFO& info, COORD from, DWORD count) {
  DWORD done;
  FillConsoleOutputCharacterW(output(), L' ', count, from, &done);
  FillConsoleOutputAttribute(output(), info.wAttributes, count, from, &done);
}

// The whole buffer, which may be larger than the screen the program draws in.
void console_clear() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output(), &info)) return;
  COORD home = {0, 0};
  blank(info, home, static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y));
  SetConsoleCursorPosition(output(), home);
}

void console_move(int column, int row) {
  COORD at = {static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)};
  SetConsoleCursorPosition(output(), at);
}

// To the last column of the buffer, however wide.
void console_erase_line() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output(), &info)) return;
  COORD at = info.dwCursorPosition;
  if (at.X < info.dwSize.X) blank(info, at, static_cast<DWORD>(info.dwSize.X - at.X));
}

void console_text(const char* text) {
  DWORD written;
  WriteConsoleA(output(), text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

// The console draws at once; there is nothing to show later.
void console_show() {}

constexpr screen_calls console_calls = {console_clear, console_move, console_erase_line,
                                        console_text, console_show};

}  // namespace

// On a console by its own calls, otherwise as a byte stream.
const screen_calls& screen() {
  static const screen_calls& chosen = output_is_console() ? console_calls : stream_calls;
  return chosen;
}

void stream_write(const char* bytes, std::size_t length) {
  while (length > 0) {
    DWORD written = 0;
    if (!WriteFile(output(), bytes, static_cast<DWORD>(length), &written, nullptr) || !written)
      return;  // nowhere to write to: the run goes on without a screen
    bytes += written;
    length -= written;
  }
}

namespace {

// The console hands a line out in pieces of at most the buffer's size; the
// rest stays in the console until it is read.
unsigned char line[4096];
DWORD line_length = 0, line_next = 0;

bool input_is_console() {
  static const bool console = is_console(input());
  return console;
}

bool read_piece() {
  DWORD read = 0;
  if (!ReadFile(input(), line, sizeof line, &read, nullptr) || read == 0) return false;
  line_length = read;
  line_next = 0;
  return true;
}

bool piece_ends_line() {
  return line_length > 0 && std::memchr(line, '\n', line_length) != nullptr;
}

}  // namespace

int read_char() {
  const bool console = input_is_console();
  for (;;) {
    if (line_next == line_length) show_screen();
    if (line_next == line_length && !read_piece()) return -1;
    unsigned char c = line[line_next++];
    if (!console) return c;
    // The console ends a line with CR LF; Enter is one newline, as elsewhere.
    if (c == '\r') continue;
    // Ctrl-Z is the console's end-of-file key.
    if (c == 0x1A) return -1;
    return c;
  }
}

// The console ends every line it hands out with CR LF, so reading up to the
// newline never waits for more than the player typed. Piped input is not
// the typed line: what follows it is left as it was.
void drop_rest_of_line() {
  if (input_is_console())
    while (line_length > 0 && !piece_ends_line() && read_piece()) {
    }
  line_length = line_next = 0;
}

void drop_typed_input() {
  line_length = line_next = 0;
  if (input_is_console()) FlushConsoleInputBuffer(input());
}

// Started from a console, the program shares it with cmd.exe or the like;
// double-clicked, it is alone in a console that closes when it ends.
bool window_is_own() {
  if (!output_is_console() || !is_console(input())) return false;
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}
