// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_PLATFORM_ECMA48_H
#define KORVANE_PLATFORM_ECMA48_H

// The screen as a byte stream of ECMA-48 control sequences, for a terminal,
// or for a file or pipe where there is no console to call:
//   CUP  ESC [ row ; column H   cursor position
//   ED   ESC [ 2 J              erase the whole display
//   EL   ESC [ K                erase from the cursor to the end of the line
// What the console calls write is gathered here and handed to
// stream_write() whole, once a screen: when stream_flush() is called (before
// the program waits for a key, and at its end), or when the gathered bytes
// fill the buffer. The bytes are the same as written one call at a time.

#include <cstddef>

void stream_clear();
// A 1-based column and row, on the screen.
void stream_move(int column, int row);
void stream_erase_line();
void stream_text(const char* text);
void stream_flush();

// Supplied by the console that uses the stream: writes the bytes to
// standard output, as much of them as it takes.
void stream_write(const char* bytes, std::size_t length);

#endif
