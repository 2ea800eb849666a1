#include "platform/failure_log.h"

#include <cstring>

void note_failure(failure_log& log, run_step step, const char* name, file_status why, int value) {
  if (log.count == max_failures) return;
  failure& f = log.entries[log.count++];
  f.step = step;
  std::strncpy(f.name, name, sizeof f.name - 1);
  f.name[sizeof f.name - 1] = '\0';
  f.why = why;
  f.value = value;
}

bool anything_failed(const failure_log& log) {
  return log.dir_unreadable || log.not_game_dir || log.rosters_kept || log.count > 0;
}

bool nothing_to_do(file_status status) {
  return status == file_status::not_found || status == file_status::taken;
}
