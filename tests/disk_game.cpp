// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// The unit tests' game folder as a real current directory.
#include "game_folder.h"
#include "standin.h"

namespace fs = std::filesystem;

namespace {
// Holds a single folder, so a second set_up before tear_down would lose the first.
fs::path previous;
}

template <>
void real_disk::set_up(const std::string& folder) {
  // Taken before the move below, which is process-wide and makes the other methods' bare names
  // resolve inside `folder`.
  previous = fs::current_path();
  fs::current_path(folder);
}

template <>
void real_disk::tear_down() {
  fs::current_path(previous);
}

template <>
void real_disk::put(const std::string& name, const std::string& contents) {
  write_file(name, contents);
}

template <>
std::string real_disk::get(const std::string& name) {
  return read_file(name);
}

template <>
std::set<std::string> real_disk::entries() {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

template <>
std::map<std::string, std::string> real_disk::regular_files() {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator("."))
    if (e.is_regular_file())
      files[e.path().filename().string()] = get(e.path().filename().string());
  return files;
}

template <>
void real_disk::remove_entry(const std::string& name) {
  // A folder goes with all it holds, and a name that is not there is no error.
  fs::remove_all(name);
}

template <>
void real_disk::make_folder(const std::string& name) {
  fs::create_directory(name);
}

template <>
bool real_disk::is_folder(const std::string& name) {
  return fs::is_directory(name);
}

template <>
bool real_disk::names_differ_by_case() {
  put("case-probe", "lower");
  put("CASE-PROBE", "upper");
  // Where case is ignored, both puts reach one file and this reads "upper", so the result is
  // false.
  bool differ = get("case-probe") == "lower";
  fs::remove("case-probe");
  // Finds nothing where the two names were one file; fs::remove then returns false and does not
  // throw.
  fs::remove("CASE-PROBE");
  return differ;
}

template <>
void real_disk::enter_standin(const std::string&, const standin_options& options) {
  make_standin("game", options);
  // `previous` stays as set_up left it, so tear_down still returns to the folder from before the
  // test.
  fs::current_path("game");
}
