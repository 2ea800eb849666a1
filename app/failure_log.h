// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_APP_FAILURE_LOG_H
#define KORVANE_APP_FAILURE_LOG_H

#include "platform/files.h"

// What a run could not do: which step, which file, and why. The steps fill
// it in as they go; app/ words it and shows it below the menu.
enum class run_step { load_files, gauges, rosters };

// Room for every failure a run can note; app/game_files.cpp checks it
// against the tables.
constexpr int max_failures = 200;

struct failure {
  run_step step;
  char name[file_name_size];
  file_status why;
  int value;    // the value of an unknown_value
  bool partly;  // some of the file was written before the failure
};

// Every first value is a zero, so that the program's one log, kept in static
// storage rather than on the stack, costs no bytes of its file.
struct failure_log {
  bool dir_unreadable = false;            // the current directory could not be listed
  bool dir_unlocked = false;              // or not taken for this run alone
  file_status dir_why = file_status::ok;  // why, where one of the two is set
  bool not_game_dir = false;              // none of the game's files is there
  int load_files = 0;                     // load files the run set out to update
  bool rosters_kept = false;              // roster and service byte left as they were
  bool rosters_not_all_back = false;      // a switch that failed half-way was not all undone
  char backup_gone[file_name_size] = "";  // an older backup replaced by a switch that then failed
  failure entries[max_failures];
  int count = 0;
};

// A name cut to what a short name holds.
inline void copy_file_name(char (&to)[file_name_size], const char* from) {
  int i = 0;
  for (; from[i] && i < file_name_size - 1; ++i) to[i] = from[i];
  to[i] = '\0';
}

inline void note_failure(failure_log& report, run_step step, const char* name, file_status why,
                         int value = 0, bool partly = false) {
  if (report.count == max_failures) return;
  failure& f = report.entries[report.count++];
  f.step = step;
  copy_file_name(f.name, name);
  f.why = why;
  f.value = value;
  f.partly = partly;
}

// The same for a file of which some, but not all, was written.
inline void note_partly_done(failure_log& report, run_step step, const char* name,
                             file_status why) {
  note_failure(report, step, name, why, 0, true);
}

inline void note_backup_gone(failure_log& report, const char* name) {
  copy_file_name(report.backup_gone, name);
}

inline bool anything_failed(const failure_log& report) {
  return report.dir_unreadable || report.dir_unlocked || report.not_game_dir ||
         report.rosters_kept || report.count > 0;
}

// A rename whose old name is missing or whose new one is taken: the file is
// already where the run wants it, or not there at all.
inline bool nothing_to_do(file_status status) {
  return status == file_status::not_found || status == file_status::taken;
}

#endif
