// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_AIRCRAFT_GUN_LOADS_H
#define KORVANE_AIRCRAFT_GUN_LOADS_H

#include <cstdint>

#include "aircraft/ac_data.h"
#include "app/failure_log.h"
#include "app/side.h"
#include "platform/files.h"

// Writes the ammunition slots of each aircraft's load file: the full load for
// the player's alliance, a third of it for the other. Load files that cannot
// be updated are noted in the report; the others are still written.
void change_gl(side flying_for, const ac_data* records, std::int16_t number_of_records,
               game_dir& dir, failure_log& report);

// The load file's name: acfname and ".GL".
void load_file_name(const ac_data& record, char (&filename)[file_name_size]);
// Makes the load files' names known to the directory view; returns whether
// it took them all.
bool know_load_files(game_dir& dir, const ac_data* records, std::int16_t number_of_records);

#endif
