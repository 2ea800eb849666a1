// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "standin.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "test_support.h"

namespace {

// The stand-in the tests and the README's first command make: a disk that
// fills up while it is made is an error, not a stand-in with empty files.
TEST(Standin, AFullDiskIsAnError) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  temp_dir root;
  std::string small = root / "small";
  std::string mount = "mkdir '" + small + "' && mount -t tmpfs -o size=16k tmpfs '" + small + "'";
  if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "no tmpfs could be mounted here";
  EXPECT_THROW(make_standin(small + "/game", {.other_files = 50}), std::runtime_error);
  EXPECT_EQ(std::system(("umount '" + small + "'").c_str()), 0);
}

}  // namespace
