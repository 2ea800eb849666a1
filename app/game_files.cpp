#include "app/game_files.h"

#include "aircraft/gun_loads.h"
#include "switches/gauges.h"
#include "switches/service.h"

void read_game_files(game_dir& dir, run_report& report, const ac_data* records,
                     std::int16_t number_of_records) {
  know_load_files(dir, records, number_of_records);
  know_gauge_files(dir);
  know_service_files(dir);
  file_status status = read_game_dir(dir);
  if (status != file_status::ok) {
    report.dir_unreadable = true;
    report.dir_why = reason_of(status);
  } else if (!found_any(dir)) {
    report.not_game_dir = true;
  }
}
