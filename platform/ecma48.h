#ifndef KORVANE_PLATFORM_ECMA48_H
#define KORVANE_PLATFORM_ECMA48_H

// The ECMA-48 control sequences that the console writes to a terminal, or
// to a file or pipe where there is no console to call:
//   CUP  ESC [ row ; column H   cursor position
//   ED   ESC [ 2 J              erase the whole display
//   EL   ESC [ K                erase from the cursor to the end of the line

constexpr char erase_display_and_home[] = "\x1b[2J\x1b[H";
constexpr char erase_to_end_of_line[] = "\x1b[K";

// Writes the CUP sequence for a 1-based column and row into `out` (16 bytes
// are enough) and returns its length.
int cursor_position(char* out, int size, int column, int row);

#endif
