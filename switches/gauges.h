#ifndef KORVANE_SWITCHES_GAUGES_H
#define KORVANE_SWITCHES_GAUGES_H

#include "app/run_report.h"
#include "app/side.h"
#include "platform/files.h"

// Puts the metric gauge set in place for the Luftwaffe and parks it for the
// Allied services, by renaming its four files between their two names. A
// rename with nothing to do is the normal course; other refusals are reported.
void standard_or_metric(side flying_for, game_dir& dir, run_report& report);

// Makes the gauge files' eight names known to the directory view.
void know_gauge_files(game_dir& dir);

#endif
