// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// A port's program against the Linux one, run from the build machine by the
// command that KORVANE_PORT gives: the port's program and whatever runs it
// (an emulator, a runtime), started by the shell in the game's folder with
// the answer on its standard input. Each case ends as on Linux: the same
// status, the same files (their names ignoring letter case, as some systems
// spell them) and the same output, the byte stream that the Linux program
// writes to a pipe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "comparison.h"
#include "dos_cases.h"

namespace {

TEST(PortRun, CasesEndAsOnLinux) {
  const char* port = std::getenv("KORVANE_PORT");
  if (!port || !*port) GTEST_SKIP() << "KORVANE_PORT names no port's program to run";
  std::vector<run_case> cases = reporting_cases();
  std::mt19937 random(20270102);
  std::vector<run_case> random_starts = random_cases(random, 16, false);
  cases.insert(cases.end(), random_starts.begin(), random_starts.end());
  linux_piped on_linux;
  by_command on_port(port);
  expect_alike(cases, on_linux, on_port);
}

}  // namespace
