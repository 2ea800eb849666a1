// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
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

namespace {

// The bytes from the first slot's word to the end of slot `slots`'s.
constexpr int slot_span(int slots) {
  return 20 * (slots - 1) + 2;
}

constexpr int most_slots() {
  int most = 0;
  for (const ac_data& r : ac_records)
    if (r.total_num_of_guns > most) most = r.total_num_of_guns;
  return most;
}

// The largest span a table's record has; a table with more slots than the
// read-back can hold does not build.
constexpr int slot_span_max = slot_span(most_slots());
static_assert(slot_span_max <= max_read_back, "the slots' span fits the read-back");

// Slot `j`'s word, low byte first: the group's rounds, a third of them for
// an aircraft of the other alliance.
void slot_word(const ac_data& record, const char* side, std::int16_t j, unsigned char (&word)[2]) {
  std::uint16_t input = static_cast<std::uint16_t>(
      j == 1 ? record.ammo_t1 : (j == 2 ? record.ammo_t2 : record.ammo_t3));
  if (std::strcmp(record.acside, side) != 0) input = static_cast<std::uint16_t>(input / 3);
  std::uint16_t put_low = input;
  std::uint16_t put_hi = static_cast<std::uint16_t>(input / 256);
  word[0] = static_cast<unsigned char>(put_low & 0xFF);
  word[1] = static_cast<unsigned char>(put_hi & 0xFF);
}

}  // namespace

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
    std::int16_t written = 0;  // slots whose write the system took, from the first
    for (std::int16_t j = 1; j <= record.total_num_of_guns; ++j) {
      unsigned char word[2];
      slot_word(record, side, j, word);
      if (status == file_status::ok) {
        status = write_bytes(inhandle, offset, word, 2);
        if (status == file_status::ok) ++written;
      }
      offset += 20;
    }
    // A write the system said it made and did not is no write: the slots
    // are read back, all in one read from the first to the last written,
    // before the file is closed.
    int kept = 0;
    // A record of a table with more slots than the span holds has the rest
    // read back a slot at a time.
    int in_span = written < most_slots() ? written : most_slots();
    unsigned char span[slot_span_max];
    int got = 0;
    file_status read =
        in_span > 0 ? read_bytes(inhandle, 10, span, slot_span(in_span), got) : file_status::ok;
    for (std::int16_t j = 1; j <= written; ++j) {
      unsigned char word[2];
      slot_word(record, side, j, word);
      int at = 20 * (j - 1);
      file_status held = file_status::ok;
      if (j > in_span)
        held = read_back(inhandle, std::int32_t{10} + at, word, 2);
      else if (read != file_status::ok)
        held = read;
      else if (got < at + 2 || span[at] != word[0] || span[at + 1] != word[1])
        held = file_status::io_error;  // the write said it made the file this long
      if (held == file_status::ok)
        ++kept;
      else if (status == file_status::ok)
        status = held;
    }
    bool some_written = kept > 0;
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
