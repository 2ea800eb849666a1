// INTPROBE [HELD]: raises int 23h, as DOS does on Ctrl-C or Ctrl-Break,
// with the program's handler in place: at once, or while the interrupts are
// held, then releasing them. It writes what it got through to standard output.
#include "platform/dos_calls.h"
#include "platform/signals.h"

namespace {

void say(const char* text) {
  int n = 0;
  while (text[n]) ++n;
  dos_registers r;
  r.ax = 0x4000;
  r.bx = 1;
  r.cx = static_cast<std::uint16_t>(n);
  r.dx = near_offset(text);
  int_21(r);
}

}  // namespace

int main() {
  // The command tail's length, at 80h of the PSP: any argument asks for holding.
  bool held = *reinterpret_cast<volatile unsigned char*>(0x80) != 0;
  watch_interrupts();
  if (held) hold_interrupts();
  asm volatile("int $0x23" ::: "memory");
  say(held ? "held through Ctrl-C\r\n" : "went on unheld\r\n");
  release_interrupts();
  say("went on after release\r\n");
  return 0;
}
