// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_SWITCHES_SERVICE_H
#define KORVANE_SWITCHES_SERVICE_H

#include <iterator>

#include "app/failure_log.h"
#include "app/side.h"
#include "platform/files.h"

// Saves the active roster under the service that "service0.dat" records,
// makes the chosen service's saved roster active and records that service.
// Whatever fails, the service byte still names the service whose roster is
// "roster.dat" (or there is none), and no roster is lost but the earlier
// backup that a finished stash replaces.
void change_service(side flying_for, game_dir& dir, failure_log& report);

// How many names the step may touch: the service file, the active roster,
// and each service's saved roster, backup and parked roster.
inline constexpr int service_file_count = 2 + 3 * static_cast<int>(std::size(services));
// Makes them known to the directory view; returns whether it took them all.
bool know_service_files(game_dir& dir);

#endif
