// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// A Windows program for the tests under Wine: takes the run's lock on the
// current folder as KORVANE does, as a run that has made its choice.
//   hold_lock WAIT_MS
// waits up to WAIT_MS for it, writes "held" (or "busy" when another run
// kept it), and keeps it until its standard input ends.
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  game_dir dir;
  know_name(dir, "service0.dat");
  file_status status = read_game_dir(dir, std::atoi(argv[1]));
  std::printf("%s\n", status == file_status::ok ? "held" : "busy");
  std::fflush(stdout);
  char buffer[64];
  while (std::fgets(buffer, sizeof buffer, stdin)) {
  }
  close_game_dir(dir);
  return status == file_status::ok ? 0 : 1;
}
