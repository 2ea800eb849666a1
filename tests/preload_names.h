// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_TESTS_PRELOAD_NAMES_H
#define KORVANE_TESTS_PRELOAD_NAMES_H

// For the libraries that tests preload into the program: the name of the
// file behind a descriptor, or "." for the current directory itself.

#include <unistd.h>

#include <cstdio>
#include <cstring>

inline void name_of(int fd, char (&name)[256]) {
  char link[64], target[4096], here[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  std::strcpy(name, "?");
  if (n < 0) return;
  target[n] = '\0';
  if (getcwd(here, sizeof here) && std::strcmp(here, target) == 0) {
    std::strcpy(name, ".");
    return;
  }
  const char* slash = std::strrchr(target, '/');
  std::snprintf(name, sizeof name, "%s", slash ? slash + 1 : target);
}

#endif
