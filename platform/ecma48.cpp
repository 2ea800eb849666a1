// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "platform/ecma48.h"

#include <cstdio>
#include <cstring>

namespace {

// Two screens' worth of what the program draws, menu and report.
char gathered[4096];
std::size_t gathered_length = 0;

// Flushes only when more bytes meet a full buffer: 5000 bytes into an empty one send 4096 and
// leave 904 waiting.
void add(const char* bytes, std::size_t length) {
  while (length > 0) {
    if (gathered_length == sizeof gathered) stream_flush();
    std::size_t room = sizeof gathered - gathered_length;
    std::size_t n = length < room ? length : room;
    std::memcpy(gathered + gathered_length, bytes, n);
    gathered_length += n;
    bytes += n;
    length -= n;
  }
}

}  // namespace

void stream_clear() {
  static const char erase_display_and_home[] = "\x1b[2J\x1b[H";
  add(erase_display_and_home, sizeof erase_display_and_home - 1);
}

void stream_move(int column, int row) {
  char sequence[16];
  int length = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row, column);
  add(sequence, static_cast<std::size_t>(length));
}

void stream_erase_line() {
  static const char erase_to_end_of_line[] = "\x1b[K";
  add(erase_to_end_of_line, sizeof erase_to_end_of_line - 1);
}

void stream_text(const char* text) {
  add(text, std::strlen(text));
}

void stream_flush() {
  if (gathered_length > 0) stream_write(gathered, gathered_length);
  gathered_length = 0;
}
