// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_TESTS_DOS_CASES_H
#define KORVANE_TESTS_DOS_CASES_H

// The cases that the DOS tests run both in DOSBox and on FreeDOS, each
// against the Linux program.

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

struct dos_case {
  std::string what;
  std::function<void(const std::string&)> make;  // lays out the game's folder
  std::string keys;         // typed: "\b" Backspace, "\3" Ctrl-C, "\x1a" Ctrl-Z, "\x1c" Ctrl-Break
  std::string inject = "";  // INJECT.COM's rules for the DOS run, if any
  std::string linux_fail = "";         // and fail_ops's for the Linux run
  std::vector<std::string> kept = {};  // files the run must leave as they were made
};

// The contents of a case's files that the run must keep, by their names in
// lower case, in the folder `dir`.
using kept_files = std::vector<std::pair<std::string, std::string>>;
kept_files read_kept(const dos_case& c, const std::string& dir);

// A stand-in game folder as it is made.
void standin(const std::string& dir);
// A stand-in with an older saved Luftwaffe roster and its backup, so that a
// switch away from the Luftwaffe makes every kind of roster move.
void with_older_rosters(const std::string& dir);
// A stand-in whose load file `name` holds only its first `keep` bytes.
std::function<void(const std::string&)> short_load_file(const std::string& name, size_t keep);

// Whole runs that end in each of the report's kinds: a valid choice, invalid
// keys, files missing or in the way, not the game's folder, no choice.
std::vector<dos_case> reporting_cases();
// `count` runs from random start states drawn from `random`, each with a
// random choice; with `upper_case`, a third of the names in upper case.
std::vector<dos_case> random_cases(std::mt19937& random, int count, bool upper_case);
// Calls to DOS that fail as a disk can make them (INJECT.COM), each with
// the calls of the Linux program that fail the same way (fail_ops).
std::vector<dos_case> failing_call_cases();

#endif
