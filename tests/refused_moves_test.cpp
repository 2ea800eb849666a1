// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// Whole runs in folders where the system will refuse some of the roster
// switch's moves and not others: another user's file in a sticky folder, a
// file something is mounted on, a file or folder marked immutable or
// append-only. The switch must stop before its first move and name the file
// that refuses. Where the system cannot tell beforehand (no statx: a kernel
// before 4.11, or a filter that refuses the call), the move that is refused
// is undone, and nothing is lost either.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "program.h"
#include "standin.h"

namespace fs = std::filesystem;

namespace {

using dir_contents = std::map<std::string, std::string>;

struct refused_case {
  const char* what;
  const char* setup;   // shell commands run as root in the game's folder first
  bool as_player;      // run as the ordinary user who owns the game's files, not as root
  std::string report;  // "" where the switch goes through
  bool linux_only;     // told by Linux's own calls, which other systems lack
};

// Each case, and those that Linux's own calls tell once more with statx
// refused, so that only the moves can meet the refusal.
template <size_t n>
std::vector<std::pair<refused_case, bool>> with_and_without_statx(const refused_case (&cases)[n]) {
  std::vector<std::pair<refused_case, bool>> out;
  for (const refused_case& c : cases) out.push_back({c, false});
  for (const refused_case& c : cases)
    if (c.linux_only) out.push_back({c, true});
  return out;
}

TEST(RefusedMoves, WhatTheSystemWillRefuseStopsTheSwitchBeforeAnythingMoves) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: other users' files, mounts and file flags";
  // A mount namespace of the test's own, so that its mounts go with it; a
  // chroot, whose root is no mount point, has none to give.
  const bool mount_namespace = std::system("/usr/bin/unshare -m true 2>/dev/null") == 0;
  const refused_case cases[] = {
      {"sticky root's folder, roster.brt root's",
       "chown root . && chmod 1777 . && chown root roster.brt", true,
       "Rosters not switched: roster.brt (not permitted).", false},
      {"sticky root's folder, roster.dat root's",
       "chown root . && chmod 1777 . && chown root roster.dat", true,
       "Rosters not switched: roster.dat (not permitted).", false},
      {"sticky root's folder, roster.ger root's",
       "chown root . && chmod 1777 . && chown root roster.ger", true,
       "Rosters not switched: roster.ger (not permitted).", false},
      {"sticky root's folder, ger.bak root's", "chown root . && chmod 1777 . && chown root ger.bak",
       true, "Rosters not switched: ger.bak (not permitted).", false},
      {"sticky root's folder, two rosters root's",
       "chown root . && chmod 1777 . && chown root roster.dat roster.brt", true,
       "Rosters not switched: roster.dat, roster.brt (not permitted).", false},
      // The folder's owner, and root, may move any file of a sticky folder.
      {"sticky player's folder, roster.brt root's", "chmod 1777 . && chown root roster.brt", true,
       "", false},
      {"sticky root's folder, run by root", "chown root . && chmod 1777 . && chown root roster.brt",
       false, "", false},
      {"a file mounted on roster.brt", "mount --bind ../elsewhere roster.brt", false,
       "Rosters not switched: roster.brt (in use).", true},
      {"a file mounted on ger.bak", "mount --bind ../elsewhere ger.bak", false,
       "Rosters not switched: ger.bak (in use).", true},
      {"roster.brt immutable", "chattr +i roster.brt", false,
       "Rosters not switched: roster.brt (not permitted).", true},
      {"ger.bak append-only", "chattr +a ger.bak", false,
       "Rosters not switched: ger.bak (not permitted).", true},
      {"the folder append-only", "chattr +a .", false,
       "Rosters not switched: directory (not permitted).", true},
      {"the folder immutable", "chattr +i .", false,
       "Rosters not switched: directory (not permitted).", false},
  };
  const bool preload = preload_reaches_program();
  for (const auto& [c, without_statx] : with_and_without_statx(cases)) {
    SCOPED_TRACE(std::string(c.what) + (without_statx ? ", without statx" : ""));
#ifdef KORVANE_GENERIC_POSIX
    if (c.linux_only) continue;
#endif
    if (without_statx && !preload) continue;
    shared_temp_dir root;
    std::string game = root / "game", reference = root / "reference";
    make_standin(game, {});
    write_file(game + "/roster.ger", "older Luftwaffe roster");
    write_file(game + "/ger.bak", "oldest Luftwaffe roster");
    write_file(root / "elsewhere", "a file from elsewhere");
    fs::copy(game, reference, fs::copy_options::recursive);
    give_to_nobody(game);
    ASSERT_EQ(run_program(KORVANE_BINARY, reference, "2\n").status, 0);
    // A copy the other user can reach, wherever the build is.
    std::string program = root / "korvane";
    fs::copy_file(KORVANE_BINARY, program);
    std::string command = "'" + program + "'";
    if (without_statx)
      command = std::string("env ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD='" FAIL_OPS
                            "' KORVANE_FAIL='statx * ENOSYS' ") +
                command;
    if (c.as_player) command = "setpriv --reuid=65534 --regid=65534 --clear-groups -- " + command;
    dir_contents before = roster_files_in(game);
    // The flags are taken off again so that the folder can be removed.
    std::string script = std::string(c.setup) + " || exit 99; status=0; printf '2\\n' | " +
                         command + " || status=$?; chattr -i -a . roster.brt ger.bak 2>/dev/null;" +
                         " exit $status";
    bool mounts = std::string(c.setup).find("mount ") != std::string::npos;
    if (mounts && !mount_namespace) {
      std::printf("skipped \"%s\": no mount namespace here\n", c.what);
      continue;
    }
    std::vector<std::string> shell = {"/bin/sh", "-c", script};
    if (mounts) shell.insert(shell.begin(), {"/usr/bin/unshare", "-m"});
    started_program p = start_program(shell, game);
    run_result run = finish_program(p, "");
    if (run.status == 99) {
      std::printf("skipped \"%s\": this system cannot set it up\n", c.what);
      continue;
    }
    // Without statx a folder's own flags are not seen: the file whose move
    // it refused is named.
    bool folder = c.report.find("directory") != std::string::npos;
    if (without_statx && folder)
      EXPECT_EQ(report_of(run.output).rfind("Rosters not switched: ", 0), 0u) << run.output;
    else
      EXPECT_EQ(report_of(run.output), c.report);
    if (c.report.empty()) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(roster_files_in(game), roster_files_in(reference));
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(roster_files_in(game), before);
    }
  }
}

}  // namespace
