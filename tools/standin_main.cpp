// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// korvane-standin: makes a stand-in game directory, and shows what a run changed in one.
//   korvane-standin make DIR [--others N] [--upper] [--service 0|1|2]
//   korvane-standin changes BEFORE AFTER
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "aircraft/ac_data.h"
#include "standin.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> read_dir(const std::string& dir) {
  std::map<std::string, std::string> files;  // lower-case name to name and contents
  for (const auto& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    // The key keeps the case found on disk; find deals with case later. Files are held whole,
    // since renames are recognised by comparing full contents.
    files[e.path().filename().string()] = {std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
  }
  return files;
}

bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string find(const std::map<std::string, std::string>& files, const std::string& name) {
  for (const auto& [n, contents] : files)
    if (same_name(n, name)) return n;
  // An empty result can only mean not found, as no directory entry has an empty name.
  return "";
}

std::string slots(const std::map<std::string, std::string>& files, const std::string& name,
                  int count) {
  std::string n = find(files, name);
  if (n.empty()) return "(missing)";
  const std::string& bytes = files.at(n);
  std::string out;
  for (int k = 0; k < count; ++k) {
    size_t at = static_cast<size_t>(10 + 20 * k);
    // Both bytes must exist. A 128-byte file has room for slots 0 to 5, the last at 110; a seventh
    // would start at 130, and the values read so far are returned with the note.
    if (at + 1 >= bytes.size()) return out + " (short)";
    unsigned value =
        static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
    if (k) out += ' ';
    out += std::to_string(value);
  }
  return out;
}

std::string service_byte(const std::map<std::string, std::string>& files) {
  static const char* names[] = {"0 (United States Army Air Force)", "1 (Royal Air Force)",
                                "2 (Luftwaffe)"};
  std::string n = find(files, "service0.dat");
  if (n.empty()) return "(no service0.dat)";
  const std::string& bytes = files.at(n);
  // The service byte sits at index 6, so seven bytes are the least that will do.
  if (bytes.size() < 7) return "(too short)";
  unsigned b = static_cast<unsigned char>(bytes[6]);
  return b < 3 ? names[b] : std::to_string(b);
}

int changes(const std::string& before_dir, const std::string& after_dir) {
  auto before = read_dir(before_dir);
  auto after = read_dir(after_dir);
  std::printf("%-12s %-36s %s\n", "Load file", "Ammunition slots before", "after");
  for (const ac_data& r : ac_records) {
    std::string name = std::string(r.acfname) + ".GL";
    std::printf("%-12s %-36s %s\n", name.c_str(), slots(before, name, r.total_num_of_guns).c_str(),
                slots(after, name, r.total_num_of_guns).c_str());
  }
  std::printf("\nFiles that took new names:\n");
  bool any = false;
  for (const auto& [name, contents] : before) {
    // A file that kept both name and contents has not moved, even if a copy of it appeared
    // elsewhere.
    if (after.count(name) && after.at(name) == contents) continue;
    // A target must hold these contents now and not have held them before. With a=X, b=Y before
    // and a=Y, c=X after, this prints a -> c and b -> a.
    for (const auto& [new_name, new_contents] : after)
      if (new_name != name && new_contents == contents &&
          (!before.count(new_name) || before.at(new_name) != contents)) {
        std::printf("  %-14s -> %s\n", name.c_str(), new_name.c_str());
        any = true;
      }
  }
  // Second pass, for names that vanished and whose contents turn up nowhere. A file rewritten in
  // place is not listed, and neither is a vanished empty one, whose contents identify nothing.
  for (const auto& [name, contents] : before)
    if (!after.count(name) && !contents.empty()) {
      bool moved = false;
      for (const auto& [n, c] : after) moved = moved || c == contents;
      if (!moved) {
        std::printf("  %-14s -> (gone)\n", name.c_str());
        any = true;
      }
    }
  if (!any) std::printf("  none\n");
  std::printf("\nService byte: %s -> %s\n", service_byte(before).c_str(),
              service_byte(after).c_str());
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: korvane-standin make DIR [--others N] [--upper] [--service 0|1|2]\n"
               "       korvane-standin changes BEFORE AFTER\n");
  return 2;
}

}  // namespace

// The try covers the whole body, so a failed write or an unreadable directory ends with a message
// and status 1; wrong arguments give 2.
int main(int argc, char** argv) try {
  if (argc >= 3 && std::strcmp(argv[1], "make") == 0) {
    standin_options options;
    for (int i = 3; i < argc; ++i) {
      if (std::strcmp(argv[i], "--upper") == 0)
        options.upper_case = true;
      else if (std::strcmp(argv[i], "--others") == 0 && i + 1 < argc)
        options.other_files = std::atoi(argv[++i]);
      else if (std::strcmp(argv[i], "--service") == 0 && i + 1 < argc)
        options.service_byte = std::atoi(argv[++i]);
      else
        return usage();
    }
    make_standin(argv[2], options);
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "changes") == 0) return changes(argv[2], argv[3]);
  return usage();
} catch (const std::exception& e) {
  std::fprintf(stderr, "korvane-standin: %s\n", e.what());
  return 1;
}
