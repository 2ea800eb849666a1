// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "app/choose_side.h"

#include <cstdint>
#include <cstring>

#include "platform/console.h"

namespace {

// Input ended before any valid key: nothing has been touched, and the
// player is told so below the menu.
void say_no_choice() {
  gotoxy(1, 22);
  put_text("No service was chosen: nothing was changed.");
  gotoxy(1, 23);
}

}  // namespace

// The screen's texts are the players' own, misspellings ("corsponding",
// "Agian") kept. The loop runs on a flag that each branch sets, as the
// program always had; the menu and its keys are the services' table's.
side choose_side(side to) {
  std::int16_t test = 1;
  signed char selection;

  clrscr();
  gotoxy(30, 6);
  put_text("KORVANE");
  gotoxy(32, 7);
  put_text("Version 1.0");
  gotoxy(27, 8);
  put_text("by: Vintrel");
  gotoxy(9, 10);
  put_text("Select the corsponding number of the Service you wish to fly for.");
  int row = 12;
  for (const service_facts& f : services) {
    gotoxy(20, row++);
    put_text(f.menu);
  }

  while (test == 1) {
    gotoxy(20, 16);
    clreol();
    int key = read_char();
    if (key < 0) {
      say_no_choice();
      std::strncpy(to.fly_for, "", sizeof to.fly_for);
      return to;
    }
    selection = static_cast<signed char>(key);
    gotoxy(20, 18);
    clreol();
    for (const service_facts& f : services) {
      if (selection != f.key) continue;
      std::strcpy(to.fly_for, f.fly_for);
      test = 0;
    }
    if (test == 1) {
      gotoxy(20, 20);
      put_text("[ INVALID CHOICE ] Please Choose Agian\n");
      test = 1;
    }
  }
  // What else was typed on the line is not for the shell to run after the program.
  drop_rest_of_line();
  return to;
}
