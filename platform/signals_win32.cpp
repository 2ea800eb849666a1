// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// Ctrl-C, Ctrl-Break and closing the console window, held from the choice on
// until the file steps are done.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/signals.h"
#include "platform/win32.h"

namespace {

volatile LONG held = 0;
volatile LONG interrupted = 0;
HANDLE released = nullptr;

}  // namespace

// Called on a thread of its own by the system.
int on_console_event(unsigned long event) {
  bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  // As the system's own handler ends a console program, so that a batch file
  // can tell a Ctrl-C from a run that ended.
  if (!held && interrupt) ExitProcess(STATUS_CONTROL_C_EXIT);
  if (!held) return FALSE;  // closing and the like: the usual handling
  if (interrupt) {
    InterlockedExchange(&interrupted, 1);
    return TRUE;
  }
  // Closing, log-off and shut-down end the process when this returns:
  // let the file steps finish first (the system waits a few seconds).
  WaitForSingleObject(released, 5000);
  return FALSE;
}

namespace {

BOOL WINAPI console_event(DWORD event) {
  return on_console_event(event);
}

}  // namespace

void watch_interrupts() {
  static const bool installed = SetConsoleCtrlHandler(console_event, TRUE);
  (void)installed;
}

void hold_interrupts() {
  released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  InterlockedExchange(&held, 1);
  watch_interrupts();
}

void release_interrupts() {
  InterlockedExchange(&held, 0);
  if (released) SetEvent(released);
  // A Ctrl-C that came meanwhile ends the program now, as it would have then.
  if (interrupted) ExitProcess(STATUS_CONTROL_C_EXIT);
}
