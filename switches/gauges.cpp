#include "switches/gauges.h"

#include <cstring>
#include <initializer_list>

namespace {

void rename_gauge(game_dir& dir, run_report& report, const char* from, const char* to) {
  file_status status = rename_file(dir, from, to);
  // Already under the wanted name, or not there at all: nothing to do.
  if (status == file_status::ok || status == file_status::not_found || status == file_status::taken)
    return;
  note_failure(report, report_step::gauges, from, status);
}

void put_metric_in_place(game_dir& dir, run_report& report) {
  rename_gauge(dir, report, "gaoil.bm", "gaoil.bmp");
  rename_gauge(dir, report, "gaflap.bm", "gaflap.bmp");
  rename_gauge(dir, report, "gatlg.bm", "gatlg.bmp");
  rename_gauge(dir, report, "gaugemap.da", "gaugemap.dat");
}

void park_metric(game_dir& dir, run_report& report) {
  rename_gauge(dir, report, "gaoil.bmp", "gaoil.bm");
  rename_gauge(dir, report, "gaflap.bmp", "gaflap.bm");
  rename_gauge(dir, report, "gatlg.bmp", "gatlg.bm");
  rename_gauge(dir, report, "gaugemap.dat", "gaugemap.da");
}

}  // namespace

void standard_or_metric(side flying_for, game_dir& dir, run_report& report) {
  if (std::strcmp(flying_for.fly_for, "GER") == 0) put_metric_in_place(dir, report);
  if (std::strcmp(flying_for.fly_for, "BRT") == 0) park_metric(dir, report);
  if (std::strcmp(flying_for.fly_for, "USA") == 0) park_metric(dir, report);
}

void know_gauge_files(game_dir& dir) {
  for (const char* name : {"gaoil.bmp", "gaoil.bm", "gaflap.bmp", "gaflap.bm", "gatlg.bmp",
                           "gatlg.bm", "gaugemap.dat", "gaugemap.da"})
    know_name(dir, name);
}
