// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// PAINT [XX [T]]: blanks the screen in the colours XX (two hex digits; 1E,
// yellow on blue, without them), with T fills it with text instead, and
// puts the cursor at the top left, so that a test can see that KORVANE
// keeps the colours it finds and clears what the screen held. It also
// leaves the memory DOS gave it full of the byte A5h, as a program before
// KORVANE may: KORVANE, loaded there next, must clear what it uses.
#include <cstdint>

#include "platform/dos_calls.h"

namespace {

extern "C" char korvane_bss_end[], korvane_stack_top[];

// Every byte of the segment from `from` up to `to`, not the stack in use.
void dirty(std::uintptr_t from, std::uintptr_t to) {
  for (std::uintptr_t at = from; at < to; ++at) *reinterpret_cast<volatile char*>(at) = '\xA5';
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int main() {
  // The command tail, after its length at 80h of the PSP.
  const char* tail = reinterpret_cast<const char*>(0x81);
  int length = *reinterpret_cast<const unsigned char*>(0x80);
  int at = 0;
  while (at < length && tail[at] == ' ') ++at;
  std::uint8_t colours = 0x1E;
  if (at + 1 < length && hex_digit(tail[at]) >= 0 && hex_digit(tail[at + 1]) >= 0)
    colours = static_cast<std::uint8_t>(hex_digit(tail[at]) * 16 + hex_digit(tail[at + 1]));
  dos_registers r;
  r.ax = 0x0600;  // scroll the whole screen up: blank it
  r.bx = static_cast<std::uint16_t>(colours << 8);
  r.dx = 0x184F;
  int_10(r);
  r = dos_registers{};
  r.ax = 0x0200;
  int_10(r);
  if (at + 3 < length && tail[at + 3] == 'T') {
    r = dos_registers{};
    r.ax = 0x0900 | 'T';  // the letter in every cell, in the colours
    r.bx = colours;
    r.cx = 80 * 25;
    int_10(r);
  }
  char here;
  dirty(reinterpret_cast<std::uintptr_t>(korvane_bss_end),
        reinterpret_cast<std::uintptr_t>(&here) - 256);
  dirty(reinterpret_cast<std::uintptr_t>(korvane_stack_top), 0xFFF0);
  return 0;
}
