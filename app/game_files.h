#ifndef KORVANE_APP_GAME_FILES_H
#define KORVANE_APP_GAME_FILES_H

#include <cstdint>

#include "aircraft/ac_data.h"
#include "platform/failure_log.h"
#include "platform/files.h"

// Reads the current directory once for every file the run may touch, and
// notes in the report when it cannot be read or holds none of them.
void read_game_files(game_dir& dir, failure_log& report, const ac_data* records,
                     std::int16_t number_of_records);

#endif
