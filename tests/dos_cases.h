// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_TESTS_DOS_CASES_H
#define KORVANE_TESTS_DOS_CASES_H

// The tables of cases that the tests run in more than one environment
// (DOSBox, FreeDOS, a port), each against the Linux program.

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "comparison.h"

// A stand-in game folder as it is made.
void standin(const std::string& dir);
// A stand-in with an older saved Luftwaffe roster and its backup, so that a
// switch away from the Luftwaffe makes every kind of roster move.
void with_older_rosters(const std::string& dir);
// A stand-in whose load file `name` holds only its first `keep` bytes.
std::function<void(const std::string&)> short_load_file(const std::string& name, size_t keep);

// Whole runs that end in each of the report's kinds: a valid choice, invalid
// keys, files missing or in the way, not the game's folder, no choice.
std::vector<run_case> reporting_cases();
// `count` runs from random start states drawn from `random`, each with a
// random choice; with `upper_case`, a third of the names in upper case.
std::vector<run_case> random_cases(std::mt19937& random, int count, bool upper_case);
// Calls to DOS that fail as a disk can make them (INJECT.COM), each with
// the calls of the Linux program that fail the same way (fail_ops).
std::vector<run_case> failing_call_cases();

#endif
