// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_TESTS_DOS_TOOL_H
#define KORVANE_TESTS_DOS_TOOL_H

// What the tests' own DOS programs share.

#include <cstdint>

#include "platform/dos_calls.h"

// Writes `text` to the DOS handle `handle` (1 standard output, 2 standard error).
inline void say(std::uint16_t handle, const char* text) {
  int n = 0;
  while (text[n]) ++n;
  dos_registers r;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = static_cast<std::uint16_t>(n);
  r.dx = near_offset(text);
  int_21(r);
}

#endif
