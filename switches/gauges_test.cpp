// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "switches/gauges.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "game_folder.h"

namespace {

struct gauge_case {
  std::set<std::string> before;
  const char* code;
  std::set<std::string> after;
};

struct GaugesTest : MemoryGameTest {
  // Lays out a fresh folder by `lay_out`, lists it, and switches the gauges
  // for `code`: what the switch noted.
  failure_log switched(const std::function<void()>& lay_out, const char* code) {
    for (const auto& n : entries()) remove_entry(n);
    lay_out();
    dir_ = game_dir{};
    know_gauge_files(dir_);
    EXPECT_EQ(read_game_dir(dir_), file_status::ok);
    failure_log report;
    standard_or_metric(service(code), dir_, report);
    close_game_dir(dir_);
    return report;
  }
};

TEST_F(GaugesTest, EachFileMovesByItsOwnState) {
  const std::set<std::string> parked = {"gaoil.bm", "gaflap.bm", "gatlg.bm", "gaugemap.da"};
  const std::set<std::string> active = {"gaoil.bmp", "gaflap.bmp", "gatlg.bmp", "gaugemap.dat"};
  const gauge_case cases[] = {
      {parked, "GER", active},
      {parked, "BRT", parked},
      {parked, "USA", parked},
      {active, "GER", active},
      {active, "BRT", parked},
      {active, "USA", parked},
      {{}, "GER", {}},
      {{}, "USA", {}},
      // One file missing: the others still switch, and nothing is created.
      {{"gaoil.bm", "gaflap.bm", "gaugemap.da"},
       "GER",
       {"gaoil.bmp", "gaflap.bmp", "gaugemap.dat"}},
      // Both names of one file: neither moves, for any service.
      {{"gaoil.bm", "gaoil.bmp", "gaflap.bm", "gatlg.bmp"},
       "GER",
       {"gaoil.bm", "gaoil.bmp", "gaflap.bmp", "gatlg.bmp"}},
      {{"gaoil.bm", "gaoil.bmp", "gaflap.bm", "gatlg.bmp"},
       "BRT",
       {"gaoil.bm", "gaoil.bmp", "gaflap.bm", "gatlg.bm"}},
      // Names in other letter cases; the new name is spelled the program's way.
      {{"GAOIL.BM", "GaFlap.Bm", "gatlg.BMP", "GAUGEMAP.DAT"},
       "GER",
       {"gaoil.bmp", "gaflap.bmp", "gatlg.BMP", "GAUGEMAP.DAT"}},
      {{"GAOIL.BM", "GaFlap.Bm", "gatlg.BMP", "GAUGEMAP.DAT"},
       "USA",
       {"GAOIL.BM", "GaFlap.Bm", "gatlg.bm", "gaugemap.da"}},
      {{"GAOIL.BMP", "gaoil.bm"}, "BRT", {"GAOIL.BMP", "gaoil.bm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.before) + " " + c.code);
    failure_log report = switched(
        [&] {
          for (const auto& n : c.before) put(n, "gauge " + n);
        },
        c.code);
    EXPECT_EQ(entries(), c.after);
    EXPECT_EQ(report.count, 0) << "nothing to do is not a failure";
  }
}

// A gauge file that cannot be moved is reported and left where it is, and
// the other files still switch: two spellings of its name, neither exact, or
// a folder under its name, which is no gauge file.
TEST_F(GaugesTest, ARenameThatCannotBeMadeIsReportedAndTheOthersGoOn) {
  const struct {
    const char* what;
    std::function<void()> lay_out;
    file_status why;
    std::set<std::string> after;
  } cases[] = {
      {"two spellings",
       [] { put("GAOIL.BM", "1"), put("Gaoil.bm", "2"), put("gatlg.bm", "3"); },
       file_status::ambiguous,
       {"GAOIL.BM", "Gaoil.bm", "gatlg.bmp"}},
      {"a folder",
       [] { make_folder("gaoil.bm"), put("gaflap.bm", "1"); },
       file_status::not_a_file,
       {"gaoil.bm", "gaflap.bmp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    failure_log report = switched(c.lay_out, "GER");
    ASSERT_EQ(report.count, 1);
    EXPECT_STREQ(report.entries[0].name, "gaoil.bm");
    EXPECT_EQ(report.entries[0].why, c.why);
    EXPECT_EQ(entries(), c.after);
  }
  EXPECT_TRUE(is_folder("gaoil.bm"));
}

}  // namespace
