// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_PLATFORM_WIN32_H
#define KORVANE_PLATFORM_WIN32_H

// Rules of the Windows calls that no program under Wine can show at work
// (Wine has no volume flags of its own, no high half of a file number, no
// Ctrl-Break, closing or log-off), declared so that their tests can call
// them directly.

#include "platform/files.h"

// The name of the mutex that keeps runs in one folder apart: the folder's
// volume and the whole of its file number, so that two folders never share one.
constexpr int run_lock_name_size = 64;
void run_lock_name(unsigned long volume, unsigned long index_high, unsigned long index_low,
                   wchar_t (&name)[run_lock_name_size]);

// What an error of the system is taken for: on a volume that the system
// says is read-only (as the folder opened last is, or not), a refused
// right is read-only.
file_status status_of_error(unsigned long error);
// Whether the folder opened last is on a volume whose flags say read-only.
bool on_read_only_volume();

// The console's handler of Ctrl-C, Ctrl-Break, closing, log-off and
// shut-down (CTRL_C_EVENT and the rest): what it returns to the system.
int on_console_event(unsigned long event);

#endif
