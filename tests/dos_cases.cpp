// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "dos_cases.h"

#include <cctype>
#include <filesystem>

#include "program.h"
#include "standin.h"

namespace fs = std::filesystem;

void standin(const std::string& dir) {
  make_standin(dir, {});
}

void with_older_rosters(const std::string& dir) {
  make_standin(dir, {});
  write_file(dir + "/roster.ger", "older Luftwaffe roster");
  write_file(dir + "/ger.bak", "oldest Luftwaffe roster");
}

std::function<void(const std::string&)> short_load_file(const std::string& name, size_t keep) {
  return [=](const std::string& d) {
    make_standin(d, {});
    write_file(d + "/" + name, read_file(d + "/" + name).substr(0, keep));
  };
}

std::vector<run_case> reporting_cases() {
  return {
      {"a valid choice", standin, "2\n"},
      {"an invalid line, then a valid one", standin, "x\n1\n"},
      {"wrong keys on one line, then a valid one", standin, "ab3\n"},
      {"a missing load file",
       [](const std::string& d) {
         make_standin(d, {});
         fs::remove(d + "/p51.gl");
       },
       "3\n"},
      {"upper-case names, a gauge file missing",
       [](const std::string& d) {
         make_standin(d, {.service_byte = 0, .upper_case = true});
         fs::remove(d + "/GATLG.BM");
       },
       "1\n"},
      {"an unknown service byte",
       [](const std::string& d) { make_standin(d, {.service_byte = 7}); }, "1\n"},
      {"a short service file",
       [](const std::string& d) {
         make_standin(d, {});
         write_file(d + "/service0.dat", "SERV");
       },
       "2\n"},
      {"a folder where a load file and a backup go",
       [](const std::string& d) {
         make_standin(d, {});
         fs::remove(d + "/b26.gl");
         fs::create_directory(d + "/b26.gl");
         write_file(d + "/roster.ger", "an old saved roster");
         fs::create_directory(d + "/ger.bak");
       },
       "2\n"},
      {"not the game's directory",
       [](const std::string& d) {
         fs::create_directories(d);
         write_file(d + "/readme.txt", "mine");
       },
       "1\n"},
      {"input ends before a choice", standin, "x\n"},
      // Only a typed Ctrl-C ends the run: in a file the byte is a wrong key.
      {"a Ctrl-C byte in the answer file", standin,
       "\x03"
       "2\n"},
  };
}

std::vector<run_case> random_cases(std::mt19937& random, int count, bool upper_case) {
  std::vector<run_case> cases;
  for (int i = 0; i < count; ++i) {
    unsigned seed = static_cast<unsigned>(random());
    std::string keys = std::string(1, static_cast<char>('1' + random() % 3)) + "\n";
    cases.push_back({"start " + std::to_string(i) + ", keys " + keys,
                     [seed, upper_case](const std::string& d) {
                       std::mt19937 r(seed);
                       make_random_start(d, r);
                       if (!upper_case) return;
                       for (const auto& [name, contents] : snapshot(d)) {
                         if (r() % 3 != 0) continue;
                         std::string upper = name;
                         for (char& c : upper) c = static_cast<char>(std::toupper(c));
                         fs::rename(d + "/" + name, d + "/" + upper);
                       }
                     },
                     keys});
  }
  return cases;
}

std::vector<run_case> failing_call_cases() {
  return {
      // Its cause told; a later failure (P47.GL missing) does not inherit it.
      {"a write fault on one load file, and a later one missing",
       [](const std::string& d) {
         make_standin(d, {});
         fs::remove(d + "/p47.gl");
       },
       "3\n", "40 P51.GL CRIT 0A 53 0 1", "write p51.gl EIO 1"},
      {"a write the disk says it made and did not", standin, "3\n", "40 P51.GL LOSE 0 0 1 -1",
       "lose p51.gl EIO -1 1"},
      {"every write made a byte at a time", standin, "2\n", "40 * SHORT 0 0 0 -1", "short * EIO"},
      // DOS before 3.3 has no Commit File: closing a duplicate handle stands in.
      {"no Commit File", standin, "1\n", "68 * ERR 0 1 0 -1", ""},
      {"Commit File fails with a write fault", standin, "1\n", "68 SERVICE0.DAT CRIT 0A 53 0 1",
       "sync service0.dat EIO 1"},
      // Only "no such function" (01h) means a DOS before Commit File.
      {"Commit File fails with a write fault and no critical error", standin, "1\n",
       "68 SERVICE0.DAT ERR 0 1D 0 1", "sync service0.dat EIO 1"},
      // The critical error is the open's reason, not a refusal to write.
      {"an open meets a disk that is not ready", standin, "3\n", "3D P51.GL CRIT 02 53 0 1",
       "stat p51.gl EIO 1"},
      // The same reason apart: one after its first slot, one before any.
      {"two load files fail alike, one partly updated", standin, "3\n",
       "40 P51.GL CRIT 0A 53 1 1 40 P47.GL CRIT 0A 53 0 1",
       "write p51.gl EIO 1 1;write p47.gl EIO 1"},
      // FreeDOS ends a search so after the handler answered Fail.
      {"the listing's first call meets a disk that is not ready", standin, "2\n",
       "4E * CRIT 02 12 0 1", "getdents . EIO 1"},
      {"the listing's fourth call meets a disk that is not ready", standin, "2\n",
       "4F * CRIT 02 12 3 1", "getdents . EIO 1"},
      // A load file that must grow asks the drive's free space first: none
      // is "disk full", the file as it was; a drive that will not say, or
      // says what cannot be (no sectors per cluster), refuses nothing.
      {"an empty load file on a drive with no free cluster", short_load_file("p51.gl", 0), "3\n",
       "36 * SPACE 01 00 0 -1", "write p51.gl ENOSPC -1"},
      {"an empty load file on a drive that will not say its free space",
       short_load_file("p51.gl", 0), "3\n", "36 * SPACE FF 00 0 -1", ""},
      {"an empty load file on a drive that says no sectors per cluster",
       short_load_file("p51.gl", 0), "3\n", "36 * SPACE 00 00 0 -1", ""},
      // Each move of the roster switch refused in turn: the older backup,
      // replaced last, is still there.
      {"the older saved roster cannot be parked",
       with_older_rosters,
       "2\n",
       "56 ROSTER.GER ERR 0 05 0 1",
       "rename roster.ger EPERM 1",
       {"ger.bak"}},
      {"the chosen roster cannot be made active",
       with_older_rosters,
       "2\n",
       "56 ROSTER.BRT ERR 0 05 0 1",
       "rename roster.brt EPERM 1",
       {"ger.bak"}},
      {"the service byte meets a write fault",
       with_older_rosters,
       "2\n",
       "40 SERVICE0.DAT CRIT 0A 53 0 1",
       "write service0.dat EIO 1",
       {"ger.bak"}},
      {"the older backup cannot be deleted",
       with_older_rosters,
       "2\n",
       "41 GER.BAK ERR 0 05 0 1",
       "replace ger.new EPERM 1",
       {"ger.bak"}},
  };
}
