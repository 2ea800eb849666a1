// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// Two runs in one folder at the same time, as a launcher and a double-click
// can make them: the folder must end as one run after the other leaves it,
// or as one alone where the other said it changed nothing.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "program.h"
#include "roster_model.h"
#include "standin.h"

namespace fs = std::filesystem;

namespace {

const char* const another_run =
    "Another KORVANE run, or another program, holds this folder: nothing was changed.";

// Every operation on `name` first waits `ms`; `more` adds rules of fail_ops.
std::vector<std::string> slowed(const std::string& name, int ms, const std::string& more = "") {
  return {"LD_PRELOAD=" FAIL_OPS,
          "KORVANE_FAIL=" + more + "slow " + name + " " + std::to_string(ms),
          "ASAN_OPTIONS=verify_asan_link_order=0"};
}

// What a file system without locks (flock failing so) does to a run.
const char* const no_locks = "flock . ENOLCK;";

TEST(TwoRuns, ReleasedTogetherTheyEndAsOneAfterTheOther) {
  temp_dir root;
  std::mt19937 random(1940);
  const int trials = 60;
  int first_ran_first =
      expect_random_pairs_one_after_the_other(root.path, root.path, random, trials, {});
  std::printf("the first released ran first in %d of %d trials\n", first_ran_first, trials);
}

// One run held inside its roster step, after its byte is written and before
// the chosen roster is made active, while the other starts: the other waits
// for it, or after five seconds changes nothing and says so.
TEST(TwoRuns, ARunHeldInItsRosterStepKeepsTheOtherOut) {
  SKIP_WITHOUT_PRELOAD();
  const struct {
    int held_ms;
    int second_status;
    const char* second_report;
    const char* second_keys_after;  // what the second run adds to the first's work
    const char* locks;              // fail_ops rules for the folder's lock
  } cases[] = {{1500, 0, "", "1\n", ""},
               {6500, 1, another_run, "", ""},
               {1500, 0, "", "1\n", no_locks},
               {6500, 1, another_run, "", no_locks}};
  for (const auto& c : cases) {
    SCOPED_TRACE("held " + std::to_string(c.held_ms) + " ms" + (*c.locks ? ", no locks" : ""));
#ifdef KORVANE_GENERIC_POSIX
    // Only Linux has a stand-in for the lock.
    if (*c.locks) continue;
#endif
    temp_dir root;
    std::string game = root / "game";
    make_standin(game, {});
    auto expected = one_after_the_other(game, root.path, "2\n", c.second_keys_after);
    two_runs runs = run_two_at_once({KORVANE_BINARY}, game, "2\n", game, "1\n",
                                    slowed("roster.brt", c.held_ms, c.locks), 300);
    EXPECT_EQ(runs.first.status, 0) << report_of(runs.first.output);
    EXPECT_EQ(runs.second.status, c.second_status);
    EXPECT_EQ(report_of(runs.second.output), c.second_report);
    EXPECT_EQ(snapshot(game), expected);
  }
}

// Where the file system has no locks, runs in one folder still wait for
// each other, and runs in two folders do not.
// Stand-in game folders in `root` whose inode numbers differ in their last
// hex digit only, or none where the file system will not number two so.
std::vector<std::string> folders_numbered_alike_but_for_the_last_digit(const std::string& root) {
  std::vector<std::pair<ino_t, std::string>> made;
  for (int i = 0; i < 64; ++i) {
    std::string dir = root + "/f" + std::to_string(i);
    fs::create_directory(dir);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) break;
    for (const auto& [number, other] : made) {
      if ((number >> 4) != (st.st_ino >> 4)) continue;
      for (const std::string& d : {other, dir}) {
        std::string staged = d + ".standin";
        make_standin(staged, {});
        for (const auto& e : fs::directory_iterator(staged))
          fs::rename(e.path(), d + "/" + e.path().filename().string());
        fs::remove(staged);
      }
      return {other, dir};
    }
    made.push_back({st.st_ino, dir});
  }
  return {};
}

TEST(TwoRuns, WithoutFileSystemLocksTheyStillEndAsOneAfterTheOther) {
  SKIP_WITHOUT_PRELOAD();
#ifdef KORVANE_GENERIC_POSIX
  GTEST_SKIP() << "only Linux has a stand-in for the lock";
#endif
  temp_dir root;
  std::mt19937 random(1941);
  // Fewer where every run is several times slower.
#if defined(KORVANE_SANITIZED) || defined(KORVANE_EMULATED)
  const int trials = 50;
#else
  const int trials = 200;
#endif
  // Every move of the active roster is slowed, so that the runs' renames
  // would interleave if nothing kept them apart.
  expect_random_pairs_one_after_the_other(root.path, root.path, random, trials,
                                          slowed("roster.dat", 20, no_locks));

  // Two folders whose numbers differ in their last hex digit alone still
  // have names of their own: the second run does not wait for the first.
  // A file system in memory numbers new folders one after another.
  temp_dir near(in_memory_folder());
  std::vector<std::string> pair = folders_numbered_alike_but_for_the_last_digit(near.path);
  if (pair.empty()) {
    std::printf("no two folders numbered alike but for the last digit here: two others\n");
    pair = {root / "first", root / "second"};
    for (const std::string& d : pair) make_standin(d, {});
  }
  std::string first = pair[0], second = pair[1];
  two_runs runs = run_two_at_once({KORVANE_BINARY}, first, "2\n", second, "1\n",
                                  slowed("roster.brt", 6500, no_locks), 300);
  EXPECT_EQ(runs.first.status, 0) << report_of(runs.first.output);
  EXPECT_EQ(runs.second.status, 0) << report_of(runs.second.output);
}

}  // namespace
