// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// A Windows program for the tests under Wine: makes the console's buffer the
// size of its window, 80 by 25, as a console without scroll-back has it,
// fills its last row with "#" and puts the cursor at the top, so that what
// is started next finds the last row written.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int main() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  COORD size = {80, 25}, last = {0, 24}, top = {0, 0};
  if (!SetConsoleScreenBufferSize(out, size)) return 1;
  DWORD written;
  if (!FillConsoleOutputCharacterW(out, L'#', 80, last, &written)) return 1;
  return SetConsoleCursorPosition(out, top) ? 0 : 1;
}
