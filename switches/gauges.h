// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_SWITCHES_GAUGES_H
#define KORVANE_SWITCHES_GAUGES_H

#include "app/failure_log.h"
#include "app/side.h"
#include "platform/files.h"

// Puts the metric gauge set in place for the Luftwaffe and parks it for the
// Allied services, by renaming its four files between their two names. A
// rename with nothing to do is the normal course; other refusals are reported.
void standard_or_metric(side flying_for, game_dir& dir, failure_log& report);

// Each gauge file of the metric set under its two names: parked, and active
// (in use by the game). A fifth file is one more row.
struct gauge_file {
  const char* parked;
  const char* active;
};
inline constexpr gauge_file gauge_files[] = {{"gaoil.bm", "gaoil.bmp"},
                                             {"gaflap.bm", "gaflap.bmp"},
                                             {"gatlg.bm", "gatlg.bmp"},
                                             {"gaugemap.da", "gaugemap.dat"}};
// Makes them known to the directory view; returns whether it took them all.
bool know_gauge_files(game_dir& dir);

#endif
