// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_APP_RUN_REPORT_H
#define KORVANE_APP_RUN_REPORT_H

#include "app/failure_log.h"
#include "app/side.h"

// What a run could not do, in the player's words, shown at the end in at most
// three rows below the menu.

constexpr int report_first_row = 22;
constexpr int report_max_rows = 3;

// What the player reads for a failure, such as "not found".
const char* words_of(file_status status);
// The report as rows of at most 80 characters; returns how many (0 to 3).
int report_rows(const failure_log& log, char (&rows)[report_max_rows][81]);
// Writes the rows from column 1 of row 22 and leaves the cursor on the row after them.
void show_report(const failure_log& log);

#endif
