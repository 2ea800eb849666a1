// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "app/game_files.h"

#include <iterator>

#include "aircraft/gun_loads.h"
#include "switches/gauges.h"
#include "switches/service.h"

// Every name a run touches is looked for in its one listing.
static_assert(std::size(ac_records) + 2 * std::size(gauge_files) + service_file_count <=
                  max_game_names,
              "the directory view holds every name a run touches");

// Every failure a run can note has its entry, so that the report's counts
// are true: each load file and each gauge file once, and each of the roster
// step's names, and the folder's, once for each reason.
static_assert(std::size(ac_records) + std::size(gauge_files) +
                      static_cast<size_t>(service_file_count + 1) *
                          (static_cast<size_t>(file_status::count) - 1) <=
                  static_cast<size_t>(max_failures),
              "the report holds every failure a run can note");

bool read_game_files(game_dir& dir, failure_log& report, const ac_data* records,
                     std::int16_t number_of_records) {
  bool known = know_load_files(dir, records, number_of_records);
  known = know_gauge_files(dir) && known;
  known = know_service_files(dir) && known;
  // Should the names outgrow the view, nothing is done rather than some of it.
  file_status status = known ? read_game_dir(dir) : file_status::not_listed;
  if (status != file_status::ok) {
    (dir.failed == dir_step::lock ? report.dir_unlocked : report.dir_unreadable) = true;
    report.dir_why = status;
    return false;
  }
  if (!found_any(dir)) {
    report.not_game_dir = true;
    return false;
  }
  return true;
}
