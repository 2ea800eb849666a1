// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// The unit tests' game folder on the disk in memory (memory_disk.h).
#include <filesystem>

#include "game_folder.h"
#include "memory_disk.h"
#include "standin.h"

namespace fs = std::filesystem;

// The disk is one global shared by the tests in a program, so it is emptied before and after each,
// failure rules and open handles included. The real folder's path is not needed here.
template <>
void memory_disk_folder::set_up(const std::string&) {
  memory_disk::reset();
}

template <>
void memory_disk_folder::tear_down() {
  memory_disk::reset();
}

// Puts a new node under the name instead of changing the old one, so a second name or an open
// handle still sees the earlier contents.
template <>
void memory_disk_folder::put(const std::string& name, const std::string& contents) {
  auto file = std::make_shared<memory_disk::node>();
  file->contents = contents;
  memory_disk::entries()[name] = file;
}

// A missing name, a folder and an empty file all give "", so a test that must tell them apart
// needs entries() or is_folder().
template <>
std::string memory_disk_folder::get(const std::string& name) {
  auto it = memory_disk::entries().find(name);
  return it == memory_disk::entries().end() || it->second->folder ? "" : it->second->contents;
}

template <>
std::set<std::string> memory_disk_folder::entries() {
  std::set<std::string> names;
  for (const auto& [name, entry] : memory_disk::entries()) names.insert(name);
  return names;
}

template <>
std::map<std::string, std::string> memory_disk_folder::regular_files() {
  std::map<std::string, std::string> files;
  for (const auto& [name, entry] : memory_disk::entries())
    if (!entry->folder) files[name] = entry->contents;
  return files;
}

template <>
void memory_disk_folder::remove_entry(const std::string& name) {
  memory_disk::entries().erase(name);
}

// emplace leaves an existing entry alone: where a file already has this name, it stays a file.
template <>
void memory_disk_folder::make_folder(const std::string& name) {
  auto folder = std::make_shared<memory_disk::node>();
  folder->folder = true;
  memory_disk::entries().emplace(name, folder);
}

template <>
bool memory_disk_folder::is_folder(const std::string& name) {
  auto it = memory_disk::entries().find(name);
  return it != memory_disk::entries().end() && it->second->folder;
}

// Names in another letter case are other names, as on Linux.
template <>
bool memory_disk_folder::names_differ_by_case() {
  return true;
}

// The stand-in is made on the real disk, as elsewhere, and taken in whole.
template <>
void memory_disk_folder::enter_standin(const std::string& folder, const standin_options& options) {
  std::string game = folder + "/game";
  make_standin(game, options);
  // Copies the top level only, adding to what the memory disk already holds and replacing equal
  // names. Later changes on one disk don't reach the other.
  for (const auto& e : fs::directory_iterator(game))
    put(e.path().filename().string(), read_file(e.path().string()));
}
