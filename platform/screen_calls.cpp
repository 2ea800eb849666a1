// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// The drawing functions of console.h, the same on every console: through
// the calls the console chose.
#include "platform/screen_calls.h"

#include "platform/console.h"

void clrscr() {
  screen().clear();
}

void gotoxy(int column, int row) {
  if (column < 1 || column > screen_columns || row < 1 || row > screen_rows) return;
  screen().move(column, row);
}

void clreol() {
  screen().erase_line();
}

void put_text(const char* text) {
  screen().text(text);
}

void show_screen() {
  screen().show();
}
