// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// Console on DOS. On the screen, the BIOS places the cursor and blanks, in
// the colours found at the cursor when the program started, and DOS writes
// the text; written to a file or device, the same control sequences as
// elsewhere. A typed answer is read a key at a time and edited here, a
// line of any length; a redirected one is read from its file through DOS.
#include <cstdint>
#include <cstring>

#include "platform/console.h"
#include "platform/dos_calls.h"
#include "platform/ecma48.h"
#include "platform/screen_calls.h"

namespace {

// Standard output's device word: bit 7 a device, bit 1 the console's output.
bool is_console(std::uint16_t handle, std::uint16_t console_bit) {
  dos_registers r;
  r.ax = 0x4400;
  r.bx = handle;
  int_21(r);
  return !r.carry && (r.dx & 0x80) && (r.dx & console_bit);
}

int output_console = -1;  // not yet asked
std::uint8_t blank_attribute = 0x07;
std::uint8_t page = 0;

bool output_is_console() {
  if (output_console < 0) {
    output_console = is_console(1, 0x02);
    dos_registers r;
    r.ax = 0x0F00;  // the video mode, and the page shown in BH
    int_10(r);
    page = static_cast<std::uint8_t>(r.bx >> 8);
    r = dos_registers{};
    r.ax = 0x0800;  // the character and colours at the cursor
    r.bx = static_cast<std::uint16_t>(page << 8);
    int_10(r);
    blank_attribute = static_cast<std::uint8_t>(r.ax >> 8);
  }
  return output_console;
}

void write_bytes(const char* bytes, std::uint16_t length) {
  while (length > 0) {
    dos_registers r;
    r.ax = 0x4000;
    r.bx = 1;
    r.cx = length;
    r.dx = near_offset(bytes);
    int_21(r);
    if (r.carry || r.ax == 0) return;  // nowhere to write to: the run goes on without a screen
    bytes += r.ax;
    length = static_cast<std::uint16_t>(length - r.ax);
  }
}

void set_cursor(int column, int row) {
  dos_registers r;
  r.ax = 0x0200;
  r.bx = static_cast<std::uint16_t>(page << 8);
  r.dx = static_cast<std::uint16_t>(((row - 1) << 8) | (column - 1));
  int_10(r);
}

void console_clear() {
  dos_registers r;
  r.ax = 0x0600;  // scroll the whole window up: blank it
  r.bx = static_cast<std::uint16_t>(blank_attribute << 8);
  r.cx = 0;
  r.dx = static_cast<std::uint16_t>(((screen_rows - 1) << 8) | (screen_columns - 1));
  int_10(r);
  set_cursor(1, 1);
}

// The cursor's place: the row in the high byte, the column in the low, from 0.
std::uint16_t cursor_place() {
  dos_registers r;
  r.ax = 0x0300;
  r.bx = static_cast<std::uint16_t>(page << 8);
  int_10(r);
  return r.dx;
}

void console_erase_line() {
  int column = cursor_place() & 0xFF;
  if (column >= screen_columns) return;
  dos_registers r;
  r.ax = 0x0920;  // blanks from the cursor, which stays
  r.bx = static_cast<std::uint16_t>((page << 8) | blank_attribute);
  r.cx = static_cast<std::uint16_t>(screen_columns - column);
  int_10(r);
}

// On the console a line feed only moves down: "\n" is CR LF there.
void console_text(const char* text) {
  while (*text) {
    std::uint16_t length = static_cast<std::uint16_t>(std::strcspn(text, "\n"));
    write_bytes(text, length);
    text += length;
    if (*text == '\n') {
      write_bytes("\r\n", 2);
      ++text;
    }
  }
}

// The console draws at once; there is nothing to show later.
void console_show() {}

constexpr screen_calls console_calls = {console_clear, set_cursor, console_erase_line, console_text,
                                        console_show};
const screen_calls* chosen = nullptr;

}  // namespace

// On the console through the BIOS and DOS, otherwise as a byte stream.
const screen_calls& screen() {
  if (!chosen) chosen = output_is_console() ? &console_calls : &stream_calls;
  return *chosen;
}

void stream_write(const char* bytes, std::size_t length) {
  write_bytes(bytes, static_cast<std::uint16_t>(length));
}

namespace {

int input_console = -1;  // not yet asked
bool input_ended = false;

bool input_is_console() {
  if (input_console < 0) input_console = is_console(0, 0x01);
  return input_console;
}

// A redirected file comes in pieces of this size; a typed line is kept
// here too, up to its size: keys past it are shown and not taken.
unsigned char line[1024];
std::uint16_t line_length = 0, line_next = 0;

// Reads the next piece of a redirected standard input into `line`; false at its end.
bool read_piece() {
  dos_registers r;
  r.ax = 0x3F00;
  r.bx = 0;
  r.cx = sizeof line;
  r.dx = near_offset(line);
  int_21(r);
  line_next = 0;
  line_length = r.carry ? 0 : r.ax;
  return line_length > 0;
}

// A typed line is echoed as a terminal shows the echo of Linux's line
// discipline, so that the screens compare: a character in the last column
// leaves the cursor there until the next one wraps, and the bottom row
// scrolls the screen up. Only the BIOS draws it, so that standard output,
// which may be a file, holds none of it.
struct echo_cursor {
  int column, row;  // 1-based
  bool wrap_next;
};
echo_cursor echo;

void echo_line_feed() {
  if (echo.row < screen_rows) {
    ++echo.row;
    return;
  }
  dos_registers r;
  r.ax = 0x0601;  // the whole screen up one row
  r.bx = static_cast<std::uint16_t>(blank_attribute << 8);
  r.dx = static_cast<std::uint16_t>(((screen_rows - 1) << 8) | (screen_columns - 1));
  int_10(r);
}

// One byte of the echo: a printable character, CR, LF or BS.
void echo_byte(char c) {
  if (c == '\r') {
    echo.column = 1;
    echo.wrap_next = false;
  } else if (c == '\n') {
    echo_line_feed();
    echo.wrap_next = false;
  } else if (c == '\b') {
    if (echo.column > 1) --echo.column;
    echo.wrap_next = false;
  } else {
    if (echo.wrap_next) {
      echo.column = 1;
      echo_line_feed();
      echo.wrap_next = false;
    }
    set_cursor(echo.column, echo.row);
    dos_registers r;
    r.ax =
        static_cast<std::uint16_t>(0x0A00 | static_cast<unsigned char>(c));  // the character alone
    r.bx = static_cast<std::uint16_t>(page << 8);
    r.cx = 1;
    int_10(r);
    if (echo.column < screen_columns)
      ++echo.column;
    else
      echo.wrap_next = true;
  }
  set_cursor(echo.column, echo.row);
}

void echo_text(const char* text) {
  while (*text) echo_byte(*text++);
}

// How a typed key is shown: a control key as ^ and its letter.
bool shown_as_control(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// The next key typed, through DOS, which sees Ctrl-C and Ctrl-Break there
// and calls int 23h; 0 and then the scan code for a key with no character.
unsigned char typed_key() {
  return static_cast<unsigned char>(dos_call(0x0800).ax & 0xFF);
}

// Some DOSes (DOSBox's) hand a typed Ctrl-C or Ctrl-Break to the program as
// its key, and call no handler: it is raised here as DOS raises it.
void raise_break() {
  asm volatile("int $0x23" ::: "memory");
}

// Takes a typed line into `line`, up to Enter, echoing and editing it.
void read_typed_line() {
  output_is_console();  // the page and the colours
  std::uint16_t place = cursor_place();
  echo = {(place & 0xFF) + 1, (place >> 8) + 1, false};
  line_length = line_next = 0;
  unsigned long past = 0;  // keys typed past the room in `line`
  for (;;) {
    unsigned char c = typed_key();
    if (c == 0) {
      if (typed_key() == 0) raise_break();  // Ctrl-Break
      continue;                             // a key with no character
    }
    if (c == 0x03) raise_break();
    if (c == '\r' || c == '\n') {
      echo_text("\r\n");
      line[line_length++] = '\n';
      return;
    }
    if (c == '\b' || c == 0x7F) {
      if (past > 0) {
        --past;
      } else if (line_length > 0) {
        if (shown_as_control(line[--line_length])) echo_text("\b \b");
      } else {
        continue;
      }
      echo_text("\b \b");
      continue;
    }
    if (shown_as_control(c)) {
      char shown[3] = {'^', static_cast<char>(c == 0x7F ? '?' : c + '@'), '\0'};
      echo_text(shown);
    } else {
      echo_byte(static_cast<char>(c));
    }
    if (line_length < sizeof line - 1)  // room kept for the line's end
      line[line_length++] = c;
    else
      ++past;
  }
}

}  // namespace

int read_char() {
  while (!input_ended) {
    while (line_next == line_length) {
      show_screen();
      if (input_is_console()) {
        read_typed_line();
      } else if (!read_piece()) {
        input_ended = true;
        return -1;
      }
    }
    unsigned char c = line[line_next++];
    // A DOS line ends with CR LF; Enter is one newline, as elsewhere.
    if (c == '\r') continue;
    // Ctrl-Z ends the input, typed or at the end of a text file.
    if (c == 0x1A) {
      input_ended = true;
      return -1;
    }
    return c;
  }
  return -1;
}

// What follows the choice in a redirected file is not read; a typed line
// was taken whole, up to its Enter.
void drop_rest_of_line() {
  line_length = line_next = 0;
}

void drop_typed_input() {
  line_length = line_next = 0;
  if (input_is_console()) dos_call(0x0C00);  // keys typed ahead go too
}

// DOS has no windows.
bool window_is_own() {
  return false;
}
