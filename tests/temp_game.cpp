/*
 * Gives each test a fresh folder as the process's current directory, so that the bare names the
 * helpers take, and the "." they list, mean that folder. TearDown moves back out before folder_ is
 * destroyed, as some systems will not remove a current directory.
 */
#include "temp_game.h"

#include "standin.h"

namespace fs = std::filesystem;

void TempGameTest::SetUp() {
  previous_ = fs::current_path();
  fs::current_path(folder_.path);
}

void TempGameTest::TearDown() {
  close_game_dir(dir_);
  fs::current_path(previous_);
}

void TempGameTest::put(const std::string& name, const std::string& contents) {
  write_file(name, contents);
}

std::string TempGameTest::get(const std::string& name) {
  return read_file(name);
}

std::set<std::string> TempGameTest::entries() {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

std::map<std::string, std::string> TempGameTest::regular_files() {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator("."))
    if (e.is_regular_file())
      files[e.path().filename().string()] = get(e.path().filename().string());
  return files;
}

void TempGameTest::remove_entry(const std::string& name) {
  fs::remove_all(name);
}

void TempGameTest::make_folder(const std::string& name) {
  fs::create_directory(name);
}

bool TempGameTest::is_folder(const std::string& name) {
  return fs::is_directory(name);
}

// Where case is ignored, the second write replaces the first file's contents, "case-probe" reads
// back as "upper" and the answer is false. The second remove then finds nothing, which fs::remove
// does not treat as an error.
bool TempGameTest::names_differ_by_case() {
  put("case-probe", "lower");
  put("CASE-PROBE", "upper");
  bool differ = get("case-probe") == "lower";
  fs::remove("case-probe");
  fs::remove("CASE-PROBE");
  return differ;
}

void TempGameTest::read_dir(std::initializer_list<const char*> names) {
  for (const char* n : names) know_name(dir_, n);
  ASSERT_EQ(read_game_dir(dir_), file_status::ok);
}

void TempGameTest::enter_standin(const standin_options& options) {
  make_standin("game", options);
  // previous_ is left alone, so TearDown still returns to the directory from before the test.
  fs::current_path("game");
}
