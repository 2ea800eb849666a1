// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// The benchmark's yardstick for large directories: a program that reads the
// current directory once.
#include <dirent.h>

int main() {
  DIR* d = opendir(".");
  if (!d) return 1;
  int entries = 0;
  while (readdir(d)) ++entries;
  closedir(d);
  return entries > 0 ? 0 : 1;
}
