// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_TESTS_GAME_FOLDER_H
#define KORVANE_TESTS_GAME_FOLDER_H

// Fixtures for unit tests of the file layer and the steps: each test runs in
// a fresh game folder, which is gone afterwards even when an assertion
// fails. DiskGameTest's folder is a real current directory (disk_game.cpp),
// for the file layer's tests; MemoryGameTest's is on the disk in memory
// (memory_game.cpp), for the steps' tests, the same on every system. A test
// names the disk it runs on; linked with the other one, it does not link.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <string>

#include "platform/files.h"
#include "test_support.h"

struct standin_options;

// The disks a game folder can be on.
enum class disk_kind { real, memory };

// What a game folder is on one disk: its entries, by name as spelled. Each
// disk's file defines these for its kind.
template <disk_kind kind>
struct game_disk {
  // Makes `folder` (a fresh real folder) the game's, and lets go of it.
  static void set_up(const std::string& folder);
  static void tear_down();
  static void put(const std::string& name, const std::string& contents);
  static std::string get(const std::string& name);
  static std::set<std::string> entries();
  // The regular files, name to contents.
  static std::map<std::string, std::string> regular_files();
  // Removes a file or a folder, if there is one.
  static void remove_entry(const std::string& name);
  static void make_folder(const std::string& name);
  static bool is_folder(const std::string& name);
  // Whether this file system keeps "a" and "A" apart (Windows does not).
  static bool names_differ_by_case();
  // Makes a stand-in game directory in `folder` and works in it.
  static void enter_standin(const std::string& folder, const standin_options& o);
};
using real_disk = game_disk<disk_kind::real>;
using memory_disk_folder = game_disk<disk_kind::memory>;

// A test in a fresh game folder on `Disk`, whose calls it has as its own.
template <typename Disk>
class GameFolderTest : public testing::Test, protected Disk {
 protected:
  void SetUp() override { Disk::set_up(folder_.path); }
  void TearDown() override {
    close_game_dir(dir_);
    Disk::tear_down();
  }

  // Makes a stand-in game directory inside this one and works in it.
  void enter_standin(const standin_options& options) { Disk::enter_standin(folder_.path, options); }
  // Makes the names known and reads the directory, as a run does.
  void read_dir(std::initializer_list<const char*> names) {
    for (const char* n : names) know_name(dir_, n);
    ASSERT_EQ(read_game_dir(dir_), file_status::ok);
  }

  game_dir dir_;
  temp_dir folder_;  // removed after the test, even when an assertion fails
};

using DiskGameTest = GameFolderTest<real_disk>;
using MemoryGameTest = GameFolderTest<memory_disk_folder>;

#endif
