#ifndef KORVANE_SWITCHES_GAUGES_H
#define KORVANE_SWITCHES_GAUGES_H

#include "app/side.h"
#include "platform/failure_log.h"
#include "platform/files.h"

// Puts the metric gauge set in place for the Luftwaffe and parks it for the
// Allied services, by renaming its four files between their two names. A
// rename with nothing to do is the normal course; other refusals are reported.
void standard_or_metric(side flying_for, game_dir& dir, failure_log& report);

// The eight names a gauge file can have.
inline constexpr const char* gauge_names[] = {"gaoil.bmp",    "gaoil.bm",   "gaflap.bmp",
                                              "gaflap.bm",    "gatlg.bmp",  "gatlg.bm",
                                              "gaugemap.dat", "gaugemap.da"};
// Makes them known to the directory view; returns whether it took them all.
bool know_gauge_files(game_dir& dir);

#endif
