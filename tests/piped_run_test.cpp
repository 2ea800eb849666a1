// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// Whole runs of the built program with its input piped in.
#include <gtest/gtest.h>

#include <string>

#include "player_texts.h"
#include "program.h"
#include "standin.h"

namespace {

// In a stand-in game directory, where a run would change files.
TEST(PipedRun, InputEndingBeforeAChoiceChangesNothing) {
  for (const std::string input : {"", "x\n", "\n\n\n", "0 9 4"}) {
    SCOPED_TRACE(testing::PrintToString(input));
    temp_dir root;
    std::string game = root / "game";
    make_standin(game, {});
    auto before = snapshot(game);
    run_result run = run_program(KORVANE_BINARY, game, input);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find(std::string("\x1b[22;1H") + no_choice), std::string::npos);
    EXPECT_EQ(snapshot(game), before);
  }
}

TEST(PipedRun, AFolderWithoutTheGamesFilesIsSaidToBeTheWrongOne) {
  temp_dir game;
  write_file(game / "notes.txt", "mine");
  auto before = snapshot(game.path);
  run_result run = run_program(KORVANE_BINARY, game.path, "1\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("\x1b[22;1HThis does not look like the game's directory: none of its "
                            "files is here.\x1b[23;1HNothing was changed.\x1b[24;1H"),
            std::string::npos);
  EXPECT_EQ(snapshot(game.path), before);
}

}  // namespace
