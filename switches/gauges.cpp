// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "switches/gauges.h"

namespace {

// A refusal is noted under the `from` name and not returned, so the loops below go on to the next
// gauge file.
void rename_gauge(game_dir& dir, failure_log& report, const char* from, const char* to) {
  // A folder under a gauge file's name is no gauge file: it stays where it is.
  file_status status = check_file(dir, from);
  // Any other result of the check gives way to the rename's own.
  if (status != file_status::not_a_file) status = rename_file(dir, from, to);
  if (status != file_status::ok && !nothing_to_do(status))
    note_failure(report, run_step::gauges, from, status);
}

void put_metric_in_place(game_dir& dir, failure_log& report) {
  for (const gauge_file& g : gauge_files) rename_gauge(dir, report, g.parked, g.active);
}

void park_metric(game_dir& dir, failure_log& report) {
  for (const gauge_file& g : gauge_files) rename_gauge(dir, report, g.active, g.parked);
}

}  // namespace

void standard_or_metric(side flying_for, game_dir& dir, failure_log& report) {
  const service_facts* service = service_of(flying_for);
  // With no facts for the side, the gauge files keep their names and nothing is reported.
  if (!service) return;
  if (service->metric_gauges)
    put_metric_in_place(dir, report);
  else
    park_metric(dir, report);
}

bool know_gauge_files(game_dir& dir) {
  bool known = true;
  // `known` comes last so that one refused row does not stop later rows from being made known;
  // within a row, a refused parked name still skips the active one.
  for (const gauge_file& g : gauge_files)
    known = know_name(dir, g.parked) && know_name(dir, g.active) && known;
  return known;
}
