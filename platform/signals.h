// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_PLATFORM_SIGNALS_H
#define KORVANE_PLATFORM_SIGNALS_H

// From the choice on, a run must not stop half-way through the game's files:
// interrupt, terminate, quit and hang-up wait until they are released, and
// then take effect as usual.
void hold_interrupts();
// Called first: until they are held, they end the program at once, with the
// status a console program ends with on them (Windows: STATUS_CONTROL_C_EXIT).
void watch_interrupts();
void release_interrupts();

#endif
