// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include <signal.h>

#include "platform/signals.h"

namespace {

sigset_t interrupts() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGQUIT);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

// The signals' own default actions end the program, with their status.
void watch_interrupts() {}

// Blocked, not caught: a signal that came meanwhile is delivered on release
// with its usual effect.
void hold_interrupts() {
  sigset_t set = interrupts();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void release_interrupts() {
  sigset_t set = interrupts();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}
