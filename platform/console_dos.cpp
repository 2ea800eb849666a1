// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// Console on DOS. On the screen, the BIOS places the cursor and blanks, in
// the colours found at the cursor when the program started, and DOS writes
// the text; written to a file or device, the same control sequences as
// elsewhere. The answer is read as a line from standard input through DOS,
// which echoes and edits it on the console, or takes it from a redirected file.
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

void console_erase_line() {
  dos_registers r;
  r.ax = 0x0300;
  r.bx = static_cast<std::uint16_t>(page << 8);
  int_10(r);
  int column = r.dx & 0xFF;
  if (column >= screen_columns) return;
  r = dos_registers{};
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

// DOS hands out a typed line whole, at most 127 characters, its CR LF
// included; a redirected file comes in pieces of this size.
unsigned char line[512];
std::uint16_t line_length = 0, line_next = 0;
bool input_ended = false;
int input_console = -1;  // not yet asked

bool input_is_console() {
  if (input_console < 0) input_console = is_console(0, 0x01);
  return input_console;
}

// Reads the next piece of standard input into `line`; false at its end.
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

}  // namespace

int read_char() {
  while (!input_ended) {
    while (line_next == line_length) {
      show_screen();
      if (!read_piece()) {
        input_ended = true;
        return -1;
      }
    }
    unsigned char c = line[line_next++];
    // A DOS line ends with CR LF; Enter is one newline, as elsewhere.
    if (c == '\r') continue;
    // Some DOSes (DOSBox's) hand a typed Ctrl-C to the program as this
    // byte, and call no handler: it is raised here as DOS raises it.
    if (c == 0x03 && input_is_console()) asm volatile("int $0x23" ::: "memory");
    // Ctrl-Z ends the input, typed or at the end of a text file.
    if (c == 0x1A) {
      input_ended = true;
      return -1;
    }
    return c;
  }
  return -1;
}

// What follows the choice in a redirected file is not read. A typed line
// may come in pieces (DOSBox hands out one as long as the buffer without
// waiting for Enter): the rest of it is read and dropped, so that the shell
// does not run it.
void drop_rest_of_line() {
  if (input_is_console() && !input_ended)
    while (line_length > 0 && line[line_length - 1] != '\n' && read_piece()) {
    }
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
