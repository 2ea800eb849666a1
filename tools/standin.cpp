// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "standin.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "aircraft/ac_data.h"
#include "app/side.h"
#include "switches/gauges.h"

namespace fs = std::filesystem;

namespace {

// Builds a directory of small files whose contents follow from their role, so a later comparison
// can recognise a file by its bytes even under another name. make_standin takes names and contents
// from the other functions here and from the program's own tables, and passes them all through
// write, which throws when a file cannot be stored completely.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void write(const fs::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
  // A full disk shows only when what is buffered goes out.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

std::vector<std::string> standin_load_files() {
  std::vector<std::string> names;
  for (const ac_data& r : ac_records) names.push_back(lower(std::string(r.acfname) + ".GL"));
  return names;
}

std::vector<std::string> standin_gauge_files() {
  std::vector<std::string> names;
  for (const gauge_file& g : gauge_files) names.push_back(g.parked);
  return names;
}

// Byte i is (record + 1) * 16 + 3 * i, cut to 8 bits: record 0 starts 16, 19, 22 and record 1
// starts 32, 35, 38. Records 16 apart would get identical bytes.
std::string standin_load_bytes(int record) {
  std::string bytes(128, '\0');
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(((record + 1) * 16 + i * 3) & 0xFF);
  return bytes;
}

std::string standin_service_bytes(int service_byte) {
  std::string bytes = "SERVICE?--------";
  // Index 6 is the second E of SERVICE, so the length stays 16.
  bytes[6] = static_cast<char>(service_byte);
  return bytes;
}

std::string standin_roster(const std::string& service) {
  return "roster of the " + service + " pilots\n";
}

void make_standin(const std::string& dir, const standin_options& options) {
  fs::path root(dir);
  // create_directory returns false for a directory that is already there, and it does not create
  // missing parents.
  if (!fs::create_directory(root)) throw std::runtime_error(dir + " already exists");
  // Only the file name changes case; the directory keeps the spelling it was given.
  auto name = [&](const std::string& n) { return root / (options.upper_case ? upper(n) : n); };

  std::vector<std::string> loads = standin_load_files();
  for (size_t i = 0; i < loads.size(); ++i)
    write(name(loads[i]), standin_load_bytes(static_cast<int>(i)));
  for (const std::string& g : standin_gauge_files()) write(name(g), "metric gauge " + g + "\n");
  write(name("service0.dat"), standin_service_bytes(options.service_byte));

  // Each service's roster, the recorded one's as the active roster.
  for (const service_facts& s : services) {
    // A service byte that matches no entry leaves the directory without a roster.dat, with each
    // roster under its saved name.
    bool active = s.byte == options.service_byte;
    write(name(active ? "roster.dat" : s.saved), standin_roster(lower(s.fly_for)));
  }
  for (int i = 0; i < options.other_files; ++i) {
    char other[32];
    std::snprintf(other, sizeof other, "scene%05d.dat", i);
    write(name(other), "");
  }
}
