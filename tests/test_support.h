// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_TESTS_TEST_SUPPORT_H
#define KORVANE_TESTS_TEST_SUPPORT_H

// What the unit tests and the whole-program tests share: folders and files
// to set up and look at, a side to hand the steps, and the selection screen
// as it must be drawn.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/side.h"
#include "platform/files.h"

// How GoogleTest shows a file_status in a failure: by its name.
void PrintTo(file_status status, std::ostream* out);

// Fails the test for each reason that comes from the system (from_the_system)
// without a row in `rows`, whose members have `status`, and for each row of
// a reason that does not come from it: so that a new reason has its row.
template <typename Rows>
void expect_a_row_for_each_reason_from_the_system(const Rows& rows) {
  for (int s = 0; s < static_cast<int>(file_status::count); ++s) {
    auto status = static_cast<file_status>(s);
    bool listed = false;
    for (const auto& r : rows) listed = listed || r.status == status;
    EXPECT_EQ(listed, from_the_system(status)) << testing::PrintToString(status);
  }
}

// A fresh directory, removed with its contents.
struct temp_dir {
  std::string path;
  // Under `base`, or the system's temporary folder when that is "".
  explicit temp_dir(const std::string& base = "");
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// A fresh directory that every user can reach and read, for tests that run
// a program as another user: under /tmp, whatever the modes of TMPDIR and
// of the folders the tests were built in.
struct shared_temp_dir : temp_dir {
  shared_temp_dir();
};

// A folder in memory (tmpfs), where flushing to disk costs nothing, or ""
// where there is none.
std::string in_memory_folder();

void write_file(const std::string& path, const std::string& contents);
std::string read_file(const std::string& path);
// Every entry of a directory: name to contents ("<dir>" for a folder).
std::map<std::string, std::string> snapshot(const std::string& dir);

// ASCII letters in lower case, as the game's names are matched.
std::string lower_case(std::string name);

// "N of M load files were not updated: ", M the aircraft table's length.
std::string not_updated(int n);

// A side holding `code`.
side service(const char* code);

// A screen row of 80 characters with `text` from `column` on.
std::string at(int column, const std::string& text);
// A row of the selection screen as it is drawn before any key (1-based);
// a row it draws nothing on is blank.
std::string drawn_row(int row);

#endif
