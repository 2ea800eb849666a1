// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"

namespace {

// What the console calls write to standard output while `draw` runs.
template <typename F>
std::string written_by(F draw) {
  int pipe_ends[2];
  EXPECT_EQ(pipe(pipe_ends), 0);
  int saved = dup(STDOUT_FILENO);
  dup2(pipe_ends[1], STDOUT_FILENO);
  draw();
  show_screen();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  // The read loop ends only once no write end is open: dup2 closed one, this closes the other.
  // Reading starts after `draw`, so its output must fit in the pipe.
  close(pipe_ends[1]);
  std::string out;
  char buffer[256];
  ssize_t n;
  while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<size_t>(n));
  close(pipe_ends[0]);
  return out;
}

TEST(Console, WritesTheControlSequencesAndIgnoresPositionsOffTheScreen) {
  EXPECT_EQ(written_by([] {
              clrscr();
              gotoxy(0, 1);
              gotoxy(81, 1);
              gotoxy(1, 0);
              gotoxy(1, 26);
              gotoxy(80, 25);
              gotoxy(1, 1);
              clreol();
              put_text("1)  Fly\n");
            }),
            "\x1b[2J\x1b[H\x1b[25;80H\x1b[1;1H\x1b[K1)  Fly\n");
}

}  // namespace
