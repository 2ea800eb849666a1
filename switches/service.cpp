#include "switches/service.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

constexpr std::int32_t offset = 6;  // the service byte in "service0.dat"

void note(run_report& report, const char* name, file_status status) {
  note_failure(report, report_step::rosters, name, status);
}

// Nothing to do for a missing file or a name already taken; any other refusal is reported.
void expect_done(run_report& report, const char* name, file_status status) {
  if (status != file_status::ok && status != file_status::not_found && status != file_status::taken)
    note(report, name, status);
}

// Frees the backup name, moves an earlier saved roster to it, and saves the
// active roster under the recorded service's name. Returns whether the
// active roster was saved there.
bool stash_roster(game_dir& dir, run_report& report, const char* backup, const char* saved) {
  expect_done(report, backup, remove_file(dir, backup));
  expect_done(report, saved, rename_file(dir, saved, backup));
  file_status status = rename_file(dir, "roster.dat", saved);
  expect_done(report, "roster.dat", status);
  return status == file_status::ok;
}

// Puts the roster that the stash saved back as the active one.
void undo_stash(game_dir& dir, run_report& report, const char* stashed_to) {
  if (!stashed_to) return;
  file_status status = rename_file(dir, stashed_to, "roster.dat");
  if (status != file_status::ok) note(report, stashed_to, status);
}

// Makes `saved` the active roster and records `service_byte`; returns whether
// the byte was written. When the roster cannot be made active, or the byte
// cannot be written, the renames are undone so that the old byte and
// "roster.dat" still agree.
bool activate_roster(game_dir& dir, run_report& report, game_file& inhandle, const char* saved,
                     unsigned service_byte, const char* stashed_to) {
  file_status renamed = rename_file(dir, saved, "roster.dat");
  // A service never flown before has no saved roster: it starts without one.
  if (renamed != file_status::ok && renamed != file_status::not_found) {
    note(report, saved, renamed);
    undo_stash(dir, report, stashed_to);
    return false;
  }
  file_status written = write_byte(inhandle, offset, service_byte);
  if (written == file_status::ok) return true;
  note(report, "service0.dat", written);
  // The byte still names the old service: give it its roster back.
  if (renamed == file_status::ok) {
    file_status undone = rename_file(dir, "roster.dat", saved);
    if (undone != file_status::ok) {
      note(report, "roster.dat", undone);
      return false;
    }
  }
  undo_stash(dir, report, stashed_to);
  return false;
}

bool switch_rosters(side flying_for, game_dir& dir, run_report& report, game_file& inhandle) {
  unsigned char byte = 0;
  file_status status = read_byte(inhandle, offset, byte);
  if (status != file_status::ok) {
    note(report, "service0.dat", status);
    return false;
  }
  std::uint8_t old_service = byte;
  if (old_service > 2) {
    note_problem(report, report_step::rosters, "service0.dat", reason::unknown_service,
                 old_service);
    return false;
  }

  const char* stashed_to = nullptr;
  if (old_service == 0 && stash_roster(dir, report, "usa.bak", "roster.usa"))
    stashed_to = "roster.usa";
  if (old_service == 1 && stash_roster(dir, report, "brt.bak", "roster.brt"))
    stashed_to = "roster.brt";
  if (old_service == 2 && stash_roster(dir, report, "ger.bak", "roster.ger"))
    stashed_to = "roster.ger";

  // An active roster that could not be saved stays active, and the byte
  // keeps naming its service.
  if (exists(dir, "roster.dat")) {
    note_problem(report, report_step::rosters, "roster.dat", reason::not_saved);
    return false;
  }

  bool written = false;
  if (std::strcmp(flying_for.fly_for, "USA") == 0)
    written = activate_roster(dir, report, inhandle, "roster.usa", 0, stashed_to);
  if (std::strcmp(flying_for.fly_for, "BRT") == 0)
    written = activate_roster(dir, report, inhandle, "roster.brt", 1, stashed_to);
  if (std::strcmp(flying_for.fly_for, "GER") == 0)
    written = activate_roster(dir, report, inhandle, "roster.ger", 2, stashed_to);
  return written;
}

}  // namespace

void change_service(side flying_for, game_dir& dir, run_report& report) {
  char filename[14];
  std::strcpy(filename, "service0.dat");
  game_file inhandle;
  file_status status = open_for_update(dir, filename, inhandle);
  if (status != file_status::ok) {
    note(report, filename, status);
    report.rosters_kept = true;
    return;
  }
  if (switch_rosters(flying_for, dir, report, inhandle)) {
    status = flush_file(inhandle);
    if (status != file_status::ok) note(report, filename, status);
  } else {
    report.rosters_kept = true;
  }
  status = close_file(inhandle);
  if (status != file_status::ok) note(report, filename, status);
  // The renames of this run reach the disk with the byte.
  status = sync_game_dir(dir);
  if (status != file_status::ok) note(report, "directory", status);
}

void know_service_files(game_dir& dir) {
  for (const char* name : {"service0.dat", "roster.dat", "roster.usa", "roster.brt", "roster.ger",
                           "usa.bak", "brt.bak", "ger.bak"})
    know_name(dir, name);
}
