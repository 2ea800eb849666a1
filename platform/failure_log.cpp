/*
 * Records failures in a fixed array, in the order they are reported. note_failure and
 * note_partly_done share add and differ in the partly flag. The two queries at the end change
 * nothing.
 */
#include "platform/failure_log.h"

#include <cstring>

namespace {

void copy_name(char (&to)[file_name_size], const char* from) {
  std::strncpy(to, from, sizeof to - 1);
  to[sizeof to - 1] = '\0';
}

void add(failure_log& log, run_step step, const char* name, file_status why, int value,
         bool partly) {
  // Once max_failures entries are in, later ones are dropped, so the earliest failures are kept.
  if (log.count == max_failures) return;
  failure& f = log.entries[log.count++];
  f.step = step;
  copy_name(f.name, name);
  f.why = why;
  f.value = value;
  f.partly = partly;
}

}  // namespace

void note_failure(failure_log& log, run_step step, const char* name, file_status why, int value) {
  add(log, step, name, why, value, false);
}

void note_partly_done(failure_log& log, run_step step, const char* name, file_status why) {
  add(log, step, name, why, 0, true);
}

void note_backup_gone(failure_log& log, const char* name) {
  // One name is held, so a second call overwrites the first.
  copy_name(log.backup_gone, name);
}

bool anything_failed(const failure_log& log) {
  return log.dir_unreadable || log.not_game_dir || log.rosters_kept || log.count > 0;
}

bool nothing_to_do(file_status status) {
  return status == file_status::not_found || status == file_status::taken;
}
