// The unit tests' game folder on the disk in memory (memory_disk.h).
#include <filesystem>

#include "memory_disk.h"
#include "standin.h"
#include "temp_game.h"

namespace fs = std::filesystem;

void TempGameTest::SetUp() {
  memory_disk::reset();
}

void TempGameTest::TearDown() {
  close_game_dir(dir_);
  memory_disk::reset();
}

void TempGameTest::put(const std::string& name, const std::string& contents) {
  auto file = std::make_shared<memory_disk::node>();
  file->contents = contents;
  memory_disk::entries()[name] = file;
}

std::string TempGameTest::get(const std::string& name) {
  auto it = memory_disk::entries().find(name);
  return it == memory_disk::entries().end() || it->second->folder ? "" : it->second->contents;
}

std::set<std::string> TempGameTest::entries() {
  std::set<std::string> names;
  for (const auto& [name, entry] : memory_disk::entries()) names.insert(name);
  return names;
}

std::map<std::string, std::string> TempGameTest::regular_files() {
  std::map<std::string, std::string> files;
  for (const auto& [name, entry] : memory_disk::entries())
    if (!entry->folder) files[name] = entry->contents;
  return files;
}

void TempGameTest::remove_entry(const std::string& name) {
  memory_disk::entries().erase(name);
}

void TempGameTest::make_folder(const std::string& name) {
  auto folder = std::make_shared<memory_disk::node>();
  folder->folder = true;
  memory_disk::entries().emplace(name, folder);
}

bool TempGameTest::is_folder(const std::string& name) {
  auto it = memory_disk::entries().find(name);
  return it != memory_disk::entries().end() && it->second->folder;
}

// Names in another letter case are other names, as on Linux.
bool TempGameTest::names_differ_by_case() {
  return true;
}

void TempGameTest::read_dir(std::initializer_list<const char*> names) {
  for (const char* n : names) know_name(dir_, n);
  ASSERT_EQ(read_game_dir(dir_), file_status::ok);
}

// The stand-in is made on the real disk, as elsewhere, and taken in whole.
void TempGameTest::enter_standin(const standin_options& options) {
  std::string game = folder_ / "game";
  make_standin(game, options);
  for (const auto& e : fs::directory_iterator(game))
    put(e.path().filename().string(), read_file(e.path().string()));
}
