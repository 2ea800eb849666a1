#include "aircraft/gun_loads.h"

#include <cstring>

void load_file_name(const ac_data& record, char (&filename)[file_name_size]) {
  std::strcpy(filename, record.acfname);
  std::strcat(filename, ".GL");
}

bool know_load_files(game_dir& dir, const ac_data* records, std::int16_t number_of_records) {
  bool known = true;
  for (std::int16_t i = 0; i < number_of_records; ++i) {
    char filename[file_name_size];
    load_file_name(records[i], filename);
    known = know_name(dir, filename) && known;
  }
  return known;
}

void change_gl(side flying_for, const ac_data* records, std::int16_t number_of_records,
               game_dir& dir, failure_log& report) {
  const service_facts* service = service_of(flying_for);
  // No service, no alliance: every aircraft would count as the enemy's.
  if (!service) return;
  // The player's alliance code, "AX" or "AL": the local has always borne the
  // name of the record type side.
  const char* side = service->alliance;

  if (number_of_records > 0) report.load_files += number_of_records;
  for (std::int16_t i = 0; i < number_of_records; ++i) {
    const ac_data& record = records[i];
    char filename[file_name_size];
    load_file_name(record, filename);

    game_file inhandle;  // the open load file
    file_status status = open_for_update(dir, filename, inhandle);
    if (status != file_status::ok) {
      note_failure(report, run_step::load_files, filename, status);
      continue;
    }
    std::int32_t offset = 10;
    bool some_written = false;
    for (std::int16_t j = 1; j <= record.total_num_of_guns; ++j) {
      std::uint16_t input = static_cast<std::uint16_t>(
          j == 1 ? record.ammo_t1 : (j == 2 ? record.ammo_t2 : record.ammo_t3));
      if (std::strcmp(record.acside, side) != 0) input = static_cast<std::uint16_t>(input / 3);
      std::uint16_t put_low = input;
      std::uint16_t put_hi = static_cast<std::uint16_t>(input / 256);
      // Both bytes in one write, so that a slot holds the old word or the new
      // one; after a failed write the rest of this file is left as it is.
      const unsigned char word[2] = {static_cast<unsigned char>(put_low & 0xFF),
                                     static_cast<unsigned char>(put_hi & 0xFF)};
      if (status == file_status::ok) {
        status = write_bytes(inhandle, offset, word, 2);
        some_written = some_written || status == file_status::ok;
      }
      offset += 20;
    }
    file_status closed = close_file(inhandle);
    bool all_written = status == file_status::ok;
    if (status == file_status::ok) status = closed;
    if (status == file_status::ok) continue;
    // Slots written before a failure stay written: the file holds some of each.
    if (some_written && !all_written)
      note_partly_done(report, run_step::load_files, filename, status);
    else
      note_failure(report, run_step::load_files, filename, status);
  }
}
