// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "switches/service.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game_folder.h"
#include "memory_disk.h"
#include "roster_model.h"
#include "standin.h"

namespace fs = std::filesystem;

namespace {

using files = std::map<std::string, std::string>;

struct kept_case {
  const char* what;
  std::function<void()> lay_out;
  const char* name;  // the file the report names first
  file_status why;
};

class ServiceTest : public MemoryGameTest {
 protected:
  // The directory's regular files but the service file.
  static files rosters() {
    files out = regular_files();
    out.erase("service0.dat");
    return out;
  }
  static void lay_out(int byte, const files& before) {
    for (const auto& n : entries()) remove_entry(n);
    put("service0.dat", standin_service_bytes(byte));
    for (const auto& [name, contents] : before) put(name, contents);
  }
  static int service_byte() { return static_cast<unsigned char>(get("service0.dat").at(6)); }

  void expect_kept(const kept_case& c);
  // A case is over: the folder is let go, and the disk's faults cleared.
  void end_case() {
    close_game_dir(dir_);
    memory_disk::reset();
  }
  failure_log run(const char* code) {
    close_game_dir(dir_);
    dir_ = game_dir{};
    know_service_files(dir_);
    EXPECT_EQ(read_game_dir(dir_), file_status::ok);
    failure_log report;
    change_service(service(code), dir_, report);
    return report;
  }
};

struct switch_case {
  const char* what;
  int byte_before;
  const char* code;
  files before;
  files after;
  int byte_after;
};

TEST_F(ServiceTest, SavesTheActiveRosterAndActivatesTheChosenOne) {
  const switch_case cases[] = {
      {"to another service",
       2,
       "BRT",
       {{"roster.dat", "D"}, {"roster.brt", "T"}},
       {{"roster.ger", "D"}, {"roster.dat", "T"}},
       1},
      {"the same service again: its backup stays",
       1,
       "BRT",
       {{"roster.dat", "D"}, {"brt.bak", "old"}},
       {{"roster.dat", "D"}, {"brt.bak", "old"}},
       1},
      {"the same service, with a saved roster of it",
       1,
       "BRT",
       {{"roster.dat", "D"}, {"roster.brt", "S"}, {"brt.bak", "old"}},
       {{"roster.dat", "D"}, {"brt.bak", "S"}},
       1},
      {"a service never flown", 1, "USA", {{"roster.dat", "D"}}, {{"roster.brt", "D"}}, 0},
      {"an earlier saved roster and backup",
       0,
       "BRT",
       {{"roster.dat", "D"}, {"roster.usa", "S"}, {"usa.bak", "old"}, {"roster.brt", "T"}},
       {{"usa.bak", "S"}, {"roster.usa", "D"}, {"roster.dat", "T"}},
       1},
      {"first run, same service", 2, "GER", {{"roster.dat", "D"}}, {{"roster.dat", "D"}}, 2},
      {"first run, other service", 2, "USA", {{"roster.dat", "D"}}, {{"roster.ger", "D"}}, 0},
      {"no active roster: the saved one stays",
       1,
       "USA",
       {{"roster.brt", "S"}, {"brt.bak", "B"}, {"roster.usa", "T"}},
       {{"roster.brt", "S"}, {"brt.bak", "B"}, {"roster.dat", "T"}},
       0},
      {"no active roster, same service: its saved one becomes active",
       1,
       "BRT",
       {{"roster.brt", "S"}, {"brt.bak", "B"}},
       {{"roster.dat", "S"}, {"brt.bak", "B"}},
       1},
      {"no active roster and none saved", 2, "GER", {{"ger.bak", "B"}}, {{"ger.bak", "B"}}, 2},
      {"the third service is left alone",
       2,
       "BRT",
       {{"roster.dat", "D"}, {"roster.usa", "U"}, {"usa.bak", "UB"}},
       {{"roster.ger", "D"}, {"roster.usa", "U"}, {"usa.bak", "UB"}},
       1},
      {"upper-case names: the backup stays when nothing replaces it",
       2,
       "BRT",
       {{"ROSTER.DAT", "D"}, {"ROSTER.BRT", "T"}, {"GER.BAK", "old"}},
       {{"roster.ger", "D"}, {"roster.dat", "T"}, {"GER.BAK", "old"}},
       1},
      {"an upper-case backup is replaced under its own spelling",
       2,
       "BRT",
       {{"roster.dat", "D"}, {"roster.ger", "S"}, {"GER.BAK", "old"}},
       {{"roster.ger", "D"}, {"GER.BAK", "S"}},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lay_out(c.byte_before, c.before);
    failure_log report = run(c.code);
    EXPECT_EQ(report.count, 0);
    EXPECT_FALSE(report.rosters_kept);
    EXPECT_EQ(rosters(), c.after);
    std::string expected = standin_service_bytes(c.byte_after);
    EXPECT_EQ(get("service0.dat"), expected) << "only the service byte changes";
  }
}

TEST_F(ServiceTest, ASevenByteServiceFileKeepsItsLength) {
  put("service0.dat", std::string("abcdef\x02", 7));
  put("roster.dat", "D");
  run("USA");
  EXPECT_EQ(get("service0.dat"), std::string("abcdef\x00", 7));
}

// Runs a case in which the rosters cannot be switched: the report names the
// file and the reason, and every file is as it was, the old backup included.
void ServiceTest::expect_kept(const kept_case& c) {
  SCOPED_TRACE(c.what);
  c.lay_out();
  files before = rosters();
  std::string service_before = get("service0.dat");
  auto names_before = entries();
  failure_log report = run("BRT");
  EXPECT_TRUE(report.rosters_kept);
  ASSERT_GE(report.count, 1);
  EXPECT_STREQ(report.entries[0].name, c.name);
  EXPECT_EQ(report.entries[0].why, c.why);
  if (c.why == file_status::unknown_value) {
    EXPECT_EQ(report.entries[0].value, 7);
  }
  EXPECT_EQ(rosters(), before);
  EXPECT_EQ(entries(), names_before);
  if (!service_before.empty()) {
    EXPECT_EQ(get("service0.dat"), service_before);
  }
}

// Recorded Luftwaffe with an older saved Luftwaffe roster, the Royal Air
// Force chosen, so that every kind of move is planned; then each call of the
// switch made to fail. Nothing moves, or what moved is put back; only an
// older backup that a delete-then-rename replace deleted is gone, and the
// report says so. Each also from a start with no backup, where the last
// move makes one.
TEST_F(ServiceTest, ASwitchThatCannotFinishIsPutBack) {
  const struct {
    const char* call;
    const char* name;
    file_status status;
    int times;
    const char* named;  // the file the report names
    bool deleted;       // the older backup was deleted before the failure
  } cases[] = {
      // Parking the older saved roster, the first move.
      {"rename", "roster.ger", file_status::not_permitted, -1, "roster.ger", false},
      {"claim", "roster.brt", file_status::in_use, -1, "roster.brt", false},
      // What the system will refuse, told before anything moves.
      {"claim", "ger.bak", file_status::not_permitted, -1, "ger.bak", false},
      {"claim", "roster.dat", file_status::not_permitted, -1, "roster.dat", false},
      {"check_dir", ".", file_status::read_only, -1, "directory", false},
      // Each later step: every roster and the older backup come back.
      {"rename", "roster.dat", file_status::io_error, -1, "roster.dat", false},
      {"flush_dir", ".", file_status::io_error, 1, "directory", false},
      {"write_at", "service0.dat", file_status::io_error, 1, "service0.dat", false},
      {"flush", "service0.dat", file_status::no_space, 1, "service0.dat", false},
      // The disk says it wrote the byte and did not: read back, it is the old one.
      {"lose_write", "service0.dat", file_status::io_error, 1, "service0.dat", false},
      {"read_at", "service0.dat", file_status::io_error, 1, "service0.dat", false},
      {"rename", "roster.brt", file_status::in_use, 1, "roster.brt", false},
      {"flush_dir", ".", file_status::no_space, 1, "directory", false},
      // The last move, the parked roster over the older backup.
      {"rename", "ger.new", file_status::in_use, 1, "ger.bak", false},
      {"replace_after_delete", "ger.new", file_status::io_error, 1, "ger.bak", true},
  };
  for (const auto& c : cases) {
    for (bool with_backup : {true, false}) {
      // Without a backup there is none to claim.
      if (!with_backup && std::strcmp(c.name, "ger.bak") == 0) continue;
      SCOPED_TRACE(std::string(c.call) + " " + c.name + (with_backup ? "" : ", no backup"));
      files start = {{"roster.dat", "D"}, {"roster.brt", "T"}, {"roster.ger", "S"}};
      if (with_backup) start["ger.bak"] = "B";
      lay_out(2, start);
      // The flushes of the directory: the first after the saves, the second
      // after the activation.
      int passes = std::strcmp(c.call, "flush_dir") == 0 && c.status == file_status::no_space;
      // The byte is read once before it is written, and once to read it back.
      if (std::strcmp(c.call, "read_at") == 0) passes = 1;
      memory_disk::fail(c.call, c.name, c.status, c.times, passes);
      failure_log report = run("BRT");
      EXPECT_TRUE(report.rosters_kept);
      EXPECT_FALSE(report.rosters_not_all_back);
      ASSERT_GE(report.count, 1);
      EXPECT_STREQ(report.entries[0].name, c.named);
      EXPECT_EQ(report.entries[0].why, c.status);
      bool lost = c.deleted && with_backup;
      EXPECT_STREQ(report.backup_gone, lost ? "ger.bak" : "");
      files expected = start;
      if (lost) expected.erase("ger.bak");
      EXPECT_EQ(rosters(), expected);
      EXPECT_EQ(service_byte(), 2);
      end_case();
    }
  }
}

// What the report says of a switch that cannot be made or undone: the folder
// for a refusal that is the folder's, whatever the plan moves and whenever
// it is met; an undo whose byte does not take is not all put back; a backup
// that is gone is said gone after a failed undo too; each name once.
TEST_F(ServiceTest, TheReportSaysWhereTheSwitchStopped) {
  const struct {
    const char* what;
    files start;
    std::vector<std::tuple<const char*, const char*, file_status, int, int>> fail;
    const char* named;
    file_status why;
    bool not_all_back;
    const char* gone;
  } cases[] = {
      {"a refusing folder, only a roster to activate",
       {{"roster.brt", "T"}},
       {{"check_dir", ".", file_status::read_only, -1, 0}},
       "directory",
       file_status::read_only,
       false,
       ""},
      {"a refusing folder, only a roster to save",
       {{"roster.dat", "D"}},
       {{"check_dir", ".", file_status::not_permitted, -1, 0}},
       "directory",
       file_status::not_permitted,
       false,
       ""},
      {"the folder refuses after the checks",
       {{"roster.dat", "D"}, {"roster.ger", "S"}, {"roster.brt", "T"}},
       {{"check_dir", ".", file_status::not_permitted, -1, 1},
        {"rename", "roster.ger", file_status::not_permitted, -1, 0}},
       "directory",
       file_status::not_permitted,
       false,
       ""},
      {"the undo's byte does not take",
       {{"roster.dat", "D"}, {"roster.brt", "T"}},
       {{"rename", "roster.brt", file_status::io_error, -1, 0},
        {"lose_write", "service0.dat", file_status::io_error, 1, 1}},
       "roster.brt",
       file_status::io_error,
       true,
       ""},
      {"the backup deleted, and the undo fails",
       {{"roster.dat", "D"}, {"roster.ger", "S"}, {"ger.bak", "B"}, {"roster.brt", "T"}},
       {{"replace_after_delete", "ger.new", file_status::io_error, -1, 0},
        {"rename", "roster.dat", file_status::io_error, -1, 1}},
       "ger.bak",
       file_status::io_error,
       true,
       "ger.bak"},
      {"the service file cannot be flushed, nor for the undo",
       {{"roster.dat", "D"}, {"roster.brt", "T"}},
       {{"flush", "service0.dat", file_status::no_space, -1, 0}},
       "service0.dat",
       file_status::no_space,
       true,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lay_out(2, c.start);
    for (const auto& [call, name, status, times, passes] : c.fail)
      memory_disk::fail(call, name, status, times, passes);
    failure_log report = run("BRT");
    EXPECT_TRUE(report.rosters_kept);
    EXPECT_EQ(report.rosters_not_all_back, c.not_all_back);
    EXPECT_GE(report.count, 1);
    EXPECT_STREQ(report.count > 0 ? report.entries[0].name : "", c.named);
    EXPECT_EQ(report.count > 0 ? report.entries[0].why : file_status::ok, c.why);
    for (int i = 1; i < report.count; ++i)
      EXPECT_FALSE(std::strcmp(report.entries[i].name, c.named) == 0 &&
                   report.entries[i].why == c.why)
          << c.named << " named twice";
    EXPECT_STREQ(report.backup_gone, c.gone);
    if (!c.not_all_back) {
      EXPECT_EQ(rosters(), c.start);
    }
    end_case();
  }
}

// Once the parked roster has replaced the older backup, the switch stands:
// a flush of the directory that then fails is told beside it.
TEST_F(ServiceTest, AFlushAfterTheLastMoveThatFailsIsToldAndTheSwitchStands) {
  lay_out(2, {{"roster.dat", "D"}, {"roster.brt", "T"}, {"roster.ger", "S"}, {"ger.bak", "B"}});
  memory_disk::fail("flush_dir", ".", file_status::io_error, 1, 2);
  failure_log report = run("BRT");
  EXPECT_FALSE(report.rosters_kept);
  ASSERT_EQ(report.count, 1);
  EXPECT_STREQ(report.entries[0].name, "directory");
  EXPECT_EQ(report.entries[0].why, file_status::io_error);
  EXPECT_STREQ(report.backup_gone, "");
  EXPECT_EQ(rosters(), (files{{"roster.dat", "T"}, {"roster.ger", "D"}, {"ger.bak", "S"}}));
  EXPECT_EQ(service_byte(), 1);
}

// A parked roster that a run left goes where that run would have put it,
// before anything else moves: back to its saved name while that is free,
// over its backup once the active roster took the saved name.
TEST_F(ServiceTest, AParkedRosterLeftBehindGoesWhereItsRunWouldHavePutIt) {
  const struct {
    const char* what;
    int byte;
    files before;
    const char* choice;
    files after;
  } cases[] = {
      {"parked, the active roster not yet saved",
       2,
       {{"roster.dat", "D"}, {"ger.new", "S"}, {"ger.bak", "B"}, {"roster.brt", "T"}},
       "BRT",
       {{"roster.dat", "T"}, {"roster.ger", "D"}, {"ger.bak", "S"}}},
      {"parked, the active roster saved",
       2,
       {{"roster.ger", "D"}, {"ger.new", "S"}, {"ger.bak", "B"}, {"roster.brt", "T"}},
       "BRT",
       {{"roster.dat", "T"}, {"roster.ger", "D"}, {"ger.bak", "S"}}},
      {"the switch done but for the backup, the new service chosen again",
       1,
       {{"roster.dat", "T"}, {"roster.ger", "D"}, {"ger.new", "S"}, {"ger.bak", "B"}},
       "BRT",
       {{"roster.dat", "T"}, {"roster.ger", "D"}, {"ger.bak", "S"}}},
      {"no backup to replace",
       1,
       {{"roster.dat", "T"}, {"roster.ger", "D"}, {"ger.new", "S"}},
       "GER",
       {{"roster.dat", "D"}, {"roster.brt", "T"}, {"ger.bak", "S"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lay_out(c.byte, c.before);
    failure_log report = run(c.choice);
    EXPECT_EQ(report.count, 0);
    EXPECT_EQ(rosters(), c.after);
    end_case();
  }
  // One that cannot go stops the switch, with nothing else moved.
  const files start = {{"roster.dat", "D"}, {"roster.ger", "X"}, {"ger.new", "S"}};
  lay_out(2, start);
  memory_disk::fail("rename", "ger.new", file_status::io_error);
  failure_log report = run("BRT");
  EXPECT_TRUE(report.rosters_kept);
  ASSERT_EQ(report.count, 1);
  EXPECT_STREQ(report.entries[0].name, "ger.new");
  EXPECT_EQ(rosters(), start);
}

// The undo fails too: every roster is still under its own service's name,
// and the byte still names the service of "roster.dat" (there is none).
TEST_F(ServiceTest, AFailedUndoStopsWhereTheNextRunCanGoOn) {
  lay_out(2, {{"roster.dat", "D"}, {"roster.brt", "T"}});
  memory_disk::fail("rename", "roster.brt", file_status::io_error);
  memory_disk::fail("rename", "roster.ger", file_status::io_error);
  failure_log report = run("BRT");
  EXPECT_TRUE(report.rosters_not_all_back);
  EXPECT_EQ(rosters(), (files{{"roster.brt", "T"}, {"roster.ger", "D"}}));
  EXPECT_EQ(service_byte(), 2);
}

// A roster left under two names by a cut-short link-and-unlink rename keeps
// the active name; when the second name cannot go, nothing moves.
// Once gone, the second name no longer counts as a saved roster of its own.
TEST_F(ServiceTest, ARosterUnderTwoNamesKeepsOne) {
  const struct {
    int byte;
    const char* second;
    const char* choice;
    bool removable;
    files after;
  } cases[] = {
      {2, "roster.ger", "GER", true, {{"roster.dat", "D"}, {"roster.brt", "T"}}},
      {2,
       "roster.ger",
       "GER",
       false,
       {{"roster.dat", "D"}, {"roster.ger", "D"}, {"roster.brt", "T"}}},
      {0, "roster.usa", "GER", true, {{"roster.dat", "T"}, {"roster.usa", "D"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.second) + (c.removable ? "" : ", which cannot go"));
    lay_out(c.byte, {{c.byte == 2 ? "roster.brt" : "roster.ger", "T"}});
    put("roster.dat", "D");
    memory_disk::entries()[c.second] = memory_disk::entries()["roster.dat"];
    if (!c.removable) memory_disk::fail("remove", c.second, file_status::io_error);
    failure_log report = run(c.choice);
    if (c.removable) {
      EXPECT_EQ(report.count, 0);
    } else {
      ASSERT_EQ(report.count, 1);
      EXPECT_STREQ(report.entries[0].name, c.second);
    }
    EXPECT_EQ(rosters(), c.after);
    end_case();
  }
}

// The older backup is said to be gone only when it is: not when the
// replace failed and the look at the backup after it failed too, and not
// when an undo that failed left the newer roster parked beside it, which the
// next run puts back.
TEST_F(ServiceTest, TheEarlierBackupIsSaidGoneOnlyWhenItIs) {
  const files start = {
      {"roster.dat", "D"}, {"roster.ger", "S"}, {"ger.bak", "B"}, {"roster.brt", "T"}};
  lay_out(2, start);
  memory_disk::fail("rename", "ger.new", file_status::io_error);
  // The plan, the claim and the replace itself look at it first.
  memory_disk::fail("kind", "ger.bak", file_status::io_error, -1, 3);
  failure_log report = run("BRT");
  EXPECT_STREQ(report.backup_gone, "");
  end_case();

  lay_out(2, start);
  memory_disk::fail("rename", "roster.brt", file_status::io_error);
  memory_disk::fail("rename", "ger.new", file_status::io_error);
  report = run("BRT");
  EXPECT_TRUE(report.rosters_not_all_back);
  EXPECT_STREQ(report.backup_gone, "");
  EXPECT_EQ(rosters(),
            (files{{"roster.dat", "D"}, {"ger.new", "S"}, {"ger.bak", "B"}, {"roster.brt", "T"}}));
  EXPECT_EQ(service_byte(), 2);
  // The next run, on the files as they were left.
  const files left = rosters();
  end_case();
  lay_out(2, left);
  report = run("GER");
  EXPECT_EQ(report.count, 0);
  EXPECT_EQ(rosters(), (files{{"roster.dat", "D"}, {"ger.bak", "S"}, {"roster.brt", "T"}}));
}

// A saved roster left also under its backup name: the saved name keeps it,
// so that choosing its service makes it the active roster.
TEST_F(ServiceTest, ASavedRosterUnderItsBackupNameTooKeepsTheSavedName) {
  const struct {
    int byte;
    const char* choice;
    const char* saved;
    const char* backup;
    files others;
    files after;
  } cases[] = {
      {1,
       "GER",
       "roster.ger",
       "ger.bak",
       {{"roster.dat", "D"}},
       {{"roster.brt", "D"}, {"roster.dat", "S"}}},
      {2,
       "BRT",
       "roster.ger",
       "ger.bak",
       {{"roster.dat", "D"}, {"roster.brt", "T"}},
       {{"ger.bak", "S"}, {"roster.ger", "D"}, {"roster.dat", "T"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.saved) + " and " + c.backup + ", " + c.choice + " chosen");
    lay_out(c.byte, c.others);
    put(c.saved, "S");
    memory_disk::entries()[c.backup] = memory_disk::entries()[c.saved];
    failure_log report = run(c.choice);
    EXPECT_EQ(report.count, 0);
    EXPECT_EQ(rosters(), c.after);
    end_case();
  }
}

// Every roster that cannot move is named, not only the first found.
TEST_F(ServiceTest, EachRosterThatCannotMoveIsNamed) {
  lay_out(2, {{"roster.dat", "D"}, {"roster.ger", "S"}, {"ger.bak", "B"}, {"roster.brt", "T"}});
  memory_disk::fail("claim", "roster.dat", file_status::in_use);
  memory_disk::fail("claim", "ger.bak", file_status::not_permitted);
  memory_disk::fail("claim", "roster.brt", file_status::in_use);
  failure_log report = run("BRT");
  ASSERT_EQ(report.count, 3);
  EXPECT_STREQ(report.entries[0].name, "roster.dat");
  EXPECT_STREQ(report.entries[1].name, "ger.bak");
  EXPECT_EQ(report.entries[1].why, file_status::not_permitted);
  EXPECT_STREQ(report.entries[2].name, "roster.brt");
  EXPECT_EQ(
      rosters(),
      (files{{"roster.dat", "D"}, {"roster.ger", "S"}, {"ger.bak", "B"}, {"roster.brt", "T"}}));
}

TEST_F(ServiceTest, WhenTheRostersCannotBeSwitchedNothingIsLost) {
  const files start = {{"roster.dat", "D"}, {"roster.brt", "T"}, {"roster.ger", "S"}};
  const kept_case cases[] = {
      {"no service file", [&] { lay_out(2, start), remove_entry("service0.dat"); }, "service0.dat",
       file_status::not_found},
      {"a folder for a service file",
       [&] { lay_out(2, start), remove_entry("service0.dat"), make_folder("service0.dat"); },
       "service0.dat", file_status::not_a_file},
      {"a service file too short", [&] { lay_out(2, start), put("service0.dat", "SERVIC"); },
       "service0.dat", file_status::too_short},
      {"an unknown service byte", [&] { lay_out(7, start); }, "service0.dat",
       file_status::unknown_value},
      {"a folder for the backup", [&] { lay_out(2, start), make_folder("ger.bak"); }, "ger.bak",
       file_status::not_a_file},
      {"a folder for the chosen service's saved roster",
       [&] {
         lay_out(2, {{"roster.dat", "D"}, {"roster.ger", "S"}, {"ger.bak", "B"}}),
             make_folder("roster.brt");
       },
       "roster.brt", file_status::not_a_file},
  };
  for (const auto& c : cases) expect_kept(c);
}

TEST_F(ServiceTest, TwoSpellingsOfARosterNameStopTheSwitch) {
  if (!names_differ_by_case()) GTEST_SKIP() << "this file system holds one spelling of a name";
  const kept_case cases[] = {
      {"two spellings of the backup",
       [&] {
         lay_out(2,
                 {{"roster.dat", "D"}, {"roster.ger", "S"}, {"ger.bak", "B"}, {"GER.BAK", "B2"}});
       },
       "ger.bak", file_status::ambiguous},
      {"a second spelling of the active roster",
       [&] {
         lay_out(2, {{"roster.dat", "D"}, {"ROSTER.DAT", "D2"}, {"roster.brt", "T"}});
       },
       "roster.dat", file_status::ambiguous},
      {"an ambiguous active roster",
       [&] {
         lay_out(2, {{"ROSTER.DAT", "D"}, {"Roster.Dat", "D2"}, {"roster.brt", "T"}});
       },
       "roster.dat", file_status::ambiguous},
      {"an ambiguous saved roster of the chosen service",
       [&] {
         lay_out(2, {{"roster.dat", "D"}, {"ROSTER.BRT", "T"}, {"Roster.Brt", "T2"}});
       },
       "roster.brt", file_status::ambiguous},
  };
  for (const auto& c : cases) expect_kept(c);
}

// Rosters carry their service's code, so that a test can tell whose they are.
std::string owner(const std::string& contents) {
  return contents.substr(0, 3);
}

TEST_F(ServiceTest, RandomRunsFollowTheEffectTablesAndKeepByteAndRosterInStep) {
  std::mt19937 random(20261222);
  int roster_number = 0;
  for (int sequence = 0; sequence < 150; ++sequence) {
    SCOPED_TRACE("sequence " + std::to_string(sequence));
    int byte = static_cast<int>(random() % 3);
    files start;
    auto new_roster = [&](int s) {
      return std::string(code_of(s)) + std::to_string(++roster_number);
    };
    if (random() % 5) start["roster.dat"] = new_roster(byte);
    for (int s = 0; s < 3; ++s) {
      if (random() % 2) start[saved_of(s)] = new_roster(s);
      if (random() % 3 == 0) start[backup_of(s)] = new_roster(s);
    }
    lay_out(byte, start);
    // Some sequences have a folder where a roster file would go: then only
    // the promises hold, not the tables.
    bool obstacle = random() % 4 == 0;
    if (obstacle) {
      const char* name = random() % 2 ? backup_of(static_cast<int>(random() % 3))
                                      : saved_of(static_cast<int>(random() % 3));
      remove_entry(name);
      make_folder(name);
    }

    for (int r = 0; r < 8; ++r) {
      int y = static_cast<int>(random() % 3);
      files before = rosters();
      int x = service_byte();
      failure_log report = run(code_of(y));
      files after = rosters();
      int byte_after = service_byte();
      SCOPED_TRACE(std::string("run ") + std::to_string(r) + ": " + code_of(x) + " to " +
                   code_of(y));

      if (!obstacle) {
        EXPECT_EQ(after, model_run(before, x, y));
        EXPECT_EQ(byte_after, y);
        EXPECT_EQ(report.count, 0);
      }
      if (after.count("roster.dat")) {
        EXPECT_EQ(owner(after["roster.dat"]), code_of(byte_after));
      }
      std::multiset<std::string> kept;
      for (const auto& [n, v] : after) kept.insert(v);
      // Only a backup that a newer saved roster replaced may go.
      bool replaced = before.count("roster.dat") && before.count(saved_of(x));
      for (const auto& [n, v] : before)
        if (n != backup_of(x) || !replaced) {
          EXPECT_EQ(kept.count(v), 1u) << n << " was lost";
        }
    }
  }
}

}  // namespace
