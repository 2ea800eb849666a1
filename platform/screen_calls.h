// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_PLATFORM_SCREEN_CALLS_H
#define KORVANE_PLATFORM_SCREEN_CALLS_H

// How a console draws the screen: by its own calls, or as the byte stream
// of ecma48.h. Each console chooses once, in screen(); the functions of
// console.h that draw go through the choice (screen_calls.cpp).

#include "platform/ecma48.h"

struct screen_calls {
  void (*clear)();
  void (*move)(int column, int row);  // on the screen
  void (*erase_line)();
  void (*text)(const char* text);
  void (*show)();
};

inline constexpr screen_calls stream_calls = {stream_clear, stream_move, stream_erase_line,
                                              stream_text, stream_flush};

// Supplied by each console: the calls it draws with.
const screen_calls& screen();

#endif
