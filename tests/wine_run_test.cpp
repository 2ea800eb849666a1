// The Windows program under Wine against the Linux one: the same stand-in
// directory and the same keys end with the same files, the same names
// (ignoring letter case), the same output and the same exit status.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "program.h"
#include "standin.h"
#include "terminal.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> folded(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& [name, contents] : snapshot(dir)) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(out.count(lower), 0u) << lower << " twice";
    out[lower] = contents;
  }
  return out;
}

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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir root;
    std::string linux_dir = root / "linux", windows_dir = root / "windows";
    make_standin(linux_dir, c.options);
    c.change(linux_dir);
    fs::copy(linux_dir, windows_dir, fs::copy_options::recursive);

    run_result on_linux = run_program(KORVANE_BINARY, linux_dir, c.keys);
    started_program p = start_program({"/usr/bin/env", "wine", KORVANE_WINDOWS_EXE}, windows_dir);
    run_result on_windows = finish_program(p, c.keys);

    EXPECT_EQ(on_linux.status, c.status);
    EXPECT_EQ(on_windows.status, on_linux.status);
    EXPECT_EQ(on_windows.output, on_linux.output);
    EXPECT_EQ(folded(windows_dir), folded(linux_dir));
  }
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
  // was denied, which the program reads as a refused right.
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
  temp_dir root;
  terminal_session term({"wine", KORVANE_WINDOWS_PROBE}, root.path);
  EXPECT_TRUE(term.wait_for([&] { return term.shows("held through Ctrl-C"); }));
  term.wait_exit();
  EXPECT_FALSE(term.shows("went on after release"));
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

}  // namespace
