#ifndef KORVANE_APP_SIDE_H
#define KORVANE_APP_SIDE_H

#include <cstdint>
#include <cstring>

#include "platform/files.h"

// The service a run flies for: "GER", "BRT" or "USA" and its NUL.
// An empty code means the selection screen got no choice before input ended.
struct side {
  char fly_for[4];
};

// The three services and every fact of each that the run uses: the steps
// find the row of the run's side here and compare no service code of their
// own. The rows stand in the order of the menu; a change to a service's
// files is a change to its row.
struct service_facts {
  char key;            // its key on the menu
  const char* menu;    // its line on the menu, written from column 20 with its newline
  char fly_for[4];     // its code
  char alliance[3];    // the alliance its aircraft fly for: "AX" or "AL"
  std::uint8_t byte;   // its number in "service0.dat"
  const char* saved;   // its roster while another service's is active
  const char* backup;  // the older saved roster that a newer one replaced
  bool metric_gauges;  // whether it flies with the metric gauge set
};

// The numbers in "service0.dat" run the other way from the menu.
inline constexpr service_facts services[] = {
    {'1', "1)  Fly for the Luftwaffe\n", "GER", "AX", 2, "roster.ger", "ger.bak", true},
    {'2', "2)  Fly for the Royal Air Force\n", "BRT", "AL", 1, "roster.brt", "brt.bak", false},
    {'3', "3)  Fly for the United States Army Air Force\n", "USA", "AL", 0, "roster.usa", "usa.bak",
     false},
};

// The row of the side's service, or nullptr when it holds no service's code.
inline const service_facts* service_of(const side& s) {
  for (const service_facts& f : services)
    if (std::strcmp(s.fly_for, f.fly_for) == 0) return &f;
  return nullptr;
}

// The row whose number in "service0.dat" is `byte`, or nullptr.
inline const service_facts* service_numbered(unsigned byte) {
  for (const service_facts& f : services)
    if (f.byte == byte) return &f;
  return nullptr;
}

// True when the record holds one of the services' codes.
inline bool is_service(const side& s) {
  return service_of(s) != nullptr;
}

// What a run could not do: which step, which file, and why. The steps fill
// it in as they go; app/ words it and shows it below the menu.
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
  bool dir_unlocked = false;    // or not taken for this run alone
  file_status dir_why = file_status::failed;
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

inline void note_failure(failure_log& log, run_step step, const char* name, file_status why,
                         int value = 0, bool partly = false) {
  if (log.count == max_failures) return;
  failure& f = log.entries[log.count++];
  f.step = step;
  copy_file_name(f.name, name);
  f.why = why;
  f.value = value;
  f.partly = partly;
}

// The same for a file of which some, but not all, was written.
inline void note_partly_done(failure_log& log, run_step step, const char* name, file_status why) {
  note_failure(log, step, name, why, 0, true);
}

inline void note_backup_gone(failure_log& log, const char* name) {
  copy_file_name(log.backup_gone, name);
}

inline bool anything_failed(const failure_log& log) {
  return log.dir_unreadable || log.dir_unlocked || log.not_game_dir || log.rosters_kept ||
         log.count > 0;
}

// A rename whose old name is missing or whose new one is taken: the file is
// already where the run wants it, or not there at all.
inline bool nothing_to_do(file_status status) {
  return status == file_status::not_found || status == file_status::taken;
}

#endif
