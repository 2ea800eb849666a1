// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// INTPROBE [HELD | KEY | BREAK | OTHER | SECOND]: raises int 23h, as DOS
// does on Ctrl-C or Ctrl-Break, with the program's handler in place: at
// once, or while the interrupts are held, then releasing them. With KEY,
// BREAK, OTHER or SECOND it raises nothing, and puts in the keyboard's
// buffer while they are held what some DOSes leave there of keys typed
// meanwhile: Ctrl-C, Ctrl-Break, an "x", or an "x" and then Ctrl-C. It
// writes what it got through to standard output.
#include <cstdint>

#include "dos_tool.h"
#include "platform/dos_calls.h"
#include "platform/signals.h"

int main() {
  // The command tail, at 81h of the PSP: its first letter names the case.
  const volatile char* tail = reinterpret_cast<const volatile char*>(0x81);
  bool given = *reinterpret_cast<volatile unsigned char*>(0x80) != 0;
  char mode = given ? tail[1] : ' ';
  bool held = given;
  watch_interrupts();
  if (held) hold_interrupts();
  if (mode == 'K' || mode == 'B' || mode == 'O' || mode == 'S') {
    // Ctrl-C is scan code 2Eh with ASCII 03h; Ctrl-Break, the word 0.
    const std::uint16_t keys[2] = {static_cast<std::uint16_t>(mode == 'K'   ? 0x2E03
                                                              : mode == 'B' ? 0x0000
                                                                            : 0x2D78),
                                   0x2E03};
    for (int i = 0; i < (mode == 'S' ? 2 : 1); ++i) {
      std::uint16_t ax = 0x0500;
      asm volatile("int $0x16" : "+a"(ax) : "c"(keys[i]) : "cc", "memory");
    }
    say(1, "a key in the buffer\r\n");
  } else {
    asm volatile("int $0x23" ::: "memory");
    say(1, held ? "held through Ctrl-C\r\n" : "went on unheld\r\n");
  }
  release_interrupts();
  say(1, "went on after release\r\n");
  return 0;
}
