// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// The Windows program under Wine against the Linux one: the same stand-in
// directory and the same keys end with the same files, the same names
// (ignoring letter case), the same output and the same exit status.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "comparison.h"
#include "player_texts.h"
#include "program.h"
#include "roster_model.h"
#include "standin.h"
#include "terminal.h"

namespace fs = std::filesystem;

namespace {

struct wine_case {
  const char* what;
  standin_options options;
  std::function<void(const std::string&)> change;
  const char* keys;
  int status;
};

void nothing(const std::string&) {}

TEST(WineRun, EndsAsOnLinux) {
  const wine_case cases[] = {
      {"Luftwaffe", {}, nothing, "1\n", 0},
      {"Royal Air Force, upper case", {.upper_case = true}, nothing, "2\n", 0},
      {"USAAF after wrong keys", {.service_byte = 1}, nothing, "ab\n3\n", 0},
      {"USAAF, upper case, from the RAF",
       {.service_byte = 1, .upper_case = true},
       nothing,
       "3\n",
       0},
      {"load files missing or folders",
       {},
       [](const std::string& d) {
         fs::remove(d + "/p51.gl");
         fs::remove(d + "/b26.gl");
         fs::create_directory(d + "/b26.gl");
       },
       "2\n",
       1},
      {"a gauge file and a saved roster missing",
       {},
       [](const std::string& d) {
         fs::remove(d + "/gatlg.bm");
         fs::remove(d + "/roster.usa");
       },
       "3\n",
       0},
      {"an unknown service byte", {.service_byte = 7}, nothing, "1\n", 1},
      {"a short service file",
       {},
       [](const std::string& d) { write_file(d + "/service0.dat", "SERV"); },
       "2\n",
       1},
      {"no service file",
       {},
       [](const std::string& d) { fs::remove(d + "/service0.dat"); },
       "2\n",
       1},
      {"the active roster cannot be saved",
       {},
       [](const std::string& d) {
         write_file(d + "/roster.ger", "an old saved roster");
         fs::create_directory(d + "/ger.bak");
       },
       "2\n",
       1},
      {"not the game's directory",
       {},
       [](const std::string& d) {
         fs::remove_all(d);
         fs::create_directory(d);
         write_file(d + "/readme.txt", "mine");
       },
       "1\n",
       1},
      {"input ends", {}, nothing, "x\n", 2},
  };
  std::vector<run_case> runs;
  for (const auto& c : cases)
    runs.push_back({c.what,
                    [c](const std::string& d) {
                      make_standin(d, c.options);
                      c.change(d);
                    },
                    c.keys});
  linux_piped on_linux;
  by_command under_wine(std::string("wine '") + KORVANE_WINDOWS_EXE + "'");
  expect_alike(runs, on_linux, under_wine, {},
               [&](size_t i, const run_outcome& r) { EXPECT_EQ(r.status, cases[i].status); });
}

TEST(WineRun, AReadOnlyDirectoryAsOnLinux) {
  temp_dir root;
  std::string game = root / "game";
  make_standin(game, {});
  bool skipped_linux, skipped_windows;
  run_result on_linux = run_read_only(std::string("'") + KORVANE_BINARY + "'", game, "1\\n",
                                      root / "linux", skipped_linux);
  // Wine's server opens the program's files for it, so it must run in the
  // same mount namespace: a prefix of the test's own gets a server of its own.
  std::string prefix = "WINEPREFIX='" + (root / "prefix") + "' ";
  run_result on_windows =
      run_read_only(prefix + "wine '" + KORVANE_WINDOWS_EXE + "'", game, "1\\n", root / "windows",
                    skipped_windows, prefix + "wineserver -k");
  if (skipped_linux || skipped_windows)
    GTEST_SKIP() << "no read-only mount here: it needs root and mount namespaces";
  EXPECT_EQ(on_linux.status, 1);
  EXPECT_EQ(on_windows.status, 1);
  // Wine tells a Windows program of a read-only file system only that access
  // was denied, and its volume's flags do not say read-only: the program
  // reads that as a refused right. (Windows says so of a CD's volume.)
  std::string said = report_of(on_windows.output);
  for (size_t at; (at = said.find("not permitted")) != std::string::npos;)
    said.replace(at, 13, "read-only");
  EXPECT_EQ(said, report_of(on_linux.output));
  EXPECT_NE(said.find("(read-only)"), std::string::npos);
  std::string screen = "\x1b[22;1H";
  EXPECT_EQ(on_windows.output.substr(0, on_windows.output.find(screen)),
            on_linux.output.substr(0, on_linux.output.find(screen)));
  EXPECT_EQ(folded(root / "windows"), folded(game));
  EXPECT_EQ(folded(root / "linux"), folded(game));
}

// Ctrl-C while the file steps run waits for them, and ends the program once
// they are done: the Windows console handler, on Wine's console.
TEST(WineRun, CtrlCWhileHeldWaitsForTheRelease) {
  // Ctrl-Break, which Wine does not raise, handed to the handler directly.
  for (const char* how : {"", "break"}) {
    SCOPED_TRACE(*how ? how : "Ctrl-C");
    temp_dir root;
    std::vector<std::string> command = {"wine", KORVANE_WINDOWS_PROBE};
    if (*how) command.push_back(how);
    terminal_session term(command, root.path);
    EXPECT_TRUE(term.wait_for([&] { return term.shows("held through Ctrl-C"); }));
    // STATUS_CONTROL_C_EXIT, of which Wine hands Linux the low byte.
    EXPECT_EQ(term.wait_exit(), 0x3A);
    EXPECT_FALSE(term.shows("went on after release"));
  }
}

// The console's own calls, on a console larger than the screen, and its
// end-of-file key: their tests need a console, which Wine gives them here.
TEST(WineRun, TheConsoleCallsOnAConsoleOfTheirOwn) {
  temp_dir root;
  terminal_session term({"wine", KORVANE_WINDOWS_CONSOLE_TESTS}, root.path);
  int status = term.wait_exit();
  std::string screen;
  for (int r = 1; r <= 25; ++r) screen += term.row(r) + "\n";
  EXPECT_EQ(status, 0) << screen;
}

// Started from a console (cmd.exe here), the program shares it, so it ends
// without asking for Enter; alone in one, it asks (the screen tests).
TEST(WineRun, FromAConsoleItEndsWithoutAskingForEnter) {
  temp_dir root;
  std::string game = root / "game";
  make_standin(game, {});
  terminal_session term({"wine", "cmd", "/c", KORVANE_WINDOWS_EXE}, game);
  ASSERT_TRUE(term.wait_for([&] { return term.waiting_for_key() && term.line_editing_off(); }));
  term.type("2\r");
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_FALSE(term.shows("Press Enter"));
  EXPECT_EQ(snapshot(game)["service0.dat"], standin_service_bytes(1));
}

const std::vector<std::string> windows_program = {"/usr/bin/env", "wine", KORVANE_WINDOWS_EXE};

// Another Windows program holds a file of the game. Held without sharing
// deletion, a roster file that the switch must move or replace stops it
// before anything moves; held without sharing writes, a load, gauge or
// service file is "in use"; held sharing everything, the run goes through.
// Once the holder lets go, the next run does what is left, a parked roster's
// move among it.
TEST(WineRun, AFileHeldByAnotherProgramIsInUseAndNothingIsLost) {
  const struct {
    const char* name;
    const char* share;
    const char* keys;
    int status;
    std::string report;  // "" for none
  } cases[] = {
      {"roster.dat", "none", "2\n", 1, "Rosters not switched: roster.dat (in use)."},
      {"roster.brt", "read", "2\n", 1, "Rosters not switched: roster.brt (in use)."},
      {"ger.bak", "none", "2\n", 1, "Rosters not switched: ger.bak (in use)."},
      // Windows replaces no file that is open, however it is shared.
      {"ger.bak", "all", "2\n", 1, "Rosters not switched: ger.bak (in use)."},
      // Held open only to be read: the backup is still not replaced under it.
      {"ger.bak", "reader", "2\n", 1, "Rosters not switched: ger.bak (in use)."},
      // The game holding its roster open, sharing everything: it can still be moved.
      {"roster.dat", "all", "2\n", 0, ""},
      {"me_109g.gl", "none", "2\n", 1, not_updated(1) + "ME_109G.GL (in use)."},
      {"gaoil.bm", "none", "1\n", 1, "Gauge files not renamed: gaoil.bm (in use)."},
      {"service0.dat", "read", "2\n", 1, "Rosters not switched: service0.dat (in use)."},
      {"me_109g.gl", "all", "2\n", 0, ""},
      // A parked roster that a cut-short run left, held: it stays, with
      // everything else of the rosters.
      {"ger.new", "none", "2\n", 1, "Rosters not switched: ger.new (in use)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " held, sharing " + c.share);
    temp_dir root;
    std::string game = root / "game", reference = root / "reference";
    make_standin(game, {});
    write_file(game + "/roster.ger", "older Luftwaffe roster");
    write_file(game + "/ger.bak", "oldest Luftwaffe roster");
    if (std::string(c.name) == "ger.new") write_file(game + "/ger.new", "parked Luftwaffe roster");
    fs::copy(game, reference, fs::copy_options::recursive);
    run_result on_linux = run_program(KORVANE_BINARY, reference, c.keys);
    ASSERT_EQ(on_linux.status, 0) << on_linux.output;
    auto rosters_before = roster_files_in(game);

    started_program holder =
        start_program({"/usr/bin/env", "wine", KORVANE_WINDOWS_HOLDER, c.name, c.share}, game);
    char held[16] = {};
    ASSERT_GT(read(holder.output, held, sizeof held - 1), 0);
    ASSERT_EQ(std::string(held).rfind("held", 0), 0u) << held;
    started_program p = start_program(windows_program, game);
    run_result run = finish_program(p, c.keys);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(report_of(run.output), c.report);
    if (std::string(c.report).rfind("Rosters", 0) == 0) {
      EXPECT_EQ(roster_files_in(game), rosters_before);
    }
    EXPECT_EQ(finish_program(holder, "").status, 0);

    p = start_program(windows_program, game);
    EXPECT_EQ(finish_program(p, c.keys).status, 0);
    EXPECT_EQ(folded(game), folded(reference));
  }
}

// In a cmd window: the screen is cleared whole of what cmd showed before,
// and a typed line longer than the program's buffer, and than 8 KiB, goes
// with the program whole, none of it left for cmd to run.
TEST(WineRun, InCmdTheScreenIsClearedAndALongLineLeavesNothing) {
  temp_dir root;
  std::string game = root / "game";
  make_standin(game, {});
  fs::copy_file(KORVANE_WINDOWS_EXE, game + "/korvane.exe");
  fs::copy_file(KORVANE_WINDOWS_MARK_LAST_ROW, game + "/mark.exe");
  terminal_session term({"wine", "cmd"}, game);
  bool prompt = term.wait_for([&] { return term.shows("game>") && term.line_editing_off(); });
  // Should cmd not come up, what it showed says why.
  for (int r = 1; r <= 25 && !prompt; ++r) std::printf("%2d|%s|\n", r, term.row(r).c_str());
  ASSERT_TRUE(prompt);
  // More lines than the window has rows.
  std::string echoes = "echo EARLIER";
  for (int i = 1; i < 30; ++i) echoes += " & echo EARLIER";
  term.type(echoes + "\r");
  ASSERT_TRUE(term.wait_for([&] {
    for (int r = 1; r <= 25; ++r)
      if (term.row(r).rfind("EARLIER", 0) == 0) return true;
    return false;
  }));
  ASSERT_TRUE(term.wait_for(
      [&] { return term.row(term.cursor_row()).find("game>") != std::string::npos; }));
  // The last row written, in a buffer no larger than the window, where the
  // clear must reach it itself.
  term.type("mark.exe & korvane.exe\r");
  ASSERT_TRUE(term.wait_for([&] { return term.waiting_for_key(); }));
  EXPECT_FALSE(term.shows("EARLIER")) << "what cmd showed is still around the menu";
  EXPECT_EQ(term.row(25), at(1, "")) << "the last row is not cleared";
  term.type("1" + std::string(9000, 'x') + " & echo x> LEAK.TXT\r");
  ASSERT_TRUE(
      term.wait_for([&] { return snapshot(game)["service0.dat"] == standin_service_bytes(2); }));
  term.ends_within(1000);
  term.type("exit\r");
  term.wait_exit();
  auto after = folded(game);
  EXPECT_EQ(after.count("leak.txt"), 0u) << "cmd ran what followed the choice";
  EXPECT_EQ(after["service0.dat"], standin_service_bytes(2));
}

// In a window of its own, an Enter typed before the prompt, with the choice
// or while the run went on, does not close the window before the report
// can be read: only a key pressed after the prompt does.
TEST(WineRun, TheOwnWindowWaitsForAKeyPressedAfterItsPrompt) {
  temp_dir root;
  std::string game = root / "game";
  make_standin(game, {});
  fs::remove(game + "/service0.dat");
  terminal_session term(windows_program, game);
  ASSERT_TRUE(term.wait_for([&] { return term.waiting_for_key() && term.line_editing_off(); }));
  term.type("2\r\r\r");
  ASSERT_TRUE(term.wait_for([&] { return term.shows("Press Enter to close this window."); }));
  EXPECT_FALSE(term.ends_within(1500)) << "the window closed on an Enter typed before its prompt";
  EXPECT_TRUE(term.shows("Rosters not switched: service0.dat (not found)."));
  term.type("\r");
  EXPECT_EQ(term.wait_exit(), 1);
}

// The terminal's rows, for a failure's message.
std::string shown(const terminal_session& term) {
  std::string rows;
  for (int r = 1; r <= 25; ++r) rows += term.row(r) + "\n";
  return rows;
}

// Output to a file while the keys are typed at the console: the file gets
// the same byte stream as the Linux program writes to a pipe, the typed
// keys' echo staying on the console.
TEST(WineRun, OutputToAFileWithKeysTypedAtTheConsole) {
  temp_dir root;
  std::string game = root / "game", linux_dir = root / "linux";
  make_standin(game, {});
  fs::copy(game, linux_dir, fs::copy_options::recursive);
  run_result on_linux = run_program(KORVANE_BINARY, linux_dir, "2\n");
  terminal_session term({"wine", "cmd", "/c", KORVANE_WINDOWS_EXE " > ..\\shown.txt"}, game);
  // The menu is in the file, and the console reads the typed line.
  ASSERT_TRUE(term.wait_for([&] {
    return term.line_editing_off() && fs::exists(root / "shown.txt") &&
           read_file(root / "shown.txt").find("\x1b[16;20H\x1b[K") != std::string::npos;
  })) << read_file(root / "shown.txt");
  term.type("2\r");
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_EQ(read_file(root / "shown.txt"), on_linux.output);
  EXPECT_TRUE(folded(game) == folded(linux_dir)) << "not as on Linux";
}

// Piped in, the menu is written before the program waits for a key; an
// answer that ends without a choice, piped or from a file, changes nothing.
TEST(WineRun, PipedTheMenuComesFirstAndAnInputWithoutAChoiceChangesNothing) {
  temp_dir root;
  std::string game = root / "game";
  make_standin(game, {});
  auto before = snapshot(game);
  started_program p = start_program(windows_program, game);
  std::string shown;
  for (int waited = 0; shown.find(std::end(menu_screen)[-1].text) == std::string::npos;
       waited += 1) {
    pollfd ready = {p.output, POLLIN, 0};
    ASSERT_LT(waited, 100) << "no menu before a key: " << shown;
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[512];
    ssize_t n = read(p.output, buffer, sizeof buffer);
    ASSERT_GT(n, 0) << "the program ended before a key";
    shown.append(buffer, static_cast<size_t>(n));
  }
  run_result piped = finish_program(p, "x");
  EXPECT_EQ(piped.status, 2);
  EXPECT_EQ(report_of(shown + piped.output), no_choice);
  EXPECT_EQ(snapshot(game), before);

  write_file(root / "answer.txt", "ab\r\n7");
  started_program from_file =
      start_program({"wine", "cmd", "/c", KORVANE_WINDOWS_EXE " < ..\\answer.txt"}, game);
  run_result run = finish_program(from_file, "");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(report_of(run.output), no_choice);
  EXPECT_EQ(snapshot(game), before);
}

// In its own window, input that ends without a choice (a wrong key, Ctrl-Z
// and Enter on one line): the rest of that line does not answer the prompt,
// and "No service was chosen" stays up until a key is pressed.
TEST(WineRun, TheOwnWindowKeepsAnInputWithoutAChoiceUp) {
  temp_dir root;
  std::string game = root / "game";
  make_standin(game, {});
  auto before = snapshot(game);
  terminal_session term(windows_program, game);
  ASSERT_TRUE(term.wait_for([&] { return term.waiting_for_key() && term.line_editing_off(); }));
  // Wine's console on a terminal leaves Ctrl-Z to the terminal's signals.
  term.type_past_signals("x\x1a\r");
  ASSERT_TRUE(term.wait_for([&] { return term.shows("Press Enter to close this window."); }))
      << shown(term);
  EXPECT_FALSE(term.ends_within(1500)) << "the window closed on the rest of the typed line";
  EXPECT_TRUE(term.shows(no_choice));
  term.type("\r");
  EXPECT_EQ(term.wait_exit(), 2);
  EXPECT_EQ(snapshot(game), before);
}

// Two runs at once in one folder, the second by another path to it: the
// folder ends as one run after the other leaves it.
TEST(WineRun, TwoRunsAtOnceEndAsOneAfterTheOther) {
  const char* const keys[3] = {"1\n", "2\n", "3\n"};
  temp_dir root;
  std::mt19937 random(1943);
  for (int trial = 0; trial < 6; ++trial) {
    std::string game = root / ("game" + std::to_string(trial));
    make_random_start(game, random);
    fs::create_directory_symlink(game, game + ".link");
    const char* a = keys[random() % 3];
    const char* b = keys[random() % 3];
    SCOPED_TRACE("trial " + std::to_string(trial) + ": " + a[0] + " and " + b[0]);
    auto a_then_b = folded(one_after_the_other(game, root.path, a, b));
    auto b_then_a = folded(one_after_the_other(game, root.path, b, a));
    two_runs runs = run_two_at_once(windows_program, game, a, game + ".link", b, {});
    EXPECT_EQ(runs.first.status, 0) << report_of(runs.first.output);
    EXPECT_EQ(runs.second.status, 0) << report_of(runs.second.output);
    auto after = folded(game);
    EXPECT_TRUE(after == a_then_b || after == b_then_a);
  }
}

// A load file that must grow, on a file system that is full: "disk full",
// on both systems alike.
TEST(WineRun, AFullDiskAsOnLinux) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  temp_dir root;
  std::map<std::string, run_result> runs;
  std::string others = standin_load_files().back(), others_upper = others;
  for (char& c : others_upper) c = static_cast<char>(std::toupper(c));
  for (const std::string system : {"linux", "windows"}) {
    std::string disk = root / system;
    fs::create_directory(disk);
    if (std::system(("mount -t tmpfs -o size=256k tmpfs '" + disk + "'").c_str()) != 0)
      GTEST_SKIP() << "no tmpfs could be mounted here";
    std::string game = disk + "/game";
    make_standin(game, {});
    write_file(game + "/me_109g.gl", "");
    std::system(("dd if=/dev/zero of='" + game + "/filler' bs=4k 2>/dev/null").c_str());
    started_program p = start_program(
        system == "linux" ? std::vector<std::string>{KORVANE_BINARY} : windows_program, game);
    runs[system] = finish_program(p, "2\n");
    EXPECT_EQ(read_file(game + "/me_109g.gl"), "") << system;
    EXPECT_EQ(std::system(("umount '" + disk + "'").c_str()), 0);
  }
  EXPECT_EQ(runs["linux"].status, 1);
  EXPECT_EQ(runs["windows"].status, 1);
  EXPECT_EQ(report_of(runs["linux"].output), not_updated(1) + "ME_109G.GL (disk full).");
  EXPECT_EQ(report_of(runs["windows"].output), report_of(runs["linux"].output));
}

// A file that is itself read-only, as files copied from a CD are. Wine run
// as root writes it all the same, so the Windows program runs here as
// another user, with a Wine prefix of that user's own.
TEST(WineRun, AReadOnlyFileAsAnOrdinaryUser) {
  if (geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  shared_temp_dir root;
  std::string home = root / "home";
  fs::create_directory(home);
  ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
  // Copies the other user can reach, wherever the builds are; Wine's own
  // folders in that user's home, whatever TMPDIR is.
  std::string linux_program = root / "korvane", windows_program_copy = root / "korvane.exe";
  fs::copy_file(KORVANE_BINARY, linux_program);
  fs::copy_file(KORVANE_WINDOWS_EXE, windows_program_copy);
  const std::vector<std::string> as_player = as_nobody(
      {"/usr/bin/env", "HOME=" + home, "TMPDIR=" + home, "WINEPREFIX=" + home + "/prefix"});
  std::map<std::string, run_result> runs;
  std::string others = standin_load_files().back(), others_upper = others;
  for (char& c : others_upper) c = static_cast<char>(std::toupper(c));
  std::string holder_copy = root / "hold_file.exe";
  fs::copy_file(KORVANE_WINDOWS_HOLDER, holder_copy);
  // "held": the read-only file held by another program too, which is what
  // the player must hear of: it is in use.
  for (const std::string system : {"linux", "windows", "held"}) {
    std::string game = root / system;
    make_standin(game, {});
    give_to_nobody(game);
    fs::permissions(game + "/me_109g.gl",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Another user's file, which the player may read but not write: a
    // refused right, not a read-only file.
    ASSERT_EQ(chown((game + "/" + others).c_str(), 0, 0), 0);
    std::vector<std::string> command = as_player;
    if (system == "linux") command.push_back(linux_program);
    if (system != "linux") command.insert(command.end(), {"wine", windows_program_copy});
    started_program holder{};
    if (system == "held") {
      std::vector<std::string> hold = as_player;
      hold.insert(hold.end(), {"wine", holder_copy, "me_109g.gl", "alone"});
      holder = start_program(hold, game);
      char held[16] = {};
      ASSERT_GT(read(holder.output, held, sizeof held - 1), 0);
      ASSERT_EQ(std::string(held).rfind("held", 0), 0u) << held;
    }
    started_program p = start_program(command, game);
    runs[system] = finish_program(p, "2\n");
    if (system == "held") {
      EXPECT_EQ(finish_program(holder, "").status, 0);
    }
  }
  std::vector<std::string> stop_server = as_player;
  stop_server.insert(stop_server.end(), {"wineserver", "-k"});
  started_program stop = start_program(stop_server, root.path);
  finish_program(stop, "");
  EXPECT_EQ(runs["linux"].status, 1);
  EXPECT_EQ(runs["windows"].status, 1);
  EXPECT_EQ(report_of(runs["linux"].output),
            not_updated(2) + "ME_109G.GL (read-only); " + others_upper + " (not permitted).");
  EXPECT_EQ(report_of(runs["windows"].output), report_of(runs["linux"].output));
  EXPECT_EQ(runs["held"].status, 1);
  EXPECT_EQ(report_of(runs["held"].output),
            not_updated(2) + "ME_109G.GL (in use); " + others_upper + " (not permitted).");
}

// The service byte is flushed to the disk: Wine's server makes the flush,
// so it is traced in a prefix of the test's own, whose server the trace starts.
TEST(WineRun, TheServiceByteIsFlushed) {
  const char* prefix = std::getenv("WINEPREFIX");
  if (!prefix) GTEST_SKIP() << "no Wine prefix of the tests' own to copy";
  temp_dir root;
  std::string game = root / "game", own = root / "prefix", log = root / "trace";
  make_standin(game, {});
  // Linked, not copied: a prefix is hundreds of megabytes.
  ASSERT_EQ(std::system(("cp -al '" + std::string(prefix) + "' '" + own + "'").c_str()), 0);
  started_program p =
      start_program({"/usr/bin/env", "WINEPREFIX=" + own, "strace", "-f", "-y", "-e",
                     "trace=fsync,fdatasync", "-o", log, "wine", KORVANE_WINDOWS_EXE},
                    game);
  run_result run = finish_program(p, "2\n");
  started_program stop =
      start_program({"/usr/bin/env", "WINEPREFIX=" + own, "wineserver", "-k"}, game);
  finish_program(stop, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(read_file(log).find("service0.dat>"), std::string::npos) << read_file(log);
}

}  // namespace

namespace {

// Runs the Windows program with `keys` piped in at the root of a drive K:
// that stands for `folder`, in a Wine prefix of the test's own made in
// `work`; `ok` says whether there was a prefix to copy.
run_result run_at_drive_root(const std::string& folder, const std::string& work,
                             const std::string& keys, bool& ok) {
  const char* prefix = std::getenv("WINEPREFIX");
  ok = prefix != nullptr;
  if (!ok) return {};
  std::string own = work + "/prefix";
  // Linked, not copied: a prefix is hundreds of megabytes.
  ok = std::system(("cp -al '" + std::string(prefix) + "' '" + own + "'").c_str()) == 0;
  if (!ok) return {};
  fs::remove(own + "/dosdevices/k:");
  fs::create_directory_symlink(folder, own + "/dosdevices/k:");
  started_program p = start_program(
      {"/usr/bin/env", "WINEPREFIX=" + own, "wine", "cmd", "/c", "k: && " KORVANE_WINDOWS_EXE},
      work);
  run_result run = finish_program(p, keys);
  started_program stop =
      start_program({"/usr/bin/env", "WINEPREFIX=" + own, "wineserver", "-k"}, work);
  finish_program(stop, "");
  return run;
}

// An empty drive root, which has not even "." and "..": the search finds
// nothing, and the folder is no game's, not one that cannot be read.
TEST(WineRun, AnEmptyDriveRootIsNotTheGamesDirectory) {
  temp_dir root;
  std::string drive = root / "drive";
  fs::create_directory(drive);
  bool ok;
  run_result run = run_at_drive_root(drive, root.path, "1\n", ok);
  if (!ok) GTEST_SKIP() << "no Wine prefix of the tests' own to add a drive to";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(report_of(run.output),
            "This does not look like the game's directory: none of its files is here. Nothing "
            "was changed.");
  EXPECT_TRUE(fs::is_empty(drive));
}

// The game at a drive's root, as a drive letter mapped to its folder makes
// it: the search's first entry is a game file, with no "." before it, and
// the run ends as on Linux.
TEST(WineRun, TheGameAtADrivesRootAsOnLinux) {
  temp_dir root;
  std::string drive = root / "drive", linux_dir = root / "linux";
  make_standin(drive, {});
  fs::copy(drive, linux_dir, fs::copy_options::recursive);
  run_result on_linux = run_program(KORVANE_BINARY, linux_dir, "1\n");
  bool ok;
  run_result run = run_at_drive_root(drive, root.path, "1\n", ok);
  if (!ok) GTEST_SKIP() << "no Wine prefix of the tests' own to add a drive to";
  EXPECT_EQ(on_linux.status, 0);
  EXPECT_EQ(run.status, on_linux.status) << report_of(run.output);
  EXPECT_EQ(report_of(run.output), report_of(on_linux.output));
  EXPECT_EQ(folded(drive), folded(linux_dir));
}

}  // namespace

namespace {

const std::string other_run =
    "Another KORVANE run, or another program, holds this folder: nothing was changed.";

// Starts the lock holder in `dir` (a Wine prefix of the test's own where
// `prefix` is not ""), and returns it once it says whether it holds the lock.
started_program hold_lock(const std::string& dir, int wait_ms, std::string& said,
                          const std::string& prefix = "") {
  std::vector<std::string> command = {"/usr/bin/env"};
  if (!prefix.empty()) command.push_back("WINEPREFIX=" + prefix);
  command.insert(command.end(), {"wine", KORVANE_WINDOWS_LOCK_HOLDER, std::to_string(wait_ms)});
  started_program holder = start_program(command, dir);
  char buffer[16] = {};
  if (read(holder.output, buffer, sizeof buffer - 1) <= 0) said = "nothing";
  said = std::string(buffer).substr(0, 4);
  return holder;
}

// Enters pressed while the run waits for another that holds the folder,
// after its choice was read: they are typed ahead of the prompt, and do not
// close the window.
TEST(WineRun, EntersTypedWhileTheRunWaitsDoNotCloseItsWindow) {
  temp_dir root;
  std::string game = root / "game";
  make_standin(game, {});
  // The run first, so that the Wine server it may start holds none of the
  // holder's pipes.
  terminal_session term(windows_program, game);
  ASSERT_TRUE(term.wait_for([&] { return term.waiting_for_key() && term.line_editing_off(); }));
  std::string said;
  started_program holder = hold_lock(game, 0, said);
  ASSERT_EQ(said, "held");
  term.type("2\r");
  // The run waits for the holder's lock; the Enters go ahead of the prompt.
  usleep(500 * 1000);
  term.type("\r\r");
  usleep(300 * 1000);
  EXPECT_EQ(finish_program(holder, "").status, 0);
  ASSERT_TRUE(term.wait_for([&] { return term.shows("Press Enter to close this window."); }));
  EXPECT_FALSE(term.ends_within(1500)) << "the window closed on an Enter typed before its prompt";
  term.type("\r");
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_EQ(snapshot(game)["service0.dat"], standin_service_bytes(1));
}

// One lock for a folder, whatever path leads to it, and none between two
// folders: a run held by another that has the folder, by a link or by a
// second drive letter, waits its five seconds and changes nothing, while a
// run in another folder on the same drive goes on at once.
TEST(WineRun, OneFolderIsOneLockByAnyPathAndTwoFoldersAreTwo) {
  const char* prefix = std::getenv("WINEPREFIX");
  if (!prefix) GTEST_SKIP() << "no Wine prefix of the tests' own to add a drive to";
  temp_dir root;
  std::string game = root / "game", other = root / "other", own = root / "prefix";
  make_standin(game, {});
  make_standin(other, {});
  fs::create_directory_symlink(game, root / "link");
  ASSERT_EQ(std::system(("cp -al '" + std::string(prefix) + "' '" + own + "'").c_str()), 0);
  fs::remove(own + "/dosdevices/j:");
  fs::create_directory_symlink(game, own + "/dosdevices/j:");
  auto before = folded(game);

  std::string said;
  started_program holder = hold_lock(game, 0, said, own);
  ASSERT_EQ(said, "held");
  const struct {
    const char* what;
    std::string dir;
    std::vector<std::string> command;
    int status;
  } cases[] = {
      {"by a link", root / "link", {"wine", KORVANE_WINDOWS_EXE}, 1},
      {"by another drive letter",
       root.path,
       {"wine", "cmd", "/c", "j: && " KORVANE_WINDOWS_EXE},
       1},
      {"another folder", other, {"wine", KORVANE_WINDOWS_EXE}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> command = {"/usr/bin/env", "WINEPREFIX=" + own};
    command.insert(command.end(), c.command.begin(), c.command.end());
    auto started = std::chrono::steady_clock::now();
    started_program p = start_program(command, c.dir);
    run_result run = finish_program(p, "2\n");
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(run.status, c.status);
    if (c.status == 1) {
      EXPECT_EQ(report_of(run.output), other_run);
      EXPECT_GE(took, std::chrono::milliseconds(4500));
    } else {
      EXPECT_EQ(report_of(run.output), "");
      EXPECT_LT(took, std::chrono::milliseconds(4500));
    }
  }
  EXPECT_EQ(folded(game), before);
  EXPECT_EQ(finish_program(holder, "").status, 0);
  started_program stop =
      start_program({"/usr/bin/env", "WINEPREFIX=" + own, "wineserver", "-k"}, root.path);
  finish_program(stop, "");
}

// A run killed while it held the lock leaves it at once to a run that was
// waiting for it; a run that has done its steps lets go of it while its own
// window waits for Enter.
TEST(WineRun, TheLockGoesWithARunThatIsKilledOrDone) {
  temp_dir root;
  std::string game = root / "game";
  make_standin(game, {});
  std::string said;
  started_program killed = hold_lock(game, 0, said);
  ASSERT_EQ(said, "held");
  auto started = std::chrono::steady_clock::now();
  started_program waiting = start_program(windows_program, game);
  ASSERT_EQ(write(waiting.input, "2\n", 2), 2);
  usleep(1000000);
  kill(killed.pid, SIGKILL);
  finish_program(killed, "");
  run_result run = finish_program(waiting, "");
  EXPECT_EQ(run.status, 0) << report_of(run.output);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4500));
  EXPECT_EQ(snapshot(game)["service0.dat"], standin_service_bytes(1));

  terminal_session term(windows_program, game);
  ASSERT_TRUE(term.wait_for([&] { return term.waiting_for_key() && term.line_editing_off(); }));
  term.type("3\r");
  ASSERT_TRUE(term.wait_for([&] { return term.shows("Press Enter to close this window."); }));
  started_program after = hold_lock(game, 0, said);
  EXPECT_EQ(said, "held") << "the run kept the lock while it waited for Enter";
  finish_program(after, "");
  term.type("\r");
  EXPECT_EQ(term.wait_exit(), 0);
}

}  // namespace
