// A Windows program for a screen test under Wine: Ctrl-C while interrupts
// are held must wait, and end the program once they are released.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

#include "platform/signals.h"

int main() {
  hold_interrupts();
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  Sleep(300);  // the system calls the handler on a thread of its own
  std::printf("held through Ctrl-C\n");
  std::fflush(stdout);
  release_interrupts();
  std::printf("went on after release\n");
  return 0;
}
