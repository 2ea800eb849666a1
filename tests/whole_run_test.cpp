// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// Whole runs of the built program in stand-in game directories.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "aircraft/ac_data.h"
#include "program.h"
#include "standin.h"

namespace fs = std::filesystem;

namespace {

// The call that fail_ops makes fail for a rename that must not replace: the
// system's own, or the hard link of the fallback where it is left out.
#ifdef KORVANE_GENERIC_POSIX
#define NOREPLACE_RENAME "link"
#else
#define NOREPLACE_RENAME "rename"
#endif
// The call that fail_ops makes fail for a part of the listing: a chunk of
// entries where the program reads them itself (Linux), one entry where it
// reads them through readdir, as other systems do.
#ifdef KORVANE_GENERIC_POSIX
#define LISTING_PART "readdir"
#else
#define LISTING_PART "getdents"
#endif

using dir_contents = std::map<std::string, std::string>;

// A few slots of two load files, enough to tell the alliances apart.
struct service_case {
  const char* key;
  std::vector<int> me_109g_slots;  // slots 1 and 2
  int b25_d_slot3;
  std::vector<std::string> names;  // names that must exist afterwards
  std::vector<std::string> gone;   // and names that must not
  int service_byte;
  std::string active_roster;
};

// The ammunition word of slot `slot` (from 1): little-endian at 10, 30, 50, ...
int slot(const std::string& bytes, int slot) {
  size_t at = static_cast<size_t>(10 + 20 * (slot - 1));
  if (bytes.size() < at + 2) return -1;
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

TEST(WholeRun, EachServiceEndToEnd) {
  const service_case cases[] = {
      {"1\n",
       {300, 200},
       166,
       {"gaoil.bmp", "gaflap.bmp", "gatlg.bmp", "gaugemap.dat", "roster.dat", "roster.usa",
        "roster.brt"},
       {"gaoil.bm", "roster.ger", "ger.bak"},
       2,
       standin_roster("ger")},
      {"2\n",
       {100, 66},
       500,
       {"gaoil.bm", "gaflap.bm", "gatlg.bm", "gaugemap.da", "roster.dat", "roster.ger",
        "roster.usa"},
       {"gaoil.bmp", "roster.brt"},
       1,
       standin_roster("brt")},
      {"x3\n",
       {100, 66},
       500,
       {"gaoil.bm", "gaugemap.da", "roster.dat", "roster.ger", "roster.brt"},
       {"gaugemap.dat", "roster.usa"},
       0,
       standin_roster("usa")},
  };
  // The game's names in lower case, in upper case, and both: the load files
  // in lower case, the rest in upper.
  for (const char* spelling : {"lower", "upper", "mixed"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.key) + " " + spelling);
      temp_dir root;
      std::string game = root / "game";
      make_standin(game, {.upper_case = std::string(spelling) != "lower"});
      if (std::string(spelling) == "mixed")
        for (const auto& [name, contents] : snapshot(game))
          if (name.ends_with(".GL")) fs::rename(game + "/" + name, game + "/" + lower_case(name));
      size_t files_before = snapshot(game).size();
      run_result run = run_program(KORVANE_BINARY, game, c.key);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.output.find("\x1b[22;1H"), std::string::npos) << "no report";

      dir_contents after = snapshot(game);
      auto file = [&](const std::string& lower) -> std::string {
        for (const auto& [name, contents] : after)
          if (strcasecmp(name.c_str(), lower.c_str()) == 0) return contents;
        return "(missing " + lower + ")";
      };
      EXPECT_EQ((std::vector<int>{slot(file("me_109g.gl"), 1), slot(file("me_109g.gl"), 2)}),
                c.me_109g_slots);
      EXPECT_EQ(slot(file("b25_d.gl"), 3), c.b25_d_slot3);
      EXPECT_EQ(file("b25_d.gl").size(), 128u);
      for (const auto& n : c.names) EXPECT_NE(file(n).rfind("(missing", 0), 0u) << n;
      for (const auto& n : c.gone) EXPECT_EQ(file(n).rfind("(missing", 0), 0u) << n;
      EXPECT_EQ(file("roster.dat"), c.active_roster);
      EXPECT_EQ(file("service0.dat"), standin_service_bytes(c.service_byte));
      EXPECT_EQ(after.size(), files_before) << "no file made, none lost";
    }
  }
}

// What a run asks of the system: one listing of the directory, each
// ammunition word in one write, and the flushes that keep a crash from
// losing a roster, in their order.
TEST(WholeRun, ListsOnceWritesWholeWordsAndFlushesInOrder) {
  SKIP_WITHOUT_PRELOAD();
  temp_dir root;
  std::string game = root / "game";
  make_standin(game, {.other_files = 50});
  run_result run;
  std::vector<std::string> ops = recorded_run(game, "2\n", &run);
  EXPECT_EQ(run.status, 0);
  int listings = 0, slot_writes = 0;
  std::vector<std::string> roster_steps;
  for (const std::string& op : ops) {
    listings += op == "list";
    if (op.rfind("write ", 0) == 0 && op.find(".gl ") != std::string::npos) {
      ++slot_writes;
      std::istringstream words(op.substr(op.find(".gl ") + 4));
      long offset;
      words >> offset;
      int bytes = 0;
      for (int b; words >> b;) ++bytes;
      EXPECT_EQ(bytes, 2) << op;
      EXPECT_EQ((offset - 10) % 20, 0) << op;
    } else if (op != "list") {
      roster_steps.push_back(op);
    }
  }
  // A rename that must not replace, whichever way the system makes it.
  for (size_t i = 0; i < roster_steps.size(); ++i) {
    std::istringstream words(roster_steps[i]);
    std::string kind, from, to, how;
    words >> kind >> from >> to >> how;
    if (kind == "rename" && how == "noreplace") roster_steps[i] = "move " + from + " " + to;
    if (kind == "link" && i + 1 < roster_steps.size() && roster_steps[i + 1] == "unlink " + from) {
      roster_steps[i] = "move " + from + " " + to;
      roster_steps.erase(roster_steps.begin() + static_cast<long>(i) + 1);
    }
  }
  EXPECT_EQ(listings, 1);
  int slots = 0;
  for (const ac_data& r : ac_records) slots += r.total_num_of_guns;
  EXPECT_EQ(slot_writes, slots);
  // The stand-in's gauge files are parked already: a run for the RAF leaves them.
  const std::vector<std::string> expected = {
      "move roster.dat roster.ger", "sync .", "write service0.dat 6 1", "sync service0.dat",
      "move roster.brt roster.dat", "sync .",
  };
  EXPECT_EQ(roster_steps, expected);
}

// A switch refused before anything moved, or undone after a failure, still
// takes the run's last renames (the gauge files', the undo's) to the disk.
TEST(WholeRun, ARefusedOrUndoneSwitchStillFlushesTheDirectoryLast) {
  SKIP_WITHOUT_PRELOAD();
  const struct {
    const char* what;
    int service_byte;
    const char* fail;
  } cases[] = {{"refused: an unknown service byte", 7, ""},
               {"undone: the byte cannot be written", 2, "write service0.dat EIO"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir root;
    std::string game = root / "game";
    make_standin(game, {.service_byte = c.service_byte});
    run_result run;
    std::vector<std::string> ops = recorded_run(game, "1\n", &run, c.fail);
    EXPECT_EQ(run.status, 1);
    size_t last_move = 0, last_sync = 0;
    for (size_t i = 0; i < ops.size(); ++i) {
      if (ops[i].rfind("rename ", 0) == 0 || ops[i].rfind("link ", 0) == 0 ||
          ops[i].rfind("unlink ", 0) == 0)
        last_move = i + 1;
      if (ops[i] == "sync .") last_sync = i + 1;
    }
    EXPECT_GT(last_move, 0u) << "the gauge files were to move";
    EXPECT_GT(last_sync, last_move);
  }
}

TEST(WholeRun, TheSameChoiceTwiceChangesNothingMore) {
  temp_dir root;
  std::string game = root / "game";
  make_standin(game, {.other_files = 20});
  ASSERT_EQ(run_program(KORVANE_BINARY, game, "2\n").status, 0);
  dir_contents once = snapshot(game);
  ASSERT_EQ(run_program(KORVANE_BINARY, game, "2\n").status, 0);
  EXPECT_EQ(snapshot(game), once);
}

TEST(WholeRun, AReadOnlyGameDirectoryIsLeftAsItWasAndReported) {
  temp_dir root;
  std::string game = root / "game", left = root / "left";
  make_standin(game, {});
  bool skipped;
  run_result run =
      run_read_only(std::string("'") + KORVANE_BINARY + "'", game, "3\\n", left, skipped);
  if (skipped) GTEST_SKIP() << "no read-only mount here: it needs root and mount namespaces";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(snapshot(left), snapshot(game));
  EXPECT_NE(run.output.find(not_updated(static_cast<int>(std::size(ac_records)))),
            std::string::npos);
  EXPECT_NE(run.output.find("(read-only)"), std::string::npos);
  EXPECT_NE(run.output.find("Rosters not switched"), std::string::npos);
}

// A refused right reads "not permitted"; "read-only" is for a file that is
// itself read-only. Root passes over both, so as root the run is made as
// another user.
TEST(WholeRun, AReadOnlyFileIsToldApartFromARefusedRight) {
  shared_temp_dir root;
  std::string game = root / "game";
  make_standin(game, {.service_byte = 1});
  // A copy the other user can reach, wherever the build is.
  std::string program = root / "korvane";
  fs::copy_file(KORVANE_BINARY, program);
  std::vector<std::string> command = {program};
  if (geteuid() == 0) {
    command = as_nobody({program});
    for (const auto& e : fs::directory_iterator(game))
      ASSERT_EQ(chown(e.path().c_str(), 65534, 65534), 0);
  }
  fs::permissions(game / fs::path("me_109g.gl"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Another user's file that its group may write but the player may not
  // (0464): a refused right, not a read-only file.
  std::string others = standin_load_files().back();
  if (geteuid() == 0) {
    ASSERT_EQ(chown((root / "game/" + others).c_str(), 0, 0), 0);
    fs::permissions(game / fs::path(others), fs::perms::owner_read | fs::perms::group_read |
                                                 fs::perms::group_write | fs::perms::others_read);
  }
  // The folder is not the player's to change: no file in it can be renamed.
  fs::permissions(game, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  dir_contents before = snapshot(game);
  started_program p = start_program(command, game);
  run_result run = finish_program(p, "1\n");
  fs::permissions(game, fs::perms::owner_all);
  EXPECT_EQ(run.status, 1);
  std::string others_upper = others;
  for (char& ch : others_upper) ch = static_cast<char>(std::toupper(ch));
  EXPECT_EQ(report_of(run.output),
            not_updated(geteuid() == 0 ? 2 : 1) + "ME_109G.GL (read-only)" +
                (geteuid() == 0 ? "; " + others_upper + " (not permitted)" : "") +
                ". Gauge files not "
                "renamed: gaoil.bm, gaflap.bm, gatlg.bm, gaugemap.da (not permitted). Rosters not "
                "switched: directory (not permitted).");
  dir_contents after = snapshot(game);
  EXPECT_EQ(after["me_109g.gl"], before["me_109g.gl"]);
  for (const char* n : {"roster.dat", "roster.ger", "roster.usa", "service0.dat"})
    EXPECT_EQ(after[n], before[n]) << n;
}

// A folder the player may enter and write but not read: nothing can be
// planned, and the reason is the reading, not the lock.
TEST(WholeRun, AFolderThePlayerMayNotReadIsSaidSo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user";
  shared_temp_dir root;
  std::string game = root / "game";
  make_standin(game, {});
  std::string program = root / "korvane";
  fs::copy_file(KORVANE_BINARY, program);
  give_to_nobody(game);
  dir_contents before = snapshot(game);
  fs::permissions(game, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_exec |
                            fs::perms::others_exec);
  started_program p = start_program(as_nobody({program}), game);
  run_result run = finish_program(p, "2\n");
  fs::permissions(game, fs::perms::owner_all);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(report_of(run.output),
            "The game's directory could not be read (not permitted). Nothing was changed.");
  EXPECT_EQ(snapshot(game), before);
}

std::vector<std::string> failing(const std::string& rules) {
  return {"LD_PRELOAD=" FAIL_OPS, "KORVANE_FAIL=" + rules, "ASAN_OPTIONS=verify_asan_link_order=0"};
}

struct roster_failure {
  const char* what;
  const char* fail;    // the operations that fail (KORVANE_FAIL)
  const char* extra;   // a second spelling laid beside the stand-in's files, or ""
  std::string report;  // what the run says
};

// Recorded Luftwaffe with an older saved Luftwaffe roster and a backup;
// the Royal Air Force is chosen, so every kind of move is planned.
TEST(WholeRun, ARosterSwitchThatCannotFinishLeavesTheRostersAsTheyWere) {
  SKIP_WITHOUT_PRELOAD();
  const roster_failure cases[] = {
      {"two spellings of the backup", "", "GER.BAK",
       "Rosters not switched: ger.bak (ambiguous name)."},
      {"a second spelling of the active roster", "", "ROSTER.DAT",
       "Rosters not switched: roster.dat (ambiguous name)."},
      // Refused by each rename the program may take for it.
      {"the saved roster cannot be parked",
       NOREPLACE_RENAME " roster.ger EPERM;replace roster.ger EPERM", "",
       "Rosters not switched: roster.ger (not permitted)."},
      {"the active roster cannot be saved", NOREPLACE_RENAME " roster.dat EIO", "",
       "Rosters not switched: roster.dat (I/O error)."},
      {"the directory cannot be flushed", "sync . EIO 1", "",
       "Rosters not switched: directory (I/O error)."},
      {"the service byte cannot be written", "write service0.dat EIO", "",
       "Rosters not switched: service0.dat (I/O error)."},
      {"the service byte cannot be flushed", "sync service0.dat ENOSPC 1", "",
       "Rosters not switched: service0.dat (disk full)."},
      {"the service byte does not take", "lose service0.dat EIO 1", "",
       "Rosters not switched: service0.dat (I/O error)."},
      {"the chosen roster cannot be made active", NOREPLACE_RENAME " roster.brt EBUSY", "",
       "Rosters not switched: roster.brt (in use)."},
      {"the directory cannot be flushed after the activation", "sync . EIO 1 1", "",
       "Rosters not switched: directory (I/O error)."},
      {"the older backup cannot be replaced", "replace ger.new EBUSY", "",
       "Rosters not switched: ger.bak (in use)."},
      // Only the old name is left, never both.
      {"the fallback's unlink fails", "rename * EINVAL;unlink roster.dat EIO 1", "",
       "Rosters not switched: roster.dat (I/O error)."},
  };
  // Each also from a start with no backup, where the last move makes one.
  for (const auto& c : cases) {
    for (bool with_backup : {true, false}) {
      if (!with_backup && *c.extra) continue;
      SCOPED_TRACE(std::string(c.what) + (with_backup ? "" : ", no backup"));
      temp_dir root;
      std::string game = root / "game";
      make_standin(game, {});
      write_file(game + "/roster.ger", "older Luftwaffe roster");
      if (with_backup) write_file(game + "/ger.bak", "oldest Luftwaffe roster");
      if (*c.extra) write_file(game + "/" + c.extra, "second spelling");
      if (*c.extra && snapshot(game).count(c.extra) == 0)
        GTEST_SKIP() << "names that differ only in case are one here, as for \"" << c.what << '"';
      dir_contents before = roster_files_in(game);
      run_result run = run_program(KORVANE_BINARY, game, "2\n",
                                   {"LD_PRELOAD=" FAIL_OPS, std::string("KORVANE_FAIL=") + c.fail,
                                    "ASAN_OPTIONS=verify_asan_link_order=0"});
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(report_of(run.output), c.report);
      EXPECT_EQ(roster_files_in(game), before);
    }
  }
}

// A roster left under two names by a cut-short link-and-unlink rename,
// whose second name cannot be removed: nothing moves, and the report says why.
TEST(WholeRun, ASecondNameThatCannotGoStopsTheSwitch) {
  SKIP_WITHOUT_PRELOAD();
  temp_dir root;
  std::string game = root / "game";
  make_standin(game, {});
  fs::create_hard_link(game + "/roster.dat", game + "/roster.ger");
  dir_contents before = snapshot(game);
  run_result run = run_program(KORVANE_BINARY, game, "2\n", failing("unlink roster.ger EIO"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(report_of(run.output), "Rosters not switched: roster.ger (I/O error).");
  dir_contents after = snapshot(game);
  for (const char* n : {"roster.dat", "roster.ger", "roster.brt", "service0.dat"})
    EXPECT_EQ(after[n], before[n]) << n;
}

// A switch whose undo fails too: the report says that not all was put back,
// every roster is still kept, under its own service's name or as the active
// one, and the next run goes on from there. Two ways: a rename by link and
// unlink that can neither unlink the old name nor, to undo it, the new one
// (the active roster left under two names); and undo renames that fail
// (no roster left active, and the byte still names the service of
// "roster.dat", there being none).
TEST(WholeRun, AnUndoThatFailsLeavesAStateTheNextRunHandles) {
  SKIP_WITHOUT_PRELOAD();
  using files = std::vector<std::pair<std::string, std::string>>;  // "(none)": no such file
  const struct {
    const char* what;
    std::string fail;
    std::string report;
    files left;
    const char* next_keys;
    files next;
  } cases[] = {
      {"a link that cannot be undone",
       "rename roster.dat EINVAL;unlink * EROFS;sync . EROFS",
       "Rosters not switched, not all put back: roster.dat, directory (read-only).",
       {{"roster.ger", standin_roster("ger")},
        {"roster.dat", standin_roster("ger")},
        {"service0.dat", standin_service_bytes(2)}},
       "2\n",
       {{"roster.dat", standin_roster("brt")},
        {"roster.ger", standin_roster("ger")},
        {"roster.brt", "(none)"},
        {"service0.dat", standin_service_bytes(1)}}},
      {"renames that fail in the undo",
       NOREPLACE_RENAME " roster.brt EIO;" NOREPLACE_RENAME " roster.ger EIO",
       "Rosters not switched, not all put back: roster.brt, roster.ger (I/O error).",
       {{"roster.dat", "(none)"},
        {"roster.ger", standin_roster("ger")},
        {"service0.dat", standin_service_bytes(2)}},
       "1\n",
       {{"roster.dat", standin_roster("ger")},
        {"roster.brt", standin_roster("brt")},
        {"roster.usa", standin_roster("usa")}}},
  };
  auto expect_files = [](const std::string& game, const files& want) {
    dir_contents after = snapshot(game);
    for (const auto& [name, contents] : want)
      EXPECT_EQ(after.count(name) ? after[name] : "(none)", contents) << name;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir root;
    std::string game = root / "game";
    make_standin(game, {});
    run_result run = run_program(KORVANE_BINARY, game, "2\n", failing(c.fail));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(report_of(run.output), c.report);
    expect_files(game, c.left);
    ASSERT_EQ(run_program(KORVANE_BINARY, game, c.next_keys).status, 0);
    expect_files(game, c.next);
  }
}

// A listing that fails after some of its chunks of entries, as when the
// system cannot read the directory's second or a later one: nothing is
// touched. A chunk holds about a thousand entries.
TEST(WholeRun, AListingThatFailsPartWayChangesNothing) {
  SKIP_WITHOUT_PRELOAD();
  const struct {
    int files, chunks_read;
  } cases[] = {{2500, 0}, {2500, 1}, {2500, 2}, {20000, 0}, {20000, 1}, {20000, 15}};
  temp_dir root;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.files) + " files, " + std::to_string(c.chunks_read) + " read");
    std::string game = root / ("game" + std::to_string(c.files));
    if (!fs::exists(game)) make_standin(game, {.other_files = c.files});
    dir_contents before = snapshot(game);
    run_result run = run_program(KORVANE_BINARY, game, "1\n",
                                 failing(LISTING_PART " . EIO 1 " + std::to_string(c.chunks_read)));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(report_of(run.output),
              "The game's directory could not be read (I/O error). Nothing was changed.");
    EXPECT_EQ(snapshot(game), before);
  }
}

// What a run says is what happened: each fault below, made to happen, and
// the words the report gives it.
TEST(WholeRun, TheReportGivesTheTrueReason) {
  SKIP_WITHOUT_PRELOAD();
  const std::string not_taken = "The game's directory could not be taken for this run alone ";
  const struct {
    const char* fail;
    int status;
    std::string report;
  } cases[] = {
      {"write b25_d.gl EIO 1 1", 1, not_updated(1) + "B25_D.GL (I/O error, partly updated)."},
      {"write b25_d.gl EIO 1", 1, not_updated(1) + "B25_D.GL (I/O error)."},
      {"write b25_d.gl EDQUOT 1", 1, not_updated(1) + "B25_D.GL (disk full)."},
      // A disk that says it made a write and did not (a FUSE FAT driver that
      // puts it at the wrong offset): each slot is read back.
      {"lose b25_d.gl EIO -1 1", 1, not_updated(1) + "B25_D.GL (I/O error, partly updated)."},
      {"lose service0.dat EIO", 1, "Rosters not switched: service0.dat (I/O error)."},
      {"stat me_109g.gl EIO", 1, not_updated(1) + "ME_109G.GL (I/O error)."},
      {"stat service0.dat EIO", 1, "Rosters not switched: service0.dat (I/O error)."},
      // A delayed write error shows only when the file is closed.
      {"close b26.gl EIO", 1, not_updated(1) + "B26.GL (I/O error)."},
      {"close service0.dat EIO", 1, "Rosters: service0.dat (I/O error)."},
      // A file system that cannot flush a directory has nothing to flush.
      {"sync . EINVAL", 0, ""},
      // One without locks cannot keep two runs apart, and goes on; a lock
      // that fails otherwise stops the run before it touches anything.
      {"flock . ENOLCK", 0, ""},
      {"flock . EOPNOTSUPP", 0, ""},
      {"flock . EINTR 3", 0, ""},
      {"flock . EIO", 1, not_taken + "(I/O error). Nothing was changed."},
      {"flock . ENOMEM", 1, not_taken + "(could not be changed). Nothing was changed."},
      {"flock . EBADF", 1, not_taken + "(could not be changed). Nothing was changed."},
      {"flock . EINVAL", 1, not_taken + "(could not be changed). Nothing was changed."},
      // Without an exclusive rename or hard links, the new name is looked
      // at first: a look that fails is no free name.
      {"rename * EINVAL;link * EPERM;statat roster.ger EIO", 1,
       "Rosters not switched: roster.dat (I/O error)."},
      // A kernel before statx (Linux 4.11): the checks before a move use stat.
      {"statx * ENOSYS", 0, ""},
      // The listing's last chunk, which says that it has ended, failing.
      {LISTING_PART " . ENOENT 1 1", 1,
       "The game's directory could not be read (not found). Nothing was changed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail);
    temp_dir root;
    std::string game = root / "game";
    make_standin(game, {});
    std::string b25_before = read_file(game + "/b25_d.gl");
    dir_contents before = snapshot(game);
    run_result run = run_program(KORVANE_BINARY, game, "2\n", failing(c.fail));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(report_of(run.output), c.report);
    if (c.report.find("Nothing was changed.") != std::string::npos) {
      EXPECT_EQ(snapshot(game), before);
    }
    // The RAF flies for the Allies: the B-25D's own slots are full; after a
    // failed write the later ones are left as they were.
    std::string b25 = read_file(game + "/b25_d.gl");
    if (std::string(c.fail) == "write b25_d.gl EIO 1 1") {
      EXPECT_NE(slot(b25, 1), slot(b25_before, 1));
      EXPECT_EQ(slot(b25, 2), slot(b25_before, 2));
      EXPECT_EQ(slot(b25, 3), slot(b25_before, 3));
    }
  }
}

// A check or a call that the system will not answer (a kernel without it,
// or a system-call filter that refuses what it does not know, as older
// container runtimes' do) is no refusal: the switch is made as a plain run
// makes it. What the system does answer still counts: an I/O error stops
// the switch, and on Linux a folder that can be taken for the run alone
// neither by a lock nor by a name stops the run.
TEST(WholeRun, ACallTheSystemWillNotAnswerIsNoRefusal) {
  SKIP_WITHOUT_PRELOAD();
  const std::string not_taken = "The game's directory could not be taken for this run alone ";
#ifdef KORVANE_GENERIC_POSIX
  // No statx, no socket name: other systems go on without either.
  const bool linux_calls = false;
#else
  const bool linux_calls = true;
#endif
  const struct {
    const char* fail;
    int status;
    std::string report;  // "" where the run ends as a plain run does
  } cases[] = {
      {"rename * EPERM", 0, ""},
      {"rename * ENOSYS", 0, ""},
      {"statx * ENOSYS", 0, ""},
      {"statx * EPERM", 0, ""},
      {"statx * EACCES", 0, ""},
      {"access . EPERM", 0, ""},
      {"access . ENOSYS", 0, ""},
      {"rename * EPERM;statx * EPERM;access . EPERM", 0, ""},
      {"statx * EIO", linux_calls ? 1 : 0,
       linux_calls
           ? "Rosters not switched: roster.dat, roster.ger, ger.bak, roster.brt (I/O error)."
           : ""},
      {"flock . ENOLCK;socket unix EACCES", linux_calls ? 1 : 0,
       linux_calls ? not_taken + "(not permitted). Nothing was changed." : ""},
      {"flock . EOPNOTSUPP;bind unix EPERM", linux_calls ? 1 : 0,
       linux_calls ? not_taken + "(not permitted). Nothing was changed." : ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail);
    temp_dir root;
    std::string game = root / "game", reference = root / "reference";
    make_standin(game, {});
    write_file(game + "/roster.ger", "older Luftwaffe roster");
    write_file(game + "/ger.bak", "oldest Luftwaffe roster");
    fs::copy(game, reference, fs::copy_options::recursive);
    ASSERT_EQ(run_program(KORVANE_BINARY, reference, "2\n").status, 0);
    dir_contents before = snapshot(game), rosters_before = roster_files_in(game);
    run_result run = run_program(KORVANE_BINARY, game, "2\n", failing(c.fail));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(report_of(run.output), c.report);
    if (c.status == 0)
      EXPECT_TRUE(snapshot(game) == snapshot(reference)) << "not as a plain run left it";
    else if (c.report.find("Nothing was changed.") != std::string::npos)
      EXPECT_TRUE(snapshot(game) == before) << "changed";
    else
      EXPECT_EQ(roster_files_in(game), rosters_before);
  }
}

// Standard output that takes part of each write: the program writes the
// rest after it, so that what arrives is byte for byte what a whole write
// sends, the menu and the report, to their last byte.
TEST(WholeRun, OutputTakenInPiecesArrivesWhole) {
  SKIP_WITHOUT_PRELOAD();
  for (const char* keys : {"2\n", "x\n1\n"}) {
    SCOPED_TRACE(keys);
    temp_dir root;
    std::string game = root / "game", reference = root / "reference";
    make_standin(game, {});
    fs::remove(game + "/p51.gl");
    fs::copy(game, reference, fs::copy_options::recursive);
    run_result whole = run_program(KORVANE_BINARY, reference, keys);
    run_result pieces = run_program(KORVANE_BINARY, game, keys, failing("half stdout EIO"));
    EXPECT_EQ(pieces.status, whole.status);
    EXPECT_EQ(pieces.output, whole.output);
    // Nothing is cut from its end: it ends on a whole control sequence.
    EXPECT_NE(whole.output.find("P51.GL (not found)."), std::string::npos);
    std::string tail = whole.output.substr(whole.output.rfind('\x1b'));
    bool whole_sequence = tail.size() >= 3 && tail[1] == '[' && tail.back() >= '@' &&
                          tail.back() <= '~' &&
                          tail.find_first_not_of("0123456789;", 2) == tail.size() - 1;
    EXPECT_TRUE(whole_sequence) << tail;
  }
}

// A roster that is a symbolic link is moved as the link, which goes on
// pointing where it did; what it points to is never opened or moved.
TEST(WholeRun, ARosterThatIsALinkIsMovedAsTheLink) {
  temp_dir root;
  std::string game = root / "game";
  make_standin(game, {});
  write_file(root / "kept-elsewhere", "a roster kept elsewhere");
  fs::remove(game + "/roster.brt");
  fs::create_symlink("../kept-elsewhere", game + "/roster.brt");
  run_result run = run_program(KORVANE_BINARY, game, "2\n");
  EXPECT_EQ(run.status, 0) << report_of(run.output);
  EXPECT_TRUE(fs::is_symlink(game + "/roster.dat"));
  EXPECT_EQ(fs::read_symlink(game + "/roster.dat"), "../kept-elsewhere");
  EXPECT_FALSE(fs::exists(fs::symlink_status(game + "/roster.brt")));
  EXPECT_EQ(read_file(root / "kept-elsewhere"), "a roster kept elsewhere");
}

// A system may write part of what it is given and say so: each ammunition
// word still ends whole in its slot, and the run is the same as any other.
TEST(WholeRun, AWriteTheSystemMakesInPiecesStillLeavesWholeWords) {
  SKIP_WITHOUT_PRELOAD();
  temp_dir root;
  std::string game = root / "game", reference = root / "reference";
  make_standin(game, {});
  fs::copy(game, reference, fs::copy_options::recursive);
  ASSERT_EQ(run_program(KORVANE_BINARY, reference, "2\n").status, 0);
  // Every write cut to a byte, and only one: what is left of it is written
  // where it belongs, and nothing past it.
  for (const char* rule : {"short * EIO", "short p51.gl EIO 1", "short service0.dat EIO 1"}) {
    SCOPED_TRACE(rule);
    fs::remove_all(game);
    make_standin(game, {});
    run_result run = run_program(KORVANE_BINARY, game, "2\n", failing(rule));
    EXPECT_EQ(run.status, 0) << report_of(run.output);
    EXPECT_TRUE(snapshot(game) == snapshot(reference)) << "not as a whole write leaves it";
  }
}

// Each screen goes to the terminal in one write: the menu before the
// program waits for a key, the report at the end.
TEST(WholeRun, EachScreenIsWrittenAtOnce) {
#ifdef KORVANE_EMULATED
  GTEST_SKIP() << "strace would trace the emulator";
#endif
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "no strace here";
  temp_dir root;
  std::string game = root / "game", log = root / "writes";
  make_standin(game, {});
  fs::remove(game + "/p51.gl");
  started_program p = start_program({"/usr/bin/strace", "-f", "-e", "trace=write", "-e",
                                     "signal=none", "-o", log, KORVANE_BINARY},
                                    game);
  run_result run = finish_program(p, "2\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(report_of(run.output), not_updated(1) + "P51.GL (not found).");
  int writes = 0;
  std::istringstream lines(read_file(log));
  for (std::string line; std::getline(lines, line);)
    if (line.find("write(1,") != std::string::npos) ++writes;
  EXPECT_EQ(writes, 2) << read_file(log);
}

// Every reason that comes from the system, given by the system's own error
// codes, reads as its words in the report. A reason that no error of the
// system gives has no row here, and fails.
TEST(WholeRun, TheSystemGivesEveryReason) {
  SKIP_WITHOUT_PRELOAD();
  const struct {
    file_status status;
    const char* fail;
    std::string report;
  } cases[] = {
      {file_status::not_found, "write b25_d.gl ENOENT 1", not_updated(1) + "B25_D.GL (not found)."},
      {file_status::taken, NOREPLACE_RENAME " roster.dat EEXIST",
       "Rosters not switched: roster.dat (could not be changed)."},
      {file_status::in_use, "write b25_d.gl EBUSY 1", not_updated(1) + "B25_D.GL (in use)."},
      {file_status::not_a_file, "write b25_d.gl EISDIR 1",
       not_updated(1) + "B25_D.GL (not a file)."},
      {file_status::read_only, "write b25_d.gl EROFS 1", not_updated(1) + "B25_D.GL (read-only)."},
      {file_status::not_permitted, "write b25_d.gl EACCES 1",
       not_updated(1) + "B25_D.GL (not permitted)."},
      {file_status::no_space, "write b25_d.gl ENOSPC 1", not_updated(1) + "B25_D.GL (disk full)."},
      {file_status::io_error, "write b25_d.gl EIO 1", not_updated(1) + "B25_D.GL (I/O error)."},
  };
  expect_a_row_for_each_reason_from_the_system(cases);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail);
    temp_dir root;
    std::string game = root / "game";
    make_standin(game, {});
    run_result run = run_program(KORVANE_BINARY, game, "2\n", failing(c.fail));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(report_of(run.output), c.report);
  }
}

// A signal held through the run ends it only once the report is on the screen.
TEST(WholeRun, AHeldSignalEndsTheRunAfterItsReport) {
  SKIP_WITHOUT_PRELOAD();
  temp_dir root;
  std::string game = root / "game";
  make_standin(game, {});
  started_program p =
      start_program({KORVANE_BINARY}, game, failing("write b25_d.gl EIO 1;slow service0.dat 300"));
  ASSERT_EQ(write(p.input, "3\n", 2), 2);
  usleep(100000);
  kill(p.pid, SIGTERM);
  run_result run = finish_program(p, "");
  EXPECT_EQ(run.status, 128 + SIGTERM);
  EXPECT_EQ(report_of(run.output), not_updated(1) + "B25_D.GL (I/O error).");
}

// An interrupt from the choice on waits for the file steps: a run is either
// not begun or whole, never stopped between them. The write of the service
// byte is made slow, so that most signals come while the steps run.
TEST(WholeRun, ASignalNeverStopsARunHalfWay) {
  SKIP_WITHOUT_PRELOAD();
  temp_dir root;
  make_standin(root / "reference", {});
  ASSERT_EQ(run_program(KORVANE_BINARY, root / "reference", "3\n").status, 0);
  dir_contents whole = snapshot(root / "reference");

  std::mt19937 random(7);
  int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  int stopped_before = 0, held_to_the_end = 0;
  const int trials = 24;
  for (int trial = 0; trial < trials; ++trial) {
    std::string game = root / ("game" + std::to_string(trial));
    make_standin(game, {});
    dir_contents untouched = snapshot(game);
    started_program p = start_program({KORVANE_BINARY}, game,
                                      {"LD_PRELOAD=" FAIL_OPS, "KORVANE_FAIL=slow service0.dat 60",
                                       "ASAN_OPTIONS=verify_asan_link_order=0"});
    ASSERT_EQ(write(p.input, "3\n", 2), 2);
    usleep(static_cast<useconds_t>(random() % 80000));
    kill(p.pid, signals[trial % 4]);
    run_result run = finish_program(p, "");
    dir_contents after = snapshot(game);
    SCOPED_TRACE("trial " + std::to_string(trial) + ", status " + std::to_string(run.status));
    EXPECT_TRUE(after == untouched || after == whole);
    if (run.status > 128 && after == untouched) ++stopped_before;
    if (run.status > 128 && after == whole) ++held_to_the_end;
  }
  std::printf("stopped before the choice took effect: %d, held until the end: %d\n", stopped_before,
              held_to_the_end);
  EXPECT_GE(held_to_the_end, trials / 3) << "too few signals came while the files were changed";
}

}  // namespace
