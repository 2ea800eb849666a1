// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_STANDIN_H
#define KORVANE_TOOLS_STANDIN_H

// A stand-in for the game's directory, for trying KORVANE, its tests and the
// benchmark: the files a run touches, with recognisable contents.

#include <string>
#include <vector>

struct standin_options {
  int service_byte = 2;  // the service whose roster is "roster.dat": 2 Luftwaffe
  int other_files = 0;   // files of the game that KORVANE does not touch
  bool upper_case = false;
};

// The names as the game directory holds them, in lower case.
std::vector<std::string> standin_load_files();
std::vector<std::string> standin_gauge_files();  // parked names
// A load file's bytes before any run: 128 of them, filler from the aircraft's number.
std::string standin_load_bytes(int record);
std::string standin_service_bytes(int service_byte);
// What a roster file of that service holds ("usa", "brt", "ger").
std::string standin_roster(const std::string& service);

// Creates the directory (it must not exist yet) and its files.
void make_standin(const std::string& dir, const standin_options& options);

#endif
