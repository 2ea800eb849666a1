// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// Ctrl-C and Ctrl-Break on DOS, which calls int 23h when it sees one. Until
// the choice, KORVANE's handler ends the program at once, with nothing
// changed; from the choice on, it notes the key and lets DOS go on, and the
// program ends with the same status once the file steps are done. DOS puts
// its own handler back when the program ends.
#include <cstdint>

#include "platform/dos_calls.h"
#include "platform/signals.h"

extern "C" {
volatile std::uint8_t korvane_interrupts_held;
volatile std::uint8_t korvane_interrupted;
}

// The ERRORLEVEL of a run that Ctrl-C or Ctrl-Break ended.
asm(R"(
  .text
  .code16
korvane_on_break:
  cmpb $0, %cs:korvane_interrupts_held
  jne 1f
  movw $0x4c03, %ax
  int $0x21
1:
  movb $1, %cs:korvane_interrupted
  iret
  .code16gcc
)");

extern "C" void korvane_on_break();

void watch_interrupts() {
  dos_registers r;
  r.ax = 0x2523;
  r.dx = near_offset(reinterpret_cast<const void*>(&korvane_on_break));
  int_21(r);
}

void hold_interrupts() {
  korvane_interrupts_held = 1;
}

namespace {

// The next key the BIOS holds for the program, taken (its scan code in the
// high byte); -1 when none.
long take_key() {
  std::uint16_t key = 0x0100;  // is there a key?
  std::uint8_t none;
  asm volatile("int $0x16\n\tsetz %[none]" : "+a"(key), [none] "=qm"(none) : : "cc");
  if (none) return -1;
  key = 0;  // take it
  asm volatile("int $0x16" : "+a"(key) : : "cc");
  return key;
}

}  // namespace

// A Ctrl-C or Ctrl-Break typed during the file steps that DOS left in the
// keyboard's buffer as a key (DOSBox does) counts as one the handler noted; the keys
// typed meanwhile go, as they do after the choice, and leave nothing for the
// prompt.
void release_interrupts() {
  korvane_interrupts_held = 0;
  // Ctrl-C is ASCII 03h; Ctrl-Break, the word 0.
  for (long key; (key = take_key()) >= 0;)
    if ((key & 0xFF) == 0x03 || key == 0) korvane_interrupted = 1;
  if (korvane_interrupted) dos_call(0x4C03);
}
