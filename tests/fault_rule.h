// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_TESTS_FAULT_RULE_H
#define KORVANE_TESTS_FAULT_RULE_H

// The one rule of the tests' fault injection, for the preloaded fail_ops
// (whole runs) and the disk in memory (the steps' unit tests) alike: a rule
// names a call and a file, "*" for any file, the name matched without
// regard to ASCII letter case, as the game's names are; it lets `passes`
// matching calls through, then fails `times` of them (-1 for always).

#include <strings.h>

#include <cstring>

struct fault_count {
  int times;   // left to fail; -1 for always
  int passes;  // left to let through before failing
};

inline bool rule_names(const char* rule_name, const char* name) {
  return std::strcmp(rule_name, "*") == 0 || strcasecmp(rule_name, name) == 0;
}

// For a call that the rule names: whether it fails, counting it.
inline bool rule_fails(fault_count& count) {
  if (count.times == 0) return false;
  if (count.passes > 0) {
    --count.passes;
    return false;
  }
  if (count.times > 0) --count.times;
  return true;
}

#endif
