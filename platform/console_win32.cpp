// Console on Windows. On a console, its own calls, which every Windows console
// has, old ones included; on a file or pipe, the same control sequences as
// elsewhere, so that the output can be checked. Input is the console's own
// line input with echo.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>

#include "platform/console.h"
#include "platform/ecma48.h"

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

void write_bytes(const char* bytes, size_t length) {
  while (length > 0) {
    DWORD written = 0;
    if (!WriteFile(output(), bytes, static_cast<DWORD>(length), &written, nullptr) || !written)
      return;  // nowhere to write to: the run goes on without a screen
    bytes += written;
    length -= written;
  }
}

// Blanks `count` cells from `from` in the console's current colours.
void blank(const CONSOLE_SCREEN_BUFFER_INFO& info, COORD from, DWORD count) {
  DWORD done;
  FillConsoleOutputCharacterW(output(), L' ', count, from, &done);
  FillConsoleOutputAttribute(output(), info.wAttributes, count, from, &done);
}

}  // namespace

void clrscr() {
  if (!output_is_console()) {
    write_bytes(erase_display_and_home, sizeof erase_display_and_home - 1);
    return;
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output(), &info)) return;
  COORD home = {0, 0};
  blank(info, home, static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y));
  SetConsoleCursorPosition(output(), home);
}

void gotoxy(int column, int row) {
  if (column < 1 || column > screen_columns || row < 1 || row > screen_rows) return;
  if (!output_is_console()) {
    char sequence[16];
    int length = cursor_position(sequence, sizeof sequence, column, row);
    write_bytes(sequence, static_cast<size_t>(length));
    return;
  }
  COORD at = {static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)};
  SetConsoleCursorPosition(output(), at);
}

void clreol() {
  if (!output_is_console()) {
    write_bytes(erase_to_end_of_line, sizeof erase_to_end_of_line - 1);
    return;
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output(), &info)) return;
  COORD at = info.dwCursorPosition;
  if (at.X < info.dwSize.X) blank(info, at, static_cast<DWORD>(info.dwSize.X - at.X));
}

void put_text(const char* text) {
  size_t length = std::strlen(text);
  if (!output_is_console()) return write_bytes(text, length);
  DWORD written;
  WriteConsoleA(output(), text, static_cast<DWORD>(length), &written, nullptr);
}

namespace {

// The console's line is read whole, so that what follows the choice is not
// left for cmd.exe to run.
unsigned char line[4096];
DWORD line_length = 0, line_next = 0;

}  // namespace

int read_char() {
  static const bool console = is_console(input());
  for (;;) {
    if (line_next == line_length) {
      DWORD read = 0;
      if (!ReadFile(input(), line, sizeof line, &read, nullptr) || read == 0) return -1;
      line_length = read;
      line_next = 0;
    }
    unsigned char c = line[line_next++];
    if (!console) return c;
    // The console ends a line with CR LF; Enter is one newline, as elsewhere.
    if (c == '\r') continue;
    // Ctrl-Z is the console's end-of-file key.
    if (c == 0x1A) return -1;
    return c;
  }
}

void drop_typed_input() {
  line_length = line_next = 0;
}

// Started from a console, the program shares it with cmd.exe or the like;
// double-clicked, it is alone in a console that closes when it ends.
bool window_is_own() {
  if (!output_is_console() || !is_console(input())) return false;
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}
