// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_PLATFORM_CONSOLE_H
#define KORVANE_PLATFORM_CONSOLE_H

// The text screen: 80 columns by 25 rows, 1-based column and row.
constexpr int screen_columns = 80;
constexpr int screen_rows = 25;

// Blanks the screen and puts the cursor at column 1, row 1.
void clrscr();
// Moves the cursor; a position outside the screen is ignored.
void gotoxy(int column, int row);
// Blanks from the cursor to the end of its row; the cursor stays.
void clreol();
// Writes text at the cursor; "\n" goes to column 1 of the next row.
void put_text(const char* text);
// Shows all that was drawn: where the screen is a byte stream, what the
// calls above gathered is written out now. read_char() does it first; call
// it before the program ends.
void show_screen();
// Takes the next character of standard input (0 to 255), or -1 when the
// input has ended or cannot be read. A typed line is taken into the
// program whole, so that what follows the choice ends with the program.
int read_char();
// Takes in and forgets the rest of the line that the last character came
// from, however long it is, so that none of it is left for the shell to run.
void drop_rest_of_line();
// Forgets everything typed so far, the console's own queue of keys included:
// the next read waits for keys pressed from now on.
void drop_typed_input();
// Whether the console window was opened for this program alone (started
// from a desktop rather than from a console), and closes when it ends.
bool window_is_own();

#endif
