#ifndef KORVANE_APP_RUN_REPORT_H
#define KORVANE_APP_RUN_REPORT_H

// What a run could not do, gathered from the file steps and shown at the end
// in at most three rows below the menu.

#include "platform/files.h"

enum class report_step { load_files, gauges, rosters };

enum class reason {
  not_found,
  ambiguous,
  not_a_file,
  read_only,
  not_permitted,
  in_use,
  no_space,
  io_error,
  failed,
  too_short,        // the service file ends before its service byte
  unknown_service,  // the service byte is none of 0, 1 and 2 (value beside it)
};

constexpr int max_report_entries = 48;
constexpr int report_first_row = 22;
constexpr int report_max_rows = 3;

struct report_entry {
  report_step step;
  char name[file_name_size];
  reason why;
  int value;
};

struct run_report {
  bool dir_unreadable = false;  // the current directory could not be listed
  reason dir_why = reason::failed;
  bool not_game_dir = false;          // none of the game's files is there
  int load_files = 0;                 // load files the run set out to update
  bool rosters_kept = false;          // roster and service byte left as they were
  bool rosters_not_all_back = false;  // a switch that failed half-way was not all undone
  report_entry entries[max_report_entries];
  int count = 0;
};

reason reason_of(file_status status);
void note_failure(run_report& report, report_step step, const char* name, file_status status);
void note_problem(run_report& report, report_step step, const char* name, reason why,
                  int value = 0);
bool anything_failed(const run_report& report);

// The report as rows of at most 80 characters; returns how many (0 to 3).
int report_rows(const run_report& report, char (&rows)[report_max_rows][81]);
// Writes the rows from column 1 of row 22 and leaves the cursor on the row after them.
void show_report(const run_report& report);

#endif
