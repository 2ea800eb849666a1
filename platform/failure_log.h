#ifndef KORVANE_PLATFORM_FAILURE_LOG_H
#define KORVANE_PLATFORM_FAILURE_LOG_H

// What a run could not do: which step, which file, and why. The file steps
// fill it in; app/ words it and shows it below the menu.

#include "platform/files.h"

enum class run_step { load_files, gauges, rosters };

constexpr int max_failures = 48;

struct failure {
  run_step step;
  char name[file_name_size];
  file_status why;
  int value;    // the value of an unknown_value
  bool partly;  // some of the file was written before the failure
};

struct failure_log {
  bool dir_unreadable = false;  // the current directory could not be listed
  file_status dir_why = file_status::failed;
  bool not_game_dir = false;              // none of the game's files is there
  int load_files = 0;                     // load files the run set out to update
  bool rosters_kept = false;              // roster and service byte left as they were
  bool rosters_not_all_back = false;      // a switch that failed half-way was not all undone
  char backup_gone[file_name_size] = "";  // an older backup replaced by a switch that then failed
  failure entries[max_failures];
  int count = 0;
};

void note_failure(failure_log& log, run_step step, const char* name, file_status why,
                  int value = 0);
// The same for a file of which some, but not all, was written.
void note_partly_done(failure_log& log, run_step step, const char* name, file_status why);
void note_backup_gone(failure_log& log, const char* name);
bool anything_failed(const failure_log& log);
// A rename whose old name is missing or whose new one is taken: the file is
// already where the run wants it, or not there at all.
bool nothing_to_do(file_status status);

#endif
