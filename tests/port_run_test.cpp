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

#include "dos_cases.h"
#include "program.h"

namespace {

TEST(PortRun, CasesEndAsOnLinux) {
  const char* port = std::getenv("KORVANE_PORT");
  if (!port || !*port) GTEST_SKIP() << "KORVANE_PORT names no port's program to run";
  std::vector<dos_case> cases = reporting_cases();
  std::mt19937 random(20270102);
  std::vector<dos_case> random_starts = random_cases(random, 16, false);
  cases.insert(cases.end(), random_starts.begin(), random_starts.end());
  for (const dos_case& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir root;
    std::string on_linux = root / "linux", on_port = root / "port";
    c.make(on_linux);
    c.make(on_port);
    run_result expected = run_program(KORVANE_BINARY, on_linux, c.keys);
    started_program p = start_program({"/bin/sh", "-c", port}, on_port);
    run_result got = finish_program(p, c.keys);
    EXPECT_EQ(got.status, expected.status);
    EXPECT_EQ(folded(on_port), folded(on_linux));
    EXPECT_EQ(got.output, expected.output);
  }
}

}  // namespace
