// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_APP_OWN_WINDOW_H
#define KORVANE_APP_OWN_WINDOW_H

// A console window opened for this run alone closes with the program: it is
// kept, with a line on the last row, until the player presses Enter, so that
// what the run said can be read. Anywhere else it does nothing.
void keep_own_window_open();

#endif
