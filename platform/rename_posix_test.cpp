// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "platform/rename_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "game_folder.h"

namespace fs = std::filesystem;

namespace {

using RenamePosixTest = DiskGameTest;

TEST_F(RenamePosixTest, EachFallbackRenameRefusesATakenName) {
  int here = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(here, 0);
  for (auto rename : {rename_noreplace, rename_by_link, rename_after_check}) {
    put("old", "o");
    put("new", "n");
    // Clears the ENOENT that the previous function's pass left, so that the EEXIST below comes
    // from this call.
    errno = 0;
    EXPECT_EQ(rename(here, "old", "new"), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(get("old"), "o");
    EXPECT_EQ(get("new"), "n");
    fs::remove("new");
    EXPECT_EQ(rename(here, "old", "new"), 0);
    // rename_by_link has the file under both names until its unlinkat; an "old" left behind would
    // show here.
    EXPECT_EQ(entries(), std::set<std::string>{"new"});
    EXPECT_EQ(get("new"), "o");
    // "other" is free, so only the missing source can fail this; rename_noreplace takes ENOENT as
    // final and tries no further fallback.
    EXPECT_EQ(rename(here, "gone", "other"), -1);
    EXPECT_EQ(errno, ENOENT);
    fs::remove("new");
  }
  close(here);
}

}  // namespace
