#ifndef KORVANE_SWITCHES_SERVICE_H
#define KORVANE_SWITCHES_SERVICE_H

#include "app/run_report.h"
#include "app/side.h"
#include "platform/files.h"

// Saves the active roster under the service that "service0.dat" records,
// makes the chosen service's saved roster active and records that service.
// Whatever fails, the service byte still names the service whose roster is
// "roster.dat" (or there is none), and no roster is lost but the earlier
// backup that a stash replaces.
void change_service(side flying_for, game_dir& dir, run_report& report);

// Makes the service file's and the roster files' names known to the directory view.
void know_service_files(game_dir& dir);

#endif
