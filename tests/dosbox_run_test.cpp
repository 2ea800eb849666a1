// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// KORVANE.COM in DOSBox against the Linux program: the same start state and
// the same keys end with the same files and names (ignoring letter case, as
// DOS spells them in upper case), the same exit status and the same screen,
// cell for cell, with the cursor where the Linux program leaves it, and
// every cell in the colours the screen had when it started (painted so by
// PAINT.COM, not the default).
//
// DOSBox reads a mounted folder's names once, so every case is laid out
// before it starts, and one DOSBox runs them all from a batch file: each in
// a folder of its own, its keys redirected from a text file (CR LF lines),
// its ERRORLEVEL and then its screen (by SCRDUMP.COM, which reads video
// memory) written to files outside the game's folder. Some cases run it
// under INJECT.COM, which fails the DOS calls a disk can fail; some type
// its keys into DOSBox's window on an X server of the test's own.
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "dos_cases.h"
#include "dos_screen.h"
#include "floppy.h"
#include "program.h"
#include "standin.h"
#include "terminal.h"

namespace fs = std::filesystem;

namespace {

struct dos_result {
  int status = -1;
  screen shown;
};

// The folder that DOSBox mounts as C:, which an ordinary user can reach.
using dos_root = shared_temp_dir;

// Runs `batch` (lines ended by "\n") in one DOSBox with `root` as C:, and
// what `mounts` (autoexec lines) mounts, and
// KORVANE.COM, SCRDUMP.COM and PAINT.COM in it; as "nobody" when `ordinary_user`.
// With `display`, DOSBox shows its window on that X display, and
// `meanwhile` runs while it does.
void run_dosbox(const dos_root& root, const std::string& batch, bool ordinary_user = false,
                const std::string& mounts = "", const std::string& display = "",
                const std::function<void()>& meanwhile = nullptr) {
  fs::copy_file(KORVANE_DOS_COM, root / "KORVANE.COM", fs::copy_options::overwrite_existing);
  fs::copy_file(KORVANE_DOS_SCREEN_DUMP, root / "SCRDUMP.COM",
                fs::copy_options::overwrite_existing);
  fs::copy_file(KORVANE_DOS_PAINT, root / "PAINT.COM", fs::copy_options::overwrite_existing);
  fs::copy_file(KORVANE_DOS_INJECT, root / "INJECT.COM", fs::copy_options::overwrite_existing);
  write_file(root / "RUN.BAT", crlf("@ECHO OFF\n" + batch));
  write_file(root / "dosbox.conf",
             "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncycles=max\n"
             "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[autoexec]\nmount c \"" +
                 root.path + "\"\n" + mounts + "c:\ncall RUN.BAT\nexit\n");
  // DOSBox keeps a configuration of its own in the home folder: a fresh one here.
  fs::create_directories(root / ".home");
  if (ordinary_user) give_to_nobody(root.path);
  std::vector<std::string> command = {
      "/usr/bin/env",
      "HOME=" + (root / ".home"),
      display.empty() ? "SDL_VIDEODRIVER=dummy" : "DISPLAY=" + display,
      "SDL_AUDIODRIVER=dummy",
      "timeout",
      "120",
      "dosbox",
      "-conf",
      root / "dosbox.conf",
      "-noconsole"};
  if (ordinary_user) command = as_nobody(command);
  started_program p = start_program(command, root.path);
  if (meanwhile) meanwhile();
  run_result r = finish_program(p, "");
  EXPECT_EQ(r.status, 0) << r.output;
}

// The lines of RUN.BAT that paint the screen and run `program` in \Gnnn of
// `drive` with the keys of `keys` (C:\Knnn.TXT unless told), and write its
// ERRORLEVEL to C:\Rnnn.TXT and its screen to C:\Snnn.TXT.
std::string case_lines(size_t i, const std::string& program, const std::string& keys = "",
                       const std::string& drive = "C:") {
  std::string k = keys.empty() ? "C:\\" + short_name('K', i) + ".TXT" : keys;
  return "C:\\PAINT.COM\n" + drive + "\nCD \\" + short_name('G', i) + "\n" + program + " < " + k +
         "\n" + errorlevel_to("C:\\" + short_name('R', i) + ".TXT", std::to_string(i)) +
         "C:\\SCRDUMP.COM C:\\" + short_name('S', i) + ".TXT\nC:\n";
}

// The same for KORVANE, under INJECT.COM with `inject`'s rules where given.
std::string run_case_lines(size_t i, const std::string& inject = "") {
  return case_lines(
      i, inject.empty() ? "C:\\KORVANE.COM" : "C:\\INJECT.COM C:\\KORVANE.COM " + inject);
}

// What case `i` left: its ERRORLEVEL and its screen (-1 and none if it left nothing).
dos_result result_of(const dos_root& root, size_t i) {
  dos_result result;
  for (const char* suffix : {".TXT", ".txt"}) {
    std::string r = root / (short_name('R', i) + suffix), s = root / (short_name('S', i) + suffix);
    if (fs::exists(r)) result.status = std::stoi(read_file(r));
    if (fs::exists(s)) result.shown = dumped(read_file(s));
  }
  return result;
}

// What each case left in `dos`: its status, its screen and its folder.
void take_results(const dos_root& dos, const std::vector<run_case>& cases,
                  std::vector<run_outcome>& outcomes) {
  for (size_t i = 0; i < cases.size(); ++i) {
    dos_result r = result_of(dos, i);
    outcomes[i].status = r.status;
    outcomes[i].shown = r.shown;
    take_folder(cases[i], dos / short_name('G', i), outcomes[i]);
  }
}

// KORVANE.COM in one DOSBox, each case's answer from a file; as "nobody"
// when `ordinary_user`.
class dosbox_from_file final : public environment {
 public:
  explicit dosbox_from_file(bool ordinary_user = false) : ordinary_user_(ordinary_user) {}
  std::vector<run_outcome> run(const std::vector<run_case>& cases) override {
    dos_root dos;
    std::string batch;
    std::vector<run_outcome> outcomes(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
      lay_out(cases[i], dos / short_name('G', i), outcomes[i]);
      write_file(dos / (short_name('K', i) + ".TXT"), crlf(cases[i].keys));
      batch += run_case_lines(i, cases[i].inject);
    }
    run_dosbox(dos, batch, ordinary_user_);
    take_results(dos, cases, outcomes);
    return outcomes;
  }

 private:
  bool ordinary_user_;
};

// Runs every case on Linux and in DOSBox, and compares, the colours too;
// as "nobody" when `ordinary_user` (on Linux too).
void expect_as_on_linux(const std::vector<run_case>& cases, bool ordinary_user = false,
                        const std::function<void(size_t, const run_outcome&)>& also = nullptr) {
  linux_piped on_linux(ordinary_user);
  dosbox_from_file on_dos(ordinary_user);
  expect_alike(cases, on_linux, on_dos, {}, [&](size_t i, const run_outcome& r) {
    EXPECT_EQ(cells_not_in(r.shown, painted), 0) << "the colours found at the start";
    if (also) also(i, r);
  });
}

TEST(DosboxRun, ScreensAndReportsAsOnLinux) {
  const std::vector<run_case> cases = reporting_cases();
  expect_as_on_linux(cases, false, [&](size_t i, const run_outcome& r) {
    if (cases[i].what == "a missing load file") {
      EXPECT_EQ(r.status, 1);
    }
  });
}

// The menu is drawn over a screen that held text, every cell of it: the
// clear blanks it all.
TEST(DosboxRun, TheMenuClearsAScreenFullOfText) {
  dos_root dos, linux_root;
  make_standin(dos / "G000", {});
  make_standin(linux_root / "G000", {});
  write_file(dos / "K000.TXT", crlf("x\n2\n"));
  std::string batch = run_case_lines(0);
  batch.replace(0, std::strlen("C:\\PAINT.COM"), "C:\\PAINT.COM 1E T");
  run_dosbox(dos, batch);
  run_result on_linux = run_program(KORVANE_BINARY, linux_root / "G000", "x\n2\n");
  dos_result r = result_of(dos, 0);
  EXPECT_EQ(r.status, on_linux.status);
  EXPECT_EQ(r.shown, rendered(on_linux.output)) << "DOS:\n"
                                                << r.shown << "Linux:\n"
                                                << rendered(on_linux.output);
  EXPECT_EQ(cells_not_in(r.shown, painted), 0) << "the colours found at the start";
}

// Every reason that comes from the system, as DOS gives it: made to come
// here where DOSBox or INJECT.COM gives it, the reason told by a check of
// the program's own (by_check) among them; otherwise named where it is made
// (a test that ExcuseRows checks). A reason with no row fails.
TEST(DosboxRun, DosGivesEveryReasonItCan) {
  const struct {
    file_status status;
    const char* elsewhere;  // the test that makes it; "" for here
  } reasons[] = {
      {file_status::not_found, ""},
      // Told by the folder's attributes.
      {file_status::not_a_file, ""},
      {file_status::read_only, "DosboxRun.AReadOnlyLoadFileAsOnLinux"},
      // The listing tells a taken name before DOS is asked: INJECT.COM makes DOS's own.
      {file_status::taken, ""},
      {file_status::not_permitted, "DosboxRun.ALoadFileTheHostWillNotOpenIsRefused"},
      // DOSBox runs one program, and has no sharing: INJECT.COM makes it.
      {file_status::in_use, "DosboxRun.ACriticalErrorIsItsCallsReasonAlone"},
      // DOSBox takes writes to a full disk as made: FreeDOS refuses them.
      {file_status::no_space, "FreedosRun.AFullFloppySaysDiskFull"},
      // A critical error, made by INJECT.COM here and by the floppy on FreeDOS.
      {file_status::io_error, "DosboxRun.ACriticalErrorIsItsCallsReasonAlone"},
  };
  expect_a_row_for_each_reason_from_the_system(reasons);
  const std::vector<run_case> cases = {
      {"a missing load file and one that is a folder",
       [](const std::string& d) {
         make_standin(d, {});
         fs::remove(d + "/p51.gl");
         fs::remove(d + "/b26.gl");
         fs::create_directory(d + "/b26.gl");
       },
       "2\n"},
      {"a rename whose new name DOS says exists", standin, "2\n", "56 ROSTER.DAT ERR 0 50 0 1",
       "rename roster.dat EEXIST 1"}};
  expect_as_on_linux(cases, false, [](size_t i, const run_outcome& r) {
    EXPECT_EQ(r.status, 1);
    if (i == 0) {
      EXPECT_EQ(r.shown.rows.at(21).substr(0, 74),
                (not_updated(2) + "P51.GL (not found); B26.GL (not a file).").substr(0, 74));
    } else {
      EXPECT_EQ(r.shown.rows.at(21),
                at(1, "Rosters not switched: roster.dat (could not be changed)."));
    }
  });
}

// Random start states: which service the byte records, which rosters and
// backups there are, the choice, and which names are in upper case.
TEST(DosboxRun, RandomStartsEndAsOnLinux) {
  std::mt19937 random(20261224);
  expect_as_on_linux(random_cases(random, 48, true));
}

}  // namespace

namespace {

// A load file that the system will not let the program write. DOSBox marks
// no host file read-only, and its own FAT keeps no read-only mark from a
// write: a host file without write permission is what it can show, to an
// ordinary user (root writes anything).
TEST(DosboxRun, AReadOnlyLoadFileAsOnLinux) {
  const std::vector<run_case> cases = {
      {"a read-only load file",
       [](const std::string& d) {
         make_standin(d, {});
         fs::permissions(d + "/p51.gl",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "2\n"},
      // Each is tried for reading alone, which must let its handle go:
      // DOS gives a program 20.
      {"every load file read-only",
       [](const std::string& d) {
         make_standin(d, {});
         for (const std::string& name : standin_load_files())
           fs::permissions(d + "/" + name,
                           fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "2\n"},
  };
  expect_as_on_linux(cases, getuid() == 0, [](size_t i, const run_outcome& r) {
    EXPECT_EQ(r.status, 1);
    if (i == 0) {
      EXPECT_EQ(r.shown.rows.at(21), at(1, not_updated(1) + "P51.GL (read-only)."));
    }
  });
}

}  // namespace

namespace {

// Ctrl-C or Ctrl-Break: DOS calls int 23h, which the probe raises itself.
// Before the choice it ends the program at once; once held, the program
// goes on to the release and then ends, both with ERRORLEVEL 3.
TEST(DosboxRun, CtrlCEndsAtOnceOrOnceReleased) {
  dos_root dos;
  fs::copy_file(KORVANE_DOS_INTERRUPT_PROBE, dos / "INTPROBE.COM");
  std::string batch;
  for (int held = 0; held < 2; ++held) {
    std::string n = std::to_string(held);
    batch += std::string("C:\\INTPROBE.COM") + (held ? " HELD" : "") + " >C:\\P" + n + ".TXT\n";
    batch += errorlevel_to("C:\\Q" + n + ".TXT", "P" + n);
  }
  run_dosbox(dos, batch);
  auto left = [&](const std::string& name) {
    for (const std::string& spelling : {name + ".TXT", lower_case(name) + ".txt"})
      if (fs::exists(dos / spelling)) return read_file(dos / spelling);
    return std::string("(none)");
  };
  EXPECT_EQ(left("P0"), "");
  EXPECT_EQ(std::stoi(left("Q0")), 3);
  EXPECT_EQ(left("P1"), "held through Ctrl-C\r\n");
  EXPECT_EQ(std::stoi(left("Q1")), 3);
}

// DOSBox leaves a Ctrl-C or Ctrl-Break typed during the file steps in the
// keyboard's buffer, and calls no handler: the release takes it as the
// handler would have, behind other keys too. Another key goes, and the run
// goes on.
TEST(DosboxRun, ACtrlCLeftInTheKeyboardBufferIsTakenAtTheRelease) {
  dos_root dos;
  fs::copy_file(KORVANE_DOS_INTERRUPT_PROBE, dos / "INTPROBE.COM");
  const struct {
    const char* mode;
    const char* said;
    int status;
  } cases[] = {
      {"KEY", "a key in the buffer\r\n", 3},
      {"BREAK", "a key in the buffer\r\n", 3},
      {"OTHER", "a key in the buffer\r\nwent on after release\r\n", 0},
      // Every key typed meanwhile is looked at, not only the first.
      {"SECOND", "a key in the buffer\r\n", 3},
  };
  std::string batch;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string n = std::to_string(i);
    batch += std::string("C:\\INTPROBE.COM ") + cases[i].mode + " >C:\\P" + n + ".TXT\n" +
             errorlevel_to("C:\\Q" + n + ".TXT", "P" + n);
  }
  // What is left in the buffer after the last would reach this line.
  batch += "ECHO none >C:\\LEFT.TXT\n";
  run_dosbox(dos, batch);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].mode);
    std::string n = std::to_string(i);
    EXPECT_EQ(read_file(dos / ("P" + n + ".TXT")), cases[i].said);
    EXPECT_EQ(std::stoi(read_file(dos / ("Q" + n + ".TXT"))), cases[i].status);
  }
}

}  // namespace

namespace {

// KORVANE in \G000 of the FAT image `image`, which DOSBox mounts as D:
// (imgmount), with `keys` from a file: what it left.
dos_result run_on_image(const dos_root& dos, const std::string& image, const std::string& keys) {
  write_file(dos / "K000.TXT", crlf(keys));
  run_dosbox(dos, case_lines(0, "C:\\KORVANE.COM", "", "D:"), false,
             "imgmount d \"" + image + "\" -t floppy\n");
  return result_of(dos, 0);
}

// On a FAT image that DOSBox mounts (imgmount), DOSBox's own FAT driver
// ignores DOS's read-only mark: KORVANE checks the mark itself.
TEST(DosboxRun, OnAFatImageTheReadOnlyMarkHolds) {
  if (!floppy_tools_here()) GTEST_SKIP() << "no mtools or mkfs.fat here";
  dos_root dos;
  temp_dir work;
  std::string marked = work / "marked";
  fs::create_directories(marked);
  make_standin(marked + "/G000", {});
  std::string image = dos / "MARKED.IMG";
  make_floppy(image, marked, work.path);
  must_run({"mattrib", "-i", image, "+r", "::G000/P47.GL"});
  dos_result r = run_on_image(dos, image, "3\n");
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(r.shown.rows.size(), 25u) << "no screen";
  EXPECT_EQ(r.shown.rows[21], at(1, not_updated(1) + "P47.GL (read-only).")) << r.shown;
  temp_dir left;
  copy_out(image, "G000", left.path);
  EXPECT_EQ(read_file(left / "p47.gl"), read_file(marked + "/G000/p47.gl"));
  EXPECT_NE(read_file(left / "p51.gl"), read_file(marked + "/G000/p51.gl")) << "the others written";
}

}  // namespace

namespace {

// A full FAT image: DOSBox's driver takes a write past its free space as
// made and keeps nothing of it, so the load file that must grow is refused
// before its write, as DOS reports a full disk, and the image stays sound.
TEST(DosboxRun, AFullFatImageSaysDiskFull) {
  if (!floppy_tools_here()) GTEST_SKIP() << "no mtools or mkfs.fat here";
  dos_root dos;
  temp_dir work;
  std::string start = work / "start";
  fs::create_directories(start);
  short_load_file("p51.gl", 0)(start + "/G000");
  std::string image = dos / "FULL.IMG";
  make_floppy(image, start, work.path);
  fill_floppy(image, "FULL.BIN", 'F', work.path);
  dos_result r = run_on_image(dos, image, "3\n");
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(r.shown.rows.size(), 25u) << "no screen";
  EXPECT_EQ(r.shown.rows[21], at(1, not_updated(1) + "P51.GL (disk full).")) << r.shown;
  EXPECT_TRUE(run_tool({"fsck.fat", "-n", image}, work / "fsck.txt"))
      << read_file(work / "fsck.txt");
  temp_dir left;
  copy_out(image, "G000", left.path);
  EXPECT_EQ(read_file(left / "p51.gl"), "");
  EXPECT_NE(read_file(left / "p47.gl"), read_file(start + "/G000/p47.gl")) << "the others written";
}

// A load file that DOSBox's host will not let the program even read is
// listed, and then refused: "not permitted", not "not found". (The Linux
// program calls the player's own such file read-only, by its owner, which
// DOS cannot see.) Run as an ordinary user, as root reads anything.
TEST(DosboxRun, ALoadFileTheHostWillNotOpenIsRefused) {
  dos_root dos;
  std::string game = dos / "G000";
  make_standin(game, {});
  fs::permissions(game + "/p47.gl", fs::perms::none);
  write_file(dos / "K000.TXT", crlf("2\n"));
  run_dosbox(dos, run_case_lines(0), getuid() == 0);
  dos_result r = result_of(dos, 0);
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(r.shown.rows.size(), 25u) << "no screen";
  EXPECT_EQ(r.shown.rows[21], at(1, not_updated(1) + "P47.GL (not permitted).")) << r.shown;
}

}  // namespace

namespace {

// A disk that fails as only a real one, or an older DOS, does: INJECT.COM
// makes the calls fail, and fail_ops makes the Linux program's fail the
// same way. Each case ends as on Linux.
TEST(DosboxRun, CallsThatFailEndAsOnLinux) {
  SKIP_WITHOUT_PRELOAD();
  const std::vector<run_case> cases = failing_call_cases();
  expect_as_on_linux(cases, false, [&](size_t i, const run_outcome& r) {
    if (i == 3) {
      EXPECT_EQ(r.status, 0);
    }
  });
}

}  // namespace

namespace {

// DOS's replace is a delete and then a rename: where the rename then fails,
// the older backup is gone, and said so, and the rest of the switch is put
// back, the newer saved roster under its own name again.
TEST(DosboxRun, ARenameThatFailsAfterTheBackupIsDeletedLosesOnlyTheBackup) {
  dos_root dos;
  std::string game = dos / "G000";
  with_older_rosters(game);
  auto before = folded(roster_files_in(game));
  write_file(dos / "K000.TXT", crlf("2\n"));
  run_dosbox(dos, run_case_lines(0, "56 GER.NEW ERR 0 05 0 1"));
  dos_result r = result_of(dos, 0);
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(r.shown.rows.size(), 25u) << "no screen";
  std::string said;
  for (const std::string& row : r.shown.rows) said += row;
  EXPECT_NE(
      said.find("Rosters not switched: ger.bak (not permitted). The earlier ger.bak is gone."),
      std::string::npos)
      << r.shown;
  before.erase("ger.bak");
  EXPECT_EQ(folded(roster_files_in(game)), before);
}

// Where DOS does not allow Fail, the handler says that the disk failed and
// answers Abort, which ends the run there (INJECT.COM ends it with
// ERRORLEVEL 7 on Abort), with nothing after the message; the run's order
// leaves a state that the next run puts right: it ends as one run on Linux
// does.
TEST(DosboxRun, WhereFailIsNotAllowedTheNextRunPutsTheFolderRight) {
  const struct {
    const char* what;
    const char* inject;
  } cases[] = {
      {"on a load file's write", "40 P51.GL CRITNF 0A 07 0 1"},
      {"on the rename that saves the active roster", "56 ROSTER.DAT CRITNF 0A 07 0 1"},
      {"on the service byte's write", "40 SERVICE0.DAT CRITNF 0A 07 0 1"},
      {"on Commit File of the service byte", "68 SERVICE0.DAT CRITNF 0A 07 0 1"},
  };
  dos_root dos, linux_root;
  std::string batch;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string g = short_name('G', i), n = std::to_string(i);
    make_standin(dos / g, {.service_byte = 1});
    make_standin(linux_root / g, {.service_byte = 1});
    batch += "C:\\PAINT.COM\nCD \\" + g + "\nC:\\INJECT.COM C:\\KORVANE.COM " + cases[i].inject +
             " < C:\\K.TXT\n" + errorlevel_to("C:\\" + short_name('R', i) + ".TXT", n) +
             "C:\\SCRDUMP.COM C:\\" + short_name('S', i) + ".TXT\nC:\\KORVANE.COM < C:\\K.TXT\n" +
             errorlevel_to("C:\\" + short_name('Q', i) + ".TXT", "Q" + n) + "CD \\\n";
  }
  write_file(dos / "K.TXT", crlf("3\n"));
  run_dosbox(dos, batch);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    std::string g = short_name('G', i);
    run_result on_linux = run_program(KORVANE_BINARY, linux_root / g, "3\n");
    dos_result first = result_of(dos, i);
    ASSERT_EQ(first.shown.rows.size(), 25u) << "no screen";
    std::string said;
    for (const std::string& row : first.shown.rows) said += row;
    EXPECT_NE(said.find("The disk failed, and KORVANE can do nothing more in this run. Run it "
                        "again:"),
              std::string::npos)
        << first.shown;
    size_t end = said.find("it puts the folder right.");
    ASSERT_NE(end, std::string::npos) << first.shown;
    end += std::strlen("it puts the folder right.");
    EXPECT_EQ(said.find_first_not_of(' ', end), std::string::npos) << "the message ends there\n"
                                                                   << first.shown;
    EXPECT_EQ(first.status, 7) << "the run ended at the message";
    std::string second = read_file(dos / (short_name('Q', i) + ".TXT"));
    EXPECT_EQ(std::stoi(second), on_linux.status);
    EXPECT_EQ(folded(dos / g), folded(linux_root / g));
  }
}

}  // namespace

namespace {

// The paragraphs of memory that KORVANE.COM says it needs (its file, data
// and stack), from the symbol its build gives them.
int paragraphs_needed(const std::string& scratch) {
  std::string elf = fs::path(KORVANE_DOS_COM).replace_extension(".elf");
  std::string out = scratch + "/nm.txt";
  must_run({"sh", "-c", "nm '" + elf + "' >'" + out + "'"});
  std::string symbols = read_file(out);
  size_t at = symbols.find(" A korvane_paragraphs");
  if (at == std::string::npos || at < 8)
    throw std::runtime_error("no korvane_paragraphs in " + elf);
  return static_cast<int>(std::stoul(symbols.substr(at - 8, 8), nullptr, 16));
}

// With less memory than it needs, KORVANE says so and changes nothing; with
// what it needs, it runs, and writes nothing beyond it (INJECT.COM looks).
// DOS gives a program its environment first, out of the same memory: a
// little more is left for that.
TEST(DosboxRun, TheMemoryItNeedsIsWhatItSays) {
  dos_root dos;
  temp_dir scratch;
  int needed = paragraphs_needed(scratch.path);
  const struct {
    int paragraphs;
    int status;
  } cases[] = {{needed - 64, 1}, {needed + 64, 0}};
  std::string batch;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string g = short_name('G', i);
    make_standin(dos / g, {});
    batch += "CD \\" + g + "\nC:\\INJECT.COM C:\\KORVANE.COM MEM " +
             std::to_string(cases[i].paragraphs) + " < C:\\K.TXT > C:\\" + short_name('O', i) +
             ".TXT\n" + errorlevel_to("C:\\" + short_name('R', i) + ".TXT", std::to_string(i)) +
             "CD \\\n";
  }
  write_file(dos / "K.TXT", crlf("2\n"));
  run_dosbox(dos, batch);
  std::string untouched = scratch / "untouched";
  make_standin(untouched, {});
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].paragraphs);
    EXPECT_EQ(std::stoi(read_file(dos / (short_name('R', i) + ".TXT"))), cases[i].status);
    std::string output = read_file(dos / (short_name('O', i) + ".TXT"));
    bool refused = cases[i].status == 1;
    EXPECT_EQ(output == "Not enough memory for KORVANE.\r\n", refused) << output;
    EXPECT_EQ(folded(dos / short_name('G', i)) == folded(untouched), refused);
  }
}

}  // namespace

namespace {

// Standard output redirected to a file, on the drive of the game's folder
// and on another: the byte stream of control sequences, as the Linux
// program writes to a pipe. (A file's device word holds its drive's number
// where a device's holds its flags.)
TEST(DosboxRun, OutputToAFileOnAnyDriveIsTheLinuxProgramsStream) {
  dos_root dos, linux_root;
  fs::create_directories(dos / "OTHER");
  const char* files[] = {"C:\\O000.TXT", "D:\\O001.TXT"};
  std::string batch;
  for (size_t i = 0; i < std::size(files); ++i) {
    std::string g = short_name('G', i);
    make_standin(dos / g, {});
    make_standin(linux_root / g, {});
    batch += "CD \\" + g + "\nC:\\KORVANE.COM < C:\\K.TXT > " + files[i] + "\n" +
             errorlevel_to("C:\\" + short_name('R', i) + ".TXT", std::to_string(i)) + "C:\nCD \\\n";
  }
  write_file(dos / "K.TXT", crlf("x\n3\n"));
  run_dosbox(dos, batch, false, "mount d \"" + (dos / "OTHER") + "\"\n");
  for (size_t i = 0; i < std::size(files); ++i) {
    SCOPED_TRACE(files[i]);
    std::string g = short_name('G', i);
    run_result on_linux = run_program(KORVANE_BINARY, linux_root / g, "x\n3\n");
    std::string written = i == 0 ? dos / "O000.TXT" : dos / "OTHER/O001.TXT";
    ASSERT_TRUE(fs::exists(written));
    EXPECT_EQ(read_file(written), on_linux.output);
    EXPECT_EQ(std::stoi(read_file(dos / (short_name('R', i) + ".TXT"))), on_linux.status);
    EXPECT_EQ(folded(dos / g), folded(linux_root / g));
  }
}

// An X server of the test's own (Xvfb), on a display it picks, for a
// DOSBox window that takes real key events from xdotool.
class x_server {
 public:
  x_server() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("no pipe");
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("timeout", "timeout", "170", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
             "1024x768x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The number and its newline come in two writes: the pipe stays open
    // until both are in, or the server's second write fails and it ends.
    std::string number;
    char c = 0;
    while (number.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty() || c != '\n') throw std::runtime_error("Xvfb did not start");
    display_ = ":" + number;
  }
  ~x_server() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  x_server(const x_server&) = delete;
  x_server& operator=(const x_server&) = delete;

  const std::string& display() const { return display_; }

  // xdotool with these arguments, on this display.
  bool xdotool(const std::vector<std::string>& args, const std::string& log = "/dev/null") const {
    std::vector<std::string> command = {"env", "DISPLAY=" + display_, "timeout", "60", "xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    return run_tool(command, log);
  }

  // Gives the keyboard to the window named `name` once it is there; with
  // no window manager to do it, the focus is set and then looked at.
  bool focus(const std::string& name, const std::string& scratch) const {
    std::string found = scratch + "/window.txt", focused = scratch + "/focus.txt";
    fs::remove(found);
    if (!xdotool({"search", "--sync", "--name", name}, found)) return false;
    std::string window = read_file(found).substr(0, read_file(found).find('\n'));
    for (int tries = 0; tries < 50; ++tries) {
      fs::remove(focused);
      xdotool({"windowfocus", window});
      usleep(100000);
      if (xdotool({"getwindowfocus"}, focused) &&
          read_file(focused).substr(0, window.size()) == window)
        return true;
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

bool typing_tools_here() {
  return run_tool({"sh", "-c", "command -v Xvfb && command -v xdotool"});
}

// Waits up to `ms` milliseconds (a minute unless told) for `path` to exist.
bool appears(const std::string& path, int ms = 60000) {
  for (int waited = 0; waited < ms; waited += 50) {
    if (fs::exists(path)) return true;
    usleep(50000);
  }
  return fs::exists(path);
}

// The xdotool commands that type `keys` as run_case spells them.
std::vector<std::vector<std::string>> xdotool_keys(const std::string& keys) {
  std::vector<std::vector<std::string>> commands;
  std::string text;
  auto flush = [&] {
    if (!text.empty()) commands.push_back({"type", "--delay", "8", text});
    text.clear();
  };
  for (char c : keys) {
    const char* key = c == '\n'     ? "Return"
                      : c == '\b'   ? "BackSpace"
                      : c == '\3'   ? "ctrl+c"
                      : c == '\x1c' ? "ctrl+Pause"
                      : c == '\x1a' ? "ctrl+z"
                                    : nullptr;
    if (!key) {
      text += c;
      continue;
    }
    flush();
    commands.push_back({"key", key});
  }
  flush();
  return commands;
}

// KORVANE.COM in one DOSBox whose window takes real key events from
// xdotool: each case's keys typed once the batch says it is ready and the
// menu has had the time to come up. (Typed faster than 125 keys a second,
// DOSBox drops some.)
class dosbox_typed final : public environment {
 public:
  std::vector<run_outcome> run(const std::vector<run_case>& cases) override {
    std::string batch;
    std::vector<run_outcome> outcomes(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
      std::string g = short_name('G', i), n = std::to_string(i);
      lay_out(cases[i], dos_ / g, outcomes[i]);
      batch += "C:\\PAINT.COM\nCD \\" + g + "\nECHO ready >C:\\READY" + n +
               ".TXT\nC:\\KORVANE.COM\n" + errorlevel_to("C:\\" + short_name('R', i) + ".TXT", n) +
               "C:\\SCRDUMP.COM C:\\" + short_name('S', i) + ".TXT\nCD \\\n";
    }
    x_server x;
    temp_dir scratch;
    run_dosbox(dos_, batch, false, "", x.display(), [&] {
      // A failure here still types on, so that DOSBox ends.
      EXPECT_TRUE(x.focus("DOSBox", scratch.path));
      for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_TRUE(appears(dos_ / ("READY" + std::to_string(i) + ".TXT")));
        usleep(2000000);  // the menu drawn, and KORVANE reading
        for (const auto& command : xdotool_keys(cases[i].keys)) EXPECT_TRUE(x.xdotool(command));
        appears(dos_ / (short_name('R', i) + ".TXT"));
      }
    });
    take_results(dos_, cases, outcomes);
    return outcomes;
  }
  const dos_root& root() const { return dos_; }

 private:
  dos_root dos_;
};

// Keys typed into DOSBox's window, as a player types them, against the
// Linux program typed the same keys on a terminal: the status, the files
// and the screen. A typed line of any length is KORVANE's: what it left for
// the shell would show, here a "3" for the next run (typed a "1"), or a
// file the shell's ECHO makes.
TEST(DosboxRun, TypedKeysAsOnLinux) {
  if (!typing_tools_here()) GTEST_SKIP() << "no Xvfb or xdotool here";
  std::string leftover = "ECHO 3>C:\\LEFT.TXT";
  auto long_line = [&](size_t length) {
    return "2" + std::string(length - 1 - leftover.size(), ' ') + leftover + "\n";
  };
  const std::vector<run_case> cases = {
      {"a key taken back with Backspace", standin, "3\b1\n"},
      {"a wrong key, then a choice", standin, "x\n3\n"},
      {"a choice on a line of 600 characters", standin, long_line(600)},
      // From column 20 of row 16, its last key in the bottom row's last
      // column: the cursor waits there, and only Enter scrolls the screen.
      {"a choice on a line that ends in the last cell", standin, long_line(781)},
      {"a choice on a line of 1,300 characters", standin, long_line(1300)},
      {"a choice on a line of 5,000 characters", standin, long_line(5000)},
      {"the next run after them", standin, "1\n"},
  };
  linux_typed on_terminal(3);
  dosbox_typed on_dos;
  expect_alike(cases, on_terminal, on_dos, {}, [](size_t, const run_outcome& r) {
    EXPECT_EQ(cells_not_in(r.shown, painted), 0) << "the colours found at the start";
  });
  EXPECT_FALSE(fs::exists(on_dos.root() / "LEFT.TXT"))
      << "the rest of a typed line went to the shell";
}

// Ctrl-C typed at the menu ends the run at once, with ERRORLEVEL 3 and
// nothing changed: alone, with no Enter after it, within a second; after a
// digit, with the Enter typed two seconds later left for the shell (here
// the batch's PAUSE, which a key ends).
TEST(DosboxRun, TypedCtrlCEndsTheRunAtOnce) {
  if (!typing_tools_here()) GTEST_SKIP() << "no Xvfb or xdotool here";
  const struct {
    const char* what;
    std::vector<std::vector<std::string>> keys;
    bool pause_after;  // the batch waits for a key after the run
  } cases[] = {
      {"Ctrl-C alone", {{"key", "ctrl+c"}}, false},
      {"a digit, Ctrl-C, and Enter two seconds later",
       {{"type", "2"}, {"key", "ctrl+c"}, {"sleep", "2"}, {"key", "Return"}},
       true},
  };
  dos_root dos;
  std::string batch;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string g = short_name('G', i), n = std::to_string(i);
    make_standin(dos / g, {});
    batch += "CD \\" + g + "\nECHO ready >C:\\READY" + n + ".TXT\nC:\\KORVANE.COM\n" +
             errorlevel_to("C:\\" + short_name('R', i) + ".TXT", n) + "CD \\\n";
    if (cases[i].pause_after) batch += "PAUSE >NUL\nECHO paused >C:\\PAUSED" + n + ".TXT\n";
  }
  bool ended_at_once = false, shell_had_enter = false;
  x_server x;
  temp_dir scratch, untouched;
  run_dosbox(dos, batch, false, "", x.display(), [&] {
    EXPECT_TRUE(x.focus("DOSBox", scratch.path));
    for (size_t i = 0; i < std::size(cases); ++i) {
      std::string n = std::to_string(i), status = dos / (short_name('R', i) + ".TXT");
      EXPECT_TRUE(appears(dos / ("READY" + n + ".TXT")));
      usleep(2000000);  // the menu drawn, and KORVANE reading
      for (const auto& command : cases[i].keys) {
        if (command[0] == "sleep")
          usleep(static_cast<useconds_t>(std::stoi(command[1]) * 1000000));
        else
          EXPECT_TRUE(x.xdotool(command));
      }
      if (!cases[i].pause_after) {
        ended_at_once = appears(status, 1000);
        if (!ended_at_once) x.xdotool({"key", "Return"});  // so that it ends
      } else {
        shell_had_enter = appears(dos / ("PAUSED" + n + ".TXT"), 5000);
        if (!shell_had_enter) x.xdotool({"key", "space"});
      }
      appears(status);
    }
  });
  EXPECT_TRUE(ended_at_once) << "Ctrl-C did not end the run within a second";
  EXPECT_TRUE(shell_had_enter) << "the Enter after Ctrl-C did not reach the shell";
  make_standin(untouched / "game", {});
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(result_of(dos, i).status, 3);
    EXPECT_EQ(folded(dos / short_name('G', i)), folded(untouched / "game")) << "nothing changed";
  }
}

}  // namespace

namespace {

// A drive that refuses every write: every line says "read-only", the
// renames too, as a read-only mount says on Linux. Two ways: a host folder
// and files DOSBox may not write (to an ordinary user), which DOS calls
// "access denied" and DOSBox's renames "not found"; and a write-protect
// error on the first write (INJECT.COM), after which the drive is taken for
// read-only, renames and all, though DOSBox would make them.
TEST(DosboxRun, ADriveThatRefusesEveryWriteIsReadOnlyThroughout) {
  if (getuid() != 0) GTEST_SKIP() << "it needs root: to run DOSBox as another user, and a mount";
  temp_dir linux_root;
  std::string original = linux_root / "game";
  make_standin(original, {});
  bool skipped = false;
  run_result on_linux = run_read_only(std::string("'") + KORVANE_BINARY + "'", original, "1\\n",
                                      linux_root / "left", skipped);
  if (skipped) GTEST_SKIP() << "no read-only mount here to compare with";
  dos_root dos;
  write_file(dos / "K.TXT", crlf("1\n"));
  const char* programs[] = {"C:\\KORVANE.COM",
                            "C:\\INJECT.COM C:\\KORVANE.COM 40 ME_109G.GL CRIT 00 53 0 1"};
  std::string batch;
  for (size_t i = 0; i < std::size(programs); ++i) {
    make_standin(dos / short_name('G', i), {});
    batch += case_lines(i, programs[i], "C:\\K.TXT");
  }
  // The first folder and its files are DOSBox's user's to read, not to write.
  std::string locked = dos / "G000";
  const fs::perms read = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms enter = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  for (const auto& e : fs::directory_iterator(locked)) fs::permissions(e.path(), read);
  fs::permissions(locked, read | enter);
  run_dosbox(dos, batch, true);
  for (size_t i = 0; i < std::size(programs); ++i) {
    SCOPED_TRACE(programs[i]);
    dos_result r = result_of(dos, i);
    EXPECT_EQ(r.status, on_linux.status);
    EXPECT_EQ(r.shown, rendered(on_linux.output)) << "DOS:\n"
                                                  << r.shown << "Linux:\n"
                                                  << rendered(on_linux.output);
    EXPECT_EQ(folded(dos / short_name('G', i)), folded(original));
  }
}

}  // namespace

namespace {

// A critical error is the cause of the call it came in alone: a later call
// that fails otherwise (P47.GL held by another program: a sharing
// violation) keeps its own reason.
TEST(DosboxRun, ACriticalErrorIsItsCallsReasonAlone) {
  dos_root dos;
  make_standin(dos / "G000", {});
  write_file(dos / "K000.TXT", crlf("3\n"));
  run_dosbox(dos, run_case_lines(0, "40 P51.GL CRIT 0A 53 0 1 3D P47.GL ERR 0 20 0 -1"));
  dos_result r = result_of(dos, 0);
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(r.shown.rows.size(), 25u) << "no screen";
  EXPECT_EQ(r.shown.rows[21], at(1, not_updated(2) + "P51.GL (I/O error); P47.GL (in use)."))
      << r.shown;
}

}  // namespace

namespace {

// Ctrl-Z ends a text file's input, as DOS's editors leave one at its end:
// what follows it is not read.
TEST(DosboxRun, CtrlZEndsTheInput) {
  dos_root dos, linux_root;
  make_standin(dos / "G000", {});
  make_standin(linux_root / "G000", {});
  write_file(dos / "K000.TXT",
             "x\r\n\x1a"
             "2\r\n");
  run_dosbox(dos, run_case_lines(0));
  run_result on_linux = run_program(KORVANE_BINARY, linux_root / "G000", "x\n");
  dos_result r = result_of(dos, 0);
  EXPECT_EQ(on_linux.status, 2);
  EXPECT_EQ(r.status, on_linux.status);
  EXPECT_EQ(r.shown, rendered(on_linux.output)) << r.shown;
  EXPECT_EQ(folded(dos / "G000"), folded(linux_root / "G000"));
}

}  // namespace
