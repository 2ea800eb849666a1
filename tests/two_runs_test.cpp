// Two runs in one folder at the same time, as a launcher and a double-click
// can make them: the folder must end as one run after the other leaves it,
// or as one alone where the other said it changed nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "program.h"
#include "roster_model.h"
#include "standin.h"

namespace {

const char* const another_run =
    "Another KORVANE run, or another program, holds this folder: nothing was changed.";

std::vector<std::string> slowed(const std::string& name, int ms) {
  return {"LD_PRELOAD=" FAIL_OPS, "KORVANE_FAIL=slow " + name + " " + std::to_string(ms),
          "ASAN_OPTIONS=verify_asan_link_order=0"};
}

TEST(TwoRuns, ReleasedTogetherTheyEndAsOneAfterTheOther) {
  temp_dir root;
  std::mt19937 random(1940);
  const int trials = 60;
  int first_ran_first = 0;
  for (int trial = 0; trial < trials; ++trial) {
    std::string game = root / ("game" + std::to_string(trial));
    make_random_start(game, random);
    std::string a = keys_of(static_cast<int>(random() % 3));
    std::string b = keys_of(static_cast<int>(random() % 3));
    SCOPED_TRACE("trial " + std::to_string(trial) + ": " + a[0] + " and " + b[0]);
    first_ran_first += expect_one_after_the_other(game, root.path, a, b, {});
  }
  std::printf("the first released ran first in %d of %d trials\n", first_ran_first, trials);
}

// One run held inside its roster step, after its byte is written and before
// the chosen roster is made active, while the other starts: the other waits
// for it, or after five seconds changes nothing and says so.
TEST(TwoRuns, ARunHeldInItsRosterStepKeepsTheOtherOut) {
  const struct {
    int held_ms;
    int second_status;
    const char* second_report;
    const char* second_keys_after;  // what the second run adds to the first's work
  } cases[] = {{1500, 0, "", "1\n"}, {6500, 1, another_run, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE("held " + std::to_string(c.held_ms) + " ms");
    temp_dir root;
    std::string game = root / "game";
    make_standin(game, {});
    auto expected = one_after_the_other(game, root.path, "2\n", c.second_keys_after);
    two_runs runs = run_two_at_once({KORVANE_BINARY}, game, "2\n", game, "1\n",
                                    slowed("roster.brt", c.held_ms), 300);
    EXPECT_EQ(runs.first.status, 0) << report_of(runs.first.output);
    EXPECT_EQ(runs.second.status, c.second_status);
    EXPECT_EQ(report_of(runs.second.output), c.second_report);
    EXPECT_EQ(snapshot(game), expected);
  }
}

}  // namespace
