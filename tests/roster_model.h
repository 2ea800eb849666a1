// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_TESTS_ROSTER_MODEL_H
#define KORVANE_TESTS_ROSTER_MODEL_H

// What one run does to the roster files, as the README's table says, for
// tests to hold the program to.

#include <map>
#include <stdexcept>
#include <string>

#include "app/side.h"

using roster_files = std::map<std::string, std::string>;  // name to contents

// A service's facts by its number in "service0.dat", as the tests count them.
inline const service_facts& numbered(int byte) {
  for (const service_facts& f : services)
    if (f.byte == byte) return f;
  throw std::out_of_range("no service has that number");
}
inline const char* code_of(int byte) {
  return numbered(byte).fly_for;
}
inline const char* saved_of(int byte) {
  return numbered(byte).saved;
}
inline const char* backup_of(int byte) {
  return numbered(byte).backup;
}
inline const char* parked_of(int byte) {
  return numbered(byte).parked;
}
// The menu key and Enter that choose it.
inline std::string keys_of(int byte) {
  return std::string(1, numbered(byte).key) + "\n";
}

// The roster files after a run for service y when the byte records x. A
// roster goes only where a newer one of its service replaces it.
inline roster_files model_run(const roster_files& f, int x, int y) {
  auto take = [&](const std::string& n) {
    auto it = f.find(n);
    return it == f.end() ? std::string() : it->second;
  };
  roster_files out = f;
  std::string d = take("roster.dat"), s = take(saved_of(x)), t = take(saved_of(y));
  auto set = [&](const std::string& n, const std::string& v) {
    out.erase(n);
    if (!v.empty()) out[n] = v;
  };
  if (!d.empty()) {
    if (!s.empty()) set(backup_of(x), s);
    set(saved_of(x), y == x ? "" : d);
  }
  if (d.empty() || y != x) {
    set(saved_of(y), "");
    set("roster.dat", t);
  }
  return out;
}

#endif
