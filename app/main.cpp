// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// One run: take the player's choice, then prepare the game's files for it.
#include <cstdint>
#include <iterator>

#include "aircraft/ac_data.h"
#include "aircraft/gun_loads.h"
#include "app/choose_side.h"
#include "app/failure_log.h"
#include "app/game_files.h"
#include "app/own_window.h"
#include "app/run_report.h"
#include "app/side.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "switches/gauges.h"
#include "switches/service.h"

namespace {
constexpr int exit_done = 0;
constexpr int exit_not_all_done = 1;
constexpr int exit_no_choice = 2;

// What the run could not do. Kept off the stack, which DOS gives little of,
// and at namespace scope, initialized as the program loads: a local static
// would bring in the runtime's guarded start-up, four times the program.
failure_log report;
}  // namespace

int main() {
  watch_interrupts();
  std::int16_t number_of_records = static_cast<std::int16_t>(std::size(ac_records));
  side will_fly_for{};
  side flying_for = choose_side(will_fly_for);
  if (!is_service(flying_for)) {
    show_screen();
    keep_own_window_open();
    return exit_no_choice;
  }

  hold_interrupts();
  game_dir dir;
  // Nothing is touched unless the whole folder was read, by this run alone.
  if (read_game_files(dir, report, ac_records, number_of_records)) {
    change_gl(flying_for, ac_records, number_of_records, dir, report);
    standard_or_metric(flying_for, dir, report);
    change_service(flying_for, dir, report);
  }
  close_game_dir(dir);
  show_report(report);
  // On the screen before a signal held meanwhile ends the program.
  show_screen();
  release_interrupts();
  keep_own_window_open();

  return anything_failed(report) ? exit_not_all_done : exit_done;
}
