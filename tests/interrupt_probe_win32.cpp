// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// A Windows program for a screen test under Wine: Ctrl-C (or with "break",
// Ctrl-Break) while interrupts are held must wait, and end the program once
// they are released. Wine raises no Ctrl-Break, so that one is handed to
// the program's handler as the system would, on a thread of its own.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/signals.h"
#include "platform/win32.h"

int main(int argc, char** argv) {
  bool ctrl_break = argc > 1 && std::strcmp(argv[1], "break") == 0;
  hold_interrupts();
  if (ctrl_break) {
    std::thread([] { on_console_event(CTRL_BREAK_EVENT); }).join();
  } else {
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  }
  Sleep(300);  // the system calls the handler on a thread of its own
  std::printf("held through Ctrl-C\n");
  std::fflush(stdout);
  release_interrupts();
  std::printf("went on after release\n");
  return 0;
}
