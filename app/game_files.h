// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_APP_GAME_FILES_H
#define KORVANE_APP_GAME_FILES_H

#include <cstdint>

#include "aircraft/ac_data.h"
#include "app/failure_log.h"
#include "app/side.h"
#include "platform/files.h"

// Takes the current directory for this run and reads it once for every file
// the run may touch. Returns whether the run can go on: not when the
// directory cannot be had or read whole, or holds none of them, which the
// report then says.
bool read_game_files(game_dir& dir, failure_log& report, const ac_data* records,
                     std::int16_t number_of_records);

#endif
