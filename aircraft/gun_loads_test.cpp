// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "aircraft/gun_loads.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "game_folder.h"
#include "memory_disk.h"
#include "standin.h"

namespace {

// One value per slot, not per gun group: the third group's rounds fill slot 3 and those after it,
// so b25_d with its six slots has 0, 0, 166, 166, 166, 166 for an Axis player. A third is cut, not
// rounded: 200 gives 66.
struct load_case {
  const char* file;
  std::vector<unsigned> axis_player;    // slot values for a Luftwaffe player
  std::vector<unsigned> allied_player;  // and for a Royal Air Force or USAAF player
};

// clang-format off
const load_case loads[] = {
  {"me_109g.gl", {300, 200}, {100, 66}},
  {"me_109k.gl", {220, 65}, {73, 21}},
  {"fw_190a.gl", {400, 188}, {133, 62}},
  {"fw_190f.gl", {400, 250}, {133, 83}},
  {"fw_190d.gl", {475, 250}, {158, 83}},
  {"ju_88.gl", {900, 120, 900}, {300, 40, 300}},
  {"me_262.gl", {100, 80}, {33, 26}},
  {"arado.gl", {220, 220}, {73, 73}},
  {"typhoon.gl", {46, 46}, {140, 140}},
  {"tempest.gl", {46, 46}, {140, 140}},
  {"spit_ix.gl", {116, 40}, {350, 120}},
  {"spit_14.gl", {83, 40}, {250, 120}},
  {"mos_18.gl", {333, 7}, {1000, 22}},
  {"mos_vi.gl", {333, 66}, {1000, 200}},
  {"p51.gl", {133, 90}, {400, 270}},
  {"p38_j.gl", {166, 50}, {500, 150}},
  {"p47.gl", {141, 141}, {425, 425}},
  {"b26.gl", {166, 166, 166, 166, 166, 166}, {500, 500, 500, 500, 500, 500}},
  {"b25_d.gl", {0, 0, 166, 166, 166, 166}, {0, 0, 500, 500, 500, 500}},
  {"b17_g.gl", {166, 166, 166, 166, 166, 166}, {500, 500, 500, 500, 500, 500}},
  {"b24_j.gl", {166, 166, 166, 166, 166, 166}, {500, 500, 500, 500, 500, 500}},
};
// clang-format on
static_assert(std::size(loads) == std::size(ac_records), "a row for every aircraft");

class GunLoadsTest : public MemoryGameTest {
 protected:
  failure_log run(const char* code, const ac_data* records = ac_records,
                  std::int16_t count = static_cast<std::int16_t>(std::size(ac_records))) {
    // A test may run several times on one fixture, so the earlier view is closed before it is
    // replaced. The names must be known before the directory is read, since the listing is
    // searched for them.
    close_game_dir(dir_);
    dir_ = game_dir{};
    know_load_files(dir_, records, count);
    EXPECT_EQ(read_game_dir(dir_), file_status::ok);
    failure_log report;
    change_gl(service(code), records, count, dir_, report);
    return report;
  }
  // The load file as it was made, with these values in its slots.
  static std::string patched(int record, const std::vector<unsigned>& slots) {
    std::string bytes = standin_load_bytes(record);
    for (size_t k = 0; k < slots.size(); ++k) {
      // Slot k, counted from 0, has its low byte at 10 + 20k and its high byte next: 300 in the
      // first slot puts 0x2C at 10 and 0x01 at 11. With fewer values than slots the later slots
      // stay as made. The file must reach past the last value's two bytes, as the index is not
      // checked.
      bytes[10 + 20 * k] = static_cast<char>(slots[k] & 0xFF);
      bytes[11 + 20 * k] = static_cast<char>(slots[k] >> 8);
    }
    return bytes;
  }
};

TEST_F(GunLoadsTest, WritesEverySlotForEachAllianceAndNothingElse) {
  enter_standin({});
  // GER comes again at the end to show that full loads return after thirds were written: the
  // counts come from the records, not from the file.
  for (const char* code : {"GER", "BRT", "USA", "GER"}) {
    SCOPED_TRACE(code);
    failure_log report = run(code);
    EXPECT_EQ(report.count, 0);
    for (int i = 0; i < static_cast<int>(std::size(loads)); ++i) {
      const auto& slots =
          std::strcmp(code, "GER") == 0 ? loads[i].axis_player : loads[i].allied_player;
      EXPECT_EQ(get(loads[i].file), patched(i, slots)) << loads[i].file;
    }
  }
}

TEST_F(GunLoadsTest, ASecondRunChangesNothingAndBothAlliedServicesAgree) {
  enter_standin({});
  run("BRT");
  auto after_brt = entries();
  std::vector<std::string> first;
  for (const auto& l : loads) first.push_back(get(l.file));
  // Dividing the count already in the file would show here: me_109g.gl would go from 100 to 33.
  run("BRT");
  run("USA");
  EXPECT_EQ(entries(), after_brt);
  for (size_t i = 0; i < std::size(loads); ++i) EXPECT_EQ(get(loads[i].file), first[i]);
}

TEST_F(GunLoadsTest, UpperCaseNamesAreWrittenInPlace) {
  enter_standin({.upper_case = true});
  EXPECT_EQ(run("GER").count, 0);
  EXPECT_EQ(get("ME_262.GL"), patched(6, {100, 80}));
  EXPECT_EQ(entries().count("me_262.gl"), 0u);
}

TEST_F(GunLoadsTest, AShortLoadFileEndsJustAfterItsLastSlot) {
  enter_standin({});
  // Twelve bytes end just past the first slot. The second starts at 30, so writing it lengthens
  // the file to 32 bytes.
  std::string start = standin_load_bytes(0).substr(0, 12);
  put("me_109g.gl", start);
  run("GER");
  std::string after = get("me_109g.gl");
  ASSERT_EQ(after.size(), 32u);
  EXPECT_EQ(after.substr(0, 10), start.substr(0, 10));
  EXPECT_EQ(after.substr(10, 2), std::string("\x2c\x01"));
  EXPECT_EQ(after.substr(30, 2), std::string("\xc8\x00", 2));
}

TEST_F(GunLoadsTest, FilesThatCannotBeUpdatedAreReportedAndTheOthersWritten) {
  enter_standin({});
  remove_entry("p51.gl");
  remove_entry("arado.gl");
  make_folder("arado.gl");
  bool two_spellings = names_differ_by_case();
  if (two_spellings) put("ME_109K.gl", "second spelling");  // beside me_109k.gl: neither is exact
  failure_log report = run("USA");

  struct expected {
    const char* name;
    file_status why;
  };
  std::vector<expected> want = {{"ARADO.GL", file_status::not_a_file},
                                {"P51.GL", file_status::not_found}};
  // Failures are noted in record order, and ME_109K comes before ARADO and P51.
  if (two_spellings) want.insert(want.begin(), {"ME_109K.GL", file_status::ambiguous});
  ASSERT_EQ(report.count, static_cast<int>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_STREQ(report.entries[i].name, want[i].name);
    EXPECT_EQ(report.entries[i].why, want[i].why);
  }
  EXPECT_EQ(report.load_files, static_cast<int>(std::size(ac_records)));

  EXPECT_EQ(entries().count("p51.gl"), 0u) << "a missing load file is not created";
  EXPECT_TRUE(is_folder("arado.gl"));
  if (two_spellings) {
    EXPECT_EQ(get("me_109k.gl"), standin_load_bytes(1));
    EXPECT_EQ(get("ME_109K.gl"), "second spelling");
  }
  EXPECT_EQ(get("b24_j.gl"), patched(20, loads[20].allied_player)) << "the run went on";
}

// A disk that says it made a write and did not: each slot is read back
// before the file is closed, and one that did not take is no write.
TEST_F(GunLoadsTest, AWriteTheDiskDidNotMakeIsReported) {
  const struct {
    int passes;  // writes made before the disk stops making them
    bool partly;
  } cases[] = {{0, false}, {1, true}};
  enter_standin({});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.passes);
    // Both files are put back for each case, so that nothing from the case before counts. With
    // neither write kept P51 is a plain failure; with the first kept and the second lost it is
    // partly updated.
    put("p51.gl", standin_load_bytes(14));
    put("p47.gl", standin_load_bytes(16));
    // P51's two slots: those after the passes are lost.
    memory_disk::fail("lose_write", "p51.gl", file_status::io_error, 2 - c.passes, c.passes);
    failure_log report = run("USA");
    ASSERT_EQ(report.count, 1);
    EXPECT_STREQ(report.entries[0].name, "P51.GL");
    EXPECT_EQ(report.entries[0].why, file_status::io_error);
    EXPECT_EQ(report.entries[0].partly, c.partly);
    std::string expected =
        c.passes ? patched(14, {loads[14].allied_player[0]}) : standin_load_bytes(14);
    EXPECT_EQ(get("p51.gl"), expected);
    EXPECT_EQ(get("p47.gl"), patched(16, loads[16].allied_player)) << "the run went on";
  }
}

// What the read-back of the slots says where the file is not as written:
// a lost write to a file too short for it is an I/O error, not "too short";
// a first write that fails in a file that already holds the new words is
// no partial update; a read that fails is its own reason.
TEST_F(GunLoadsTest, TheReadBackTellsWhatTheFileHolds) {
  const struct {
    const char* what;
    int record;
    bool short_file;  // the file ends before its first slot
    bool holds_new;   // the file holds the new words already
    const char* call;
    int times, passes;
    bool partly;
  } cases[] = {
      {"a lost write to a file too short for it", 14, true, false, "lose_write", -1, 0, false},
      {"a lost second write to a file too short for it", 16, true, false, "lose_write", 1, 1, true},
      {"a failed first write, the words already there", 12, false, true, "write_at", 1, 0, false},
      {"the read-back fails", 13, false, false, "read_at", -1, 0, false},
  };
  enter_standin({});
  for (const auto& c : cases) {
    std::string bytes = c.holds_new ? patched(c.record, loads[c.record].allied_player)
                                    : standin_load_bytes(c.record);
    put(loads[c.record].file, c.short_file ? bytes.substr(0, 5) : bytes);
    memory_disk::fail(c.call, loads[c.record].file, file_status::io_error, c.times, c.passes);
  }
  failure_log report = run("USA");
  EXPECT_EQ(report.count, static_cast<int>(std::size(cases)));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = loads[c.record].file;
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const failure* f = nullptr;
    for (int i = 0; i < report.count; ++i)
      if (report.entries[i].name == name) f = &report.entries[i];
    ASSERT_NE(f, nullptr) << name << " not reported";
    EXPECT_EQ(f->why, file_status::io_error);
    EXPECT_EQ(f->partly, c.partly);
  }
}

TEST_F(GunLoadsTest, RecordsOutsideTheTablesUsualValues) {
  put("ODD.GL", std::string(60, 'o'));
  put("NONE.GL", std::string(40, 'n'));
  // ODD's slots become 80 / 3 = 26 (0x1A), 22 / 3 = 7 and 65535 / 3 = 21845 (0x5555). NONE has no
  // slots, so its 300 rounds are not written, and that is no failure.
  ac_data odd[2] = {
      {"ODD", "", "", 1, "GER", "XX", 3, 0, 0, 80, 0, 0, 22, 0, 0, -1},
      {"NONE", "", "", 2, "GER", "AX", 0, 0, 0, 300, 0, 0, 0, 0, 0, 0},
  };
  failure_log report = run("GER", odd, 2);
  EXPECT_EQ(report.count, 0);
  // An unknown alliance counts as the enemy's: a third, and -1 is 65535.
  EXPECT_EQ(get("ODD.GL"), std::string(10, 'o') + std::string("\x1a\x00", 2) +
                               std::string(18, 'o') + std::string("\x07\x00", 2) +
                               std::string(18, 'o') + std::string("\x55\x55", 2) +
                               std::string(8, 'o'));
  EXPECT_EQ(get("NONE.GL"), std::string(40, 'n'));

  // A single byte is enough to notice a write: the first slot lies at 10, so writing it would
  // lengthen the file.
  put("ODD.GL", "x");
  run("GER", odd, 0);
  run("XYZ", odd, 2);
  EXPECT_EQ(get("ODD.GL"), "x") << "no records, or no known service: nothing is touched";
}

}  // namespace
