// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_TESTS_PLAYER_TEXTS_H
#define KORVANE_TESTS_PLAYER_TEXTS_H

// What the player must see, written once for every test: the menu screen,
// the prompts, and the words of each reason in the report. The tests
// compare with these, never with the program's own tables, so that a text
// changed in the program alone fails on a diff.

#include "platform/files.h"

struct drawn_text {
  int column, row;  // where the text begins, 1-based
  const char* text;
};

// The menu screen, row by row, as it waits for the choice.
inline constexpr drawn_text menu_screen[] = {
    {30, 6, "KORVANE"},
    {32, 7, "Version 1.0"},
    {27, 8, "by: Vintrel"},
    {9, 10, "Select the corsponding number of the Service you wish to fly for."},
    {20, 12, "1)  Fly for the Luftwaffe"},
    {20, 13, "2)  Fly for the Royal Air Force"},
    {20, 14, "3)  Fly for the United States Army Air Force"},
};

// Where the cursor waits for the choice.
inline constexpr int answer_column = 20;
inline constexpr int answer_row = 16;

// After a key that chooses no service, at column 20 of row 20.
inline constexpr const char* invalid_choice = "[ INVALID CHOICE ] Please Choose Agian";
// When the input ends before a choice, at column 1 of row 22.
inline constexpr const char* no_choice = "No service was chosen: nothing was changed.";

// The words of each reason, in brackets after a file's name.
struct reason_words {
  file_status status;
  const char* words;  // an unknown service byte's value follows its words
};
inline constexpr reason_words player_words[] = {
    {file_status::not_found, "not found"},
    {file_status::ambiguous, "ambiguous name"},
    {file_status::taken, "could not be changed"},
    {file_status::in_use, "in use"},
    {file_status::not_a_file, "not a file"},
    {file_status::read_only, "read-only"},
    {file_status::not_permitted, "not permitted"},
    {file_status::too_short, "too short"},
    {file_status::no_space, "disk full"},
    {file_status::io_error, "I/O error"},
    {file_status::unknown_value, "unknown service byte"},
    {file_status::not_listed, "not looked for"},
    {file_status::other_run, "held by another program"},
    {file_status::failed, "could not be changed"},
};

// The words of `status`, or nullptr where this table has none.
inline const char* words_of(file_status status) {
  for (const reason_words& r : player_words)
    if (r.status == status) return r.words;
  return nullptr;
}

#endif
