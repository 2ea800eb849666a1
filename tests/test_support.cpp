// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "test_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "aircraft/ac_data.h"
#include "player_texts.h"

namespace fs = std::filesystem;

std::string lower_case(std::string name) {
  // std::tolower is undefined for negative values other than EOF, which a plain char above 127 can
  // be, hence the cast to unsigned char.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

void PrintTo(file_status status, std::ostream* out) {
  // Stays "?" for a value that is none of the enumerators.
  const char* name = "?";
  // No default: a new status that is missing here does not build.
  switch (status) {
    case file_status::ok:
      name = "ok";
      break;
    case file_status::not_found:
      name = "not_found";
      break;
    case file_status::ambiguous:
      name = "ambiguous";
      break;
    case file_status::taken:
      name = "taken";
      break;
    case file_status::in_use:
      name = "in_use";
      break;
    case file_status::not_a_file:
      name = "not_a_file";
      break;
    case file_status::read_only:
      name = "read_only";
      break;
    case file_status::not_permitted:
      name = "not_permitted";
      break;
    case file_status::too_short:
      name = "too_short";
      break;
    case file_status::no_space:
      name = "no_space";
      break;
    case file_status::io_error:
      name = "io_error";
      break;
    case file_status::unknown_value:
      name = "unknown_value";
      break;
    case file_status::not_listed:
      name = "not_listed";
      break;
    case file_status::other_run:
      name = "other_run";
      break;
    case file_status::failed:
      name = "failed";
      break;
    case file_status::count:
      name = "count";
      break;
  }
  *out << "file_status::" << name;
}

std::string not_updated(int n) {
  return std::to_string(n) + " of " + std::to_string(std::size(ac_records)) +
         " load files were not updated: ";
}

temp_dir::temp_dir(const std::string& base) {
  fs::path folder = base.empty() ? fs::temp_directory_path() : fs::path(base);
  std::random_device random;
  // create_directory returns false when the folder already exists, so a name in use leads to
  // another draw; other failures throw.
  do {
    path = (folder / ("korvane-test-" + std::to_string(random()))).string();
  } while (!fs::create_directory(path));
}

shared_temp_dir::shared_temp_dir() : temp_dir(fs::exists("/tmp") ? "/tmp" : "") {
  // Sets mode 0755 outright, since the umask may have taken bits away when the folder was created.
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

temp_dir::~temp_dir() {
  // With an error_code remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

std::string in_memory_folder() {
#ifdef _WIN32
  return "";
#else
  // The "" makes temp_dir fall back to the system's temporary folder.
  return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "";
#endif
}

void write_file(const std::string& path, const std::string& contents) {
  // Binary mode keeps line ends as given on Windows too. An existing file is replaced.
  std::ofstream(path, std::ios::binary) << contents;
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Does not go into folders, so a change inside one does not show when two snapshots are compared.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    entries[name] = e.is_directory() ? "<dir>" : read_file(e.path().string());
  }
  return entries;
}

side service(const char* code) {
  side s;
  // `code` and its ending null must fit in fly_for, as strcpy does not check.
  std::strcpy(s.fly_for, code);
  return s;
}

// at(20, "2") is 19 spaces, the 2 and 60 spaces. Text that would pass column 80 is cut there.
std::string at(int column, const std::string& text) {
  std::string row = std::string(static_cast<size_t>(column - 1), ' ') + text;
  row.resize(80, ' ');
  return row;
}

std::string drawn_row(int row) {
  for (const drawn_text& t : menu_screen)
    if (t.row == row) return at(t.column, t.text);
  return at(1, "");
}
