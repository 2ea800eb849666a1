#ifndef KORVANE_TESTS_TEMP_GAME_H
#define KORVANE_TESTS_TEMP_GAME_H

// A fixture for unit tests of the file layer and the steps: each test runs
// in a fresh game folder, which is gone afterwards even when an assertion
// fails. temp_game.cpp makes it a real current directory (the file layer's
// tests); memory_game.cpp a folder on the disk in memory (the steps' tests,
// the same on every system).

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <string>

#include "platform/files.h"
#include "test_support.h"

class TempGameTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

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
  // Makes a stand-in game directory inside this one and works in it.
  void enter_standin(const struct standin_options& options);
  // Makes the names known and reads the directory, as a run does.
  void read_dir(std::initializer_list<const char*> names);

  game_dir dir_;
  temp_dir folder_;  // removed after the test, even when an assertion fails
  std::filesystem::path previous_;
};

#endif
