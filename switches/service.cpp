// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "switches/service.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

constexpr std::int32_t offset = 6;  // the service byte in "service0.dat"

// Each name once for each reason: an undo can meet the same refusal again.
void note(failure_log& report, const char* name, file_status status) {
  for (int i = 0; i < report.count; ++i) {
    const failure& f = report.entries[i];
    if (f.step == run_step::rosters && f.why == status && std::strcmp(f.name, name) == 0) return;
  }
  note_failure(report, run_step::rosters, name, status);
}

// The whole roster step of one run, worked out from the listing before any
// file is touched. x is the recorded service, y the chosen one.
struct roster_plan {
  const char* saved_x = nullptr;  // "roster.x"
  const char* backup_x = nullptr;
  const char* parked_x = nullptr;
  const char* saved_y = nullptr;
  unsigned old_byte = 0;
  unsigned new_byte = 0;
  bool save_earlier = false;    // "roster.x" replaces "x.bak": it is older than "roster.dat"
  bool earlier_backup = false;  // and there is an "x.bak" for it to replace
  bool save_active = false;     // "roster.dat" becomes "roster.x"
  bool activate = false;        // "roster.y" becomes "roster.dat"
};

bool present(game_dir& dir, const char* name) {
  return check_file(dir, name) != file_status::not_found;
}

// Holds `name` for its move; notes why it cannot be moved as planned, if it
// cannot (a file another program holds included).
bool movable(game_dir& dir, failure_log& report, const char* name, bool to_replace = false) {
  file_status status = claim_file(dir, name, to_replace);
  if (status == file_status::ok) return true;
  note(report, name, status);
  return false;
}

// Notes a move's refusal; one the folder makes for all its entries is the
// folder's, whichever file met it first.
void note_refused(game_dir& dir, failure_log& report, const char* name, file_status status) {
  bool refused = status == file_status::read_only || status == file_status::not_permitted;
  file_status folder = refused ? check_game_dir(dir) : file_status::ok;
  if (folder == file_status::read_only || folder == file_status::not_permitted)
    note(report, "directory", folder);
  else
    note(report, name, status);
}

// Which files move. A roster goes only where a newer one of its service
// replaces it; with no active roster there is nothing to save, and the
// recorded service's saved roster stays where it is.
void plan_moves(game_dir& dir, roster_plan& plan) {
  bool active = present(dir, "roster.dat");
  bool same = plan.old_byte == plan.new_byte;
  plan.save_earlier = active && present(dir, plan.saved_x);
  plan.earlier_backup = plan.save_earlier && present(dir, plan.backup_x);
  plan.save_active = active && !same;
  plan.activate = !(active && same) && present(dir, plan.saved_y);
}

// Whether every move of the plan can be made: the folder lets its entries
// move, each name it touches stands for one file that the system will let
// move and no other program holds, and each name it needs free is free in
// every letter case (the parked names are, once place_parked_rosters is
// done). The moves do not rely on it: each can still fail, and is undone
// then.
bool check_moves(game_dir& dir, failure_log& report, const roster_plan& plan) {
  if (plan.save_earlier || plan.save_active || plan.activate) {
    file_status folder = check_game_dir(dir);
    if (folder != file_status::ok) {
      note(report, "directory", folder);
      return false;
    }
  }
  bool ok = true;
  if (present(dir, "roster.dat")) ok = movable(dir, report, "roster.dat") && ok;
  if (plan.save_earlier) {
    ok = movable(dir, report, plan.saved_x) && ok;
    if (plan.earlier_backup) ok = movable(dir, report, plan.backup_x, true) && ok;
  }
  if (plan.activate) ok = movable(dir, report, plan.saved_y) && ok;
  return ok;
}

// What has been done, so that it can be undone in reverse.
enum class done_step { parked, saved_active, wrote_byte, activated };

struct undo_log {
  done_step steps[4];
  int count = 0;
};

// Puts back what was done, latest first, in the order that keeps every
// state a crash can leave one the next run handles: the chosen roster's name
// is given back and on the disk before the old byte is, and the old byte is
// on the disk before the active roster is. It stops at the first step that
// fails, which leaves the files as some moment of the switch left them.
// Returns whether all of it came back.
bool undo(game_dir& dir, failure_log& report, game_file& inhandle, const roster_plan& plan,
          const undo_log& log) {
  auto back = [&](const char* name, file_status status) {
    if (status != file_status::ok) note(report, name, status);
    return status == file_status::ok;
  };
  for (int i = log.count - 1; i >= 0; --i) {
    bool ok = true;
    if (log.steps[i] == done_step::activated)
      ok = back("roster.dat", rename_file(dir, "roster.dat", plan.saved_y)) &&
           back("directory", sync_game_dir(dir));
    if (log.steps[i] == done_step::wrote_byte) {
      file_status status = write_byte(inhandle, offset, plan.old_byte);
      if (status == file_status::ok) status = flush_file(inhandle);
      const unsigned char old[1] = {static_cast<unsigned char>(plan.old_byte)};
      if (status == file_status::ok) status = read_back(inhandle, offset, old, 1);
      ok = back("service0.dat", status);
    }
    if (log.steps[i] == done_step::saved_active)
      ok = back(plan.saved_x, rename_file(dir, plan.saved_x, "roster.dat"));
    if (log.steps[i] == done_step::parked)
      ok = back(plan.parked_x, rename_file(dir, plan.parked_x, plan.saved_x));
    if (!ok) return false;
  }
  return true;
}

// The names that a rename by link and unlink, cut short, can leave on one
// roster, the name that keeps it first: "roster.dat" with each saved roster,
// then each saved roster with its backup and with its parked name, in the
// order of the service byte.
struct name_pair {
  const char* kept;
  const char* second;
};
constexpr int pair_count = 3 * static_cast<int>(std::size(services));

void roster_name_pairs(name_pair (&pairs)[pair_count]) {
  const int count = static_cast<int>(std::size(services));
  for (int b = 0; b < count; ++b) {
    const service_facts* s = service_numbered(static_cast<unsigned>(b));
    pairs[b] = {"roster.dat", s->saved};
    pairs[count + b] = {s->saved, s->backup};
    pairs[2 * count + b] = {s->saved, s->parked};
  }
}

// Whether a rename that failed half-way left a roster under two names,
// which the next run mends.
bool two_names_left(game_dir& dir) {
  name_pair pairs[pair_count];
  roster_name_pairs(pairs);
  for (const name_pair& p : pairs)
    if (same_file(dir, p.kept, p.second)) return true;
  return false;
}

// Makes the moves in an order that leaves, at every moment a crash could
// come, a state the next run handles: the older saved roster is parked and
// the active roster saved, and both on the disk, before the byte names the
// new service; the byte is on the disk before the new service's roster
// takes the active name; and only then does the parked roster replace the
// older backup, the one move that cannot be undone. Returns whether all of
// it was done; when a move before that last one fails, what was done is
// undone and every roster is where it was.
bool make_moves(game_dir& dir, failure_log& report, game_file& inhandle, const roster_plan& plan) {
  undo_log log;
  auto step = [&](const char* name, file_status status, done_step done) {
    if (status != file_status::ok) {
      note_refused(dir, report, name, status);
      return false;
    }
    log.steps[log.count++] = done;
    return true;
  };
  auto flushed = [&](const char* name, file_status status) {
    if (status == file_status::ok) return true;
    note(report, name, status);
    return false;
  };
  bool ok = true;
  if (ok && plan.save_earlier)
    ok = step(plan.saved_x, rename_file(dir, plan.saved_x, plan.parked_x), done_step::parked);
  if (ok && plan.save_active)
    ok = step("roster.dat", rename_file(dir, "roster.dat", plan.saved_x), done_step::saved_active);
  // Also takes the gauge files' new names to the disk.
  if (ok) ok = flushed("directory", sync_game_dir(dir));
  if (ok)
    ok = step("service0.dat", write_byte(inhandle, offset, plan.new_byte), done_step::wrote_byte);
  if (ok) ok = flushed("service0.dat", flush_file(inhandle));
  // A byte the file does not hold after the flush did not take: the switch
  // is undone, the old byte written again among it, whatever the file holds.
  if (ok) {
    const unsigned char written[1] = {static_cast<unsigned char>(plan.new_byte)};
    ok = flushed("service0.dat", read_back(inhandle, offset, written, 1));
  }
  if (ok && plan.activate) {
    ok = step(plan.saved_y, rename_file(dir, plan.saved_y, "roster.dat"), done_step::activated);
    if (ok) ok = flushed("directory", sync_game_dir(dir));
  }
  if (ok && plan.save_earlier) {
    file_status replaced = replace_file(dir, plan.parked_x, plan.backup_x);
    if (replaced != file_status::ok) note_refused(dir, report, plan.backup_x, replaced);
    ok = replaced == file_status::ok;
    // Made, it cannot be undone: a flush that then fails is told, and the
    // switch stands.
    if (ok) flushed("directory", sync_game_dir(dir));
  }
  if (ok) return true;
  if (!undo(dir, report, inhandle, plan, log) || two_names_left(dir))
    report.rosters_not_all_back = true;
  // Where the replace is a delete and a rename (DOS), a failed one may have
  // made the delete.
  if (plan.earlier_backup && !present(dir, plan.backup_x)) note_backup_gone(report, plan.backup_x);
  return false;
}

// A rename by hard link and unlink that a crash cut short leaves one roster
// under two names. Its second name goes, before the plan is made, so that it
// is not taken for a roster of its own: "roster.dat" keeps the roster (the
// byte was written for it), and a saved roster keeps it against its backup
// and its parked name (the rename that left it so was putting the saved
// roster back, or parking it). Returns whether that went well.
bool drop_second_name(game_dir& dir, failure_log& report, const char* kept, const char* second) {
  if (!same_file(dir, kept, second)) return true;
  file_status status = remove_file(dir, second);
  if (status != file_status::ok) note(report, second, status);
  return status == file_status::ok;
}

bool drop_second_names(game_dir& dir, failure_log& report) {
  name_pair pairs[pair_count];
  roster_name_pairs(pairs);
  for (const name_pair& p : pairs)
    if (!drop_second_name(dir, report, p.kept, p.second)) return false;
  return true;
}

// A parked roster that a run left behind (a crash, or an undo that failed)
// goes where that run would have put it: back under its saved name while
// that is free, as before the active roster was saved, and otherwise over
// its service's backup. Returns whether every one found its place.
bool place_parked_rosters(game_dir& dir, failure_log& report) {
  for (const service_facts& s : services) {
    if (!present(dir, s.parked)) continue;
    bool back = !present(dir, s.saved);
    if (!movable(dir, report, s.parked)) return false;
    if (!back && present(dir, s.backup) && !movable(dir, report, s.backup, true)) return false;
    file_status status =
        back ? rename_file(dir, s.parked, s.saved) : replace_file(dir, s.parked, s.backup);
    if (status != file_status::ok) {
      note_refused(dir, report, s.parked, status);
      return false;
    }
  }
  return true;
}

bool switch_rosters(side flying_for, game_dir& dir, failure_log& report, game_file& inhandle) {
  unsigned char byte = 0;
  file_status status = read_byte(inhandle, offset, byte);
  if (status != file_status::ok) {
    note(report, "service0.dat", status);
    return false;
  }
  std::uint8_t old_service = byte;
  const service_facts* x = service_numbered(old_service);
  // No service to save the active roster under: it stays, with its byte.
  if (!x) {
    note_failure(report, run_step::rosters, "service0.dat", file_status::unknown_value,
                 old_service);
    return false;
  }
  const service_facts* y = service_of(flying_for);
  if (!y) return false;
  roster_plan plan;
  plan.old_byte = x->byte;
  plan.saved_x = x->saved;
  plan.backup_x = x->backup;
  plan.saved_y = y->saved;
  plan.new_byte = y->byte;
  plan.parked_x = x->parked;

  if (!drop_second_names(dir, report)) return false;
  if (!place_parked_rosters(dir, report)) return false;
  plan_moves(dir, plan);
  if (!check_moves(dir, report, plan)) return false;
  return make_moves(dir, report, inhandle, plan);
}

}  // namespace

void change_service(side flying_for, game_dir& dir, failure_log& report) {
  // One more than a short name needs, as the step always had it.
  char filename[file_name_size + 1];
  std::strcpy(filename, "service0.dat");
  game_file inhandle;  // the open service file
  file_status status = open_for_update(dir, filename, inhandle);
  bool switched = false;
  if (status == file_status::ok) {
    switched = switch_rosters(flying_for, dir, report, inhandle);
    // The game may open its rosters again.
    release_claims(dir);
    status = close_file(inhandle);
  }
  if (status != file_status::ok) note(report, filename, status);
  if (switched) return;
  report.rosters_kept = true;
  // The switch flushes the directory itself; without it, the gauge files'
  // new names and whatever was put back still go to the disk.
  status = sync_game_dir(dir);
  if (status != file_status::ok) note(report, "directory", status);
}

bool know_service_files(game_dir& dir) {
  bool known = know_name(dir, "service0.dat") && know_name(dir, "roster.dat");
  for (const service_facts& s : services)
    known =
        know_name(dir, s.saved) && know_name(dir, s.backup) && know_name(dir, s.parked) && known;
  return known;
}
