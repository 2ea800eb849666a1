#include "temp_game.h"

#include "standin.h"

#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

void TempGameTest::SetUp() {
  std::random_device random;
  do {
    path_ = fs::temp_directory_path() / ("korvane-unit-" + std::to_string(random()));
  } while (!fs::create_directory(path_));
  previous_ = fs::current_path();
  fs::current_path(path_);
}

void TempGameTest::TearDown() {
  close_game_dir(dir_);
  fs::current_path(previous_);
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void TempGameTest::put(const std::string& name, const std::string& contents) {
  std::ofstream(name, std::ios::binary) << contents;
}

std::string TempGameTest::get(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> TempGameTest::entries() {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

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
  fs::current_path("game");
}
