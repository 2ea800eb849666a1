// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// Console on a terminal, by way of its control sequences. The terminal keeps
// its own line-buffered, echoing mode: typing, echo and line editing are the
// terminal's, and one read takes its whole line.
#include <unistd.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/ecma48.h"
#include "platform/screen_calls.h"

void stream_write(const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to write to: the run goes on without a screen
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// A terminal is always written to as a byte stream.
const screen_calls& screen() {
  return stream_calls;
}

namespace {

// A terminal hands out at most 4095 characters and the newline per line, so
// the whole line fits: none of it is left for the shell to run afterwards.
unsigned char line[4096];
size_t line_length = 0, line_next = 0;

}  // namespace

int read_char() {
  while (line_next == line_length) {
    show_screen();
    ssize_t n = read(STDIN_FILENO, line, sizeof line);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    line_length = static_cast<size_t>(n);
    line_next = 0;
  }
  return line[line_next++];
}

// A terminal's line fits the buffer whole, so the rest of it is in already.
// A line without its newline was ended by Ctrl-D: reading on would wait for
// another one.
void drop_rest_of_line() {
  line_length = line_next = 0;
}

void drop_typed_input() {
  line_length = line_next = 0;
}

// A terminal's window belongs to whoever opened it; the shell stays.
bool window_is_own() {
  return false;
}
