// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// KORVANE.COM on a real DOS kernel: the FreeDOS boot floppy that
// KORVANE_FREEDOS_IMAGE names, booted in QEMU, with the game's folders on a
// second floppy (B:). What the tests take from the guest: COM1, where the
// batch files say how far they got, and the floppies' files, read with
// mtools once QEMU has ended; the monitor (QMP) reads the text screen and
// types keys. Unlike DOSBox, the kernel raises critical errors: a floppy
// write-protected or taken out, and it keeps its own FAT, free clusters
// holding what was there before.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "aircraft/ac_data.h"
#include "dos_cases.h"
#include "dos_screen.h"
#include "floppy.h"
#include "player_texts.h"
#include "program.h"
#include "standin.h"
#include "terminal.h"

namespace fs = std::filesystem;

namespace {

using clock_type = std::chrono::steady_clock;

// A PC in QEMU booted from a copy of the FreeDOS floppy, with AUTOEXEC.BAT
// running `batch` and the test's DOS programs on A:, and `game` as B:.
class freedos_pc {
 public:
  freedos_pc(const std::string& dir, const std::string& batch, const std::string& game,
             bool write_protected = false) {
    boot_ = dir + "/boot.img";
    fs::copy_file(KORVANE_FREEDOS_IMAGE, boot_, fs::copy_options::overwrite_existing);
    fs::permissions(boot_, fs::perms::owner_read | fs::perms::owner_write);
    write_file(dir + "/AUTOEXEC.BAT", crlf("@ECHO OFF\n" + batch + "ECHO DONE >COM1\n"));
    for (const auto& [from, to] :
         std::map<std::string, std::string>{{dir + "/AUTOEXEC.BAT", "AUTOEXEC.BAT"},
                                            {KORVANE_DOS_COM, "KORVANE.COM"},
                                            {KORVANE_DOS_SCREEN_DUMP, "SCRDUMP.COM"},
                                            {KORVANE_DOS_PAINT, "PAINT.COM"},
                                            {KORVANE_DOS_INJECT, "INJECT.COM"}})
      must_run({"mcopy", "-o", "-i", boot_, from, "::" + to});
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".TXT")
        must_run({"mcopy", "-o", "-i", boot_, entry.path().string(), "::"});
    std::string socket_path = dir + "/qmp.sock";
    com1_ = dir + "/com1.txt";
    std::vector<std::string> argv = {
        "timeout",
        "170",
        "qemu-system-i386",
        "-display",
        "none",
        "-m",
        "16",
        "-drive",
        "file=" + boot_ + ",if=floppy,index=0,format=raw",
        "-drive",
        "file=" + game + ",if=floppy,index=1,format=raw" + (write_protected ? ",readonly=on" : ""),
        "-boot",
        "a",
        "-serial",
        "file:" + com1_,
        "-qmp",
        "unix:" + socket_path + ",server,nowait"};
    pid_ = start_tool(argv, dir + "/qemu.log");
    if (pid_ < 0) throw std::runtime_error("qemu-system-i386 could not be started");
    auto deadline = clock_type::now() + std::chrono::seconds(20);
    while (monitor_ < 0) {
      int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
      if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        monitor_ = s;
        break;
      }
      close(s);
      if (clock_type::now() > deadline) throw std::runtime_error("QEMU's monitor never came up");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    reply();  // the greeting
    send(R"({"execute":"qmp_capabilities"})");
    reply();
  }

  ~freedos_pc() {
    if (monitor_ >= 0) close(monitor_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  freedos_pc(const freedos_pc&) = delete;
  freedos_pc& operator=(const freedos_pc&) = delete;

  std::string com1() const {
    std::error_code error;
    return fs::exists(com1_, error) ? read_file(com1_) : "";
  }

  // Waits up to `seconds` for COM1 to hold `text`.
  bool wait_com1(const std::string& text, int seconds = 120) {
    return wait([&] { return com1().find(text) != std::string::npos; }, seconds);
  }

  bool wait(const std::function<bool()>& done, int seconds) {
    auto deadline = clock_type::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (clock_type::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  // A command of QEMU's human monitor, and what it printed.
  std::string monitor(const std::string& command) {
    std::string escaped;
    for (char c : command) {
      if (c == '"' || c == '\\') escaped += '\\';
      escaped += c;
    }
    send(R"({"execute":"human-monitor-command","arguments":{"command-line":")" + escaped + "\"}}");
    return reply();
  }

  // The text screen, its colours and the cursor, from video memory.
  screen shown() {
    std::vector<unsigned> words = memory_words(monitor("xp /2000hx 0xb8000"));
    std::vector<unsigned> cursor = memory_words(monitor("xp /1hx 0x450"));
    screen s;
    if (words.size() != 2000 || cursor.size() != 1) return s;
    for (int r = 0; r < 25; ++r) {
      std::string row;
      for (int c = 0; c < 80; ++c) row += static_cast<char>(words[r * 80 + c] & 0xFF);
      s.rows.push_back(row);
    }
    for (unsigned w : words) s.colours.push_back(static_cast<std::uint8_t>(w >> 8));
    s.column = static_cast<int>(cursor[0] & 0xFF) + 1;
    s.row = static_cast<int>(cursor[0] >> 8) + 1;
    return s;
  }

  // Types `keys`: characters, "\n" for Enter, "\b" for Backspace, "\3" for
  // Ctrl-C, "\x1a" for Ctrl-Z, "\x1c" for Ctrl-Break.
  void type(const std::string& keys) {
    for (char c : keys) {
      std::string key = c == '\n'     ? "ret"
                        : c == '\b'   ? "backspace"
                        : c == '\3'   ? "ctrl-c"
                        : c == '\x1a' ? "ctrl-z"
                        : c == '\x1c' ? "ctrl-pause"
                        : c == ' '    ? "spc"
                                      : std::string(1, c);
      monitor("sendkey " + key + " 10");  // held 10 ms
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  }

  void eject_game() { monitor("eject -f floppy1"); }

  // Ends the guest once the batch is done; false if it never was.
  bool finish(int seconds = 150) {
    bool done = wait_com1("DONE", seconds);
    send(R"({"execute":"quit"})");
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return done;
  }

 private:
  void send(const std::string& json) {
    std::string line = json + "\n";
    if (write(monitor_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      throw std::runtime_error("QEMU's monitor went away");
  }

  // The next answer (not an event): its "return" string unescaped, or "".
  std::string reply() {
    for (;;) {
      std::string line;
      for (char c; line.empty() || line.back() != '\n';) {
        if (read(monitor_, &c, 1) != 1) throw std::runtime_error("QEMU's monitor went away");
        line += c;
      }
      if (line.find("\"event\"") != std::string::npos) continue;
      size_t at = line.find("\"return\": \"");
      if (at == std::string::npos) return "";
      std::string text;
      for (size_t i = at + 11; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
          char e = line[++i];
          text += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        } else {
          text += line[i];
        }
      }
      return text;
    }
  }

  // The words of an "xp" dump: each "0x" number after an address's colon.
  static std::vector<unsigned> memory_words(const std::string& dump) {
    std::vector<unsigned> words;
    size_t line = 0;
    while (line < dump.size()) {
      size_t end = dump.find('\n', line);
      if (end == std::string::npos) end = dump.size();
      size_t colon = dump.find(':', line);
      for (size_t at = dump.find("0x", colon); colon < end && at < end;
           at = dump.find("0x", at + 2))
        words.push_back(static_cast<unsigned>(std::stoul(dump.substr(at + 2, 4), nullptr, 16)));
      line = end + 1;
    }
    return words;
  }

  std::string boot_, com1_;
  pid_t pid_ = -1;
  int monitor_ = -1;
};

// The lines of AUTOEXEC.BAT that paint the screen and run KORVANE in
// B:\Gnnn, with the keys of A:\Knnn.TXT (or typed, once COM1 says "READY
// nnn"), and write its ERRORLEVEL to A:\Rnnn.TXT and its screen to A:\Snnn.TXT.
std::string run_case_lines(size_t i, bool typed, const std::string& inject = "") {
  std::string n = short_name('G', i).substr(1);
  std::string lines = "A:\\PAINT.COM\nB:\nCD \\G" + n + "\n";
  std::string program =
      inject.empty() ? "A:\\KORVANE.COM" : "A:\\INJECT.COM A:\\KORVANE.COM " + inject;
  if (typed)
    lines += "ECHO READY " + n + " >COM1\n" + program + "\n";
  else
    lines += program + " < A:\\K" + n + ".TXT\n";
  return lines + errorlevel_to("A:\\R" + n + ".TXT", n) + "A:\\SCRDUMP.COM A:\\S" + n +
         ".TXT\nA:\nCD \\\n";
}

struct dos_result {
  int status = -1;
  screen shown;
};

// What case `i` left on the boot floppy: its ERRORLEVEL and its screen.
dos_result result_of(const std::string& boot, size_t i, const std::string& scratch) {
  dos_result result;
  std::string r = file_on(boot, short_name('R', i) + ".TXT", scratch);
  if (r != "(none)") result.status = std::stoi(r);
  std::string s = file_on(boot, short_name('S', i) + ".TXT", scratch);
  if (s != "(none)") result.shown = dumped(s);
  return result;
}

// The menu is drawn and KORVANE waits for the choice: the cursor on the
// answer's row (the text is compared with the Linux program's after).
bool menu_up(freedos_pc& pc) {
  screen s = pc.shown();
  return s.rows.size() == 25 && s.row == answer_row && s.column == answer_column;
}

// KORVANE.COM on FreeDOS, all the cases in one boot, on one floppy, each
// case's keys from a file or, when `typed`, typed into the PC a line at a
// time, each once the program waits for it.
class freedos final : public environment {
 public:
  explicit freedos(bool typed) : typed_(typed) {}
  std::vector<run_outcome> run(const std::vector<run_case>& cases) override {
    temp_dir work;
    std::string floppy_dir = work / "floppy";
    fs::create_directories(floppy_dir);
    std::string batch;
    std::vector<run_outcome> outcomes(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
      lay_out(cases[i], floppy_dir + "/" + short_name('G', i), outcomes[i]);
      if (!typed_) write_file(work / (short_name('K', i) + ".TXT"), crlf(cases[i].keys));
      batch += run_case_lines(i, typed_, cases[i].inject);
    }
    std::string game = work / "game.img";
    make_floppy(game, floppy_dir, work.path);
    {
      freedos_pc pc(work.path, batch, game);
      if (typed_)
        for (size_t i = 0; i < cases.size(); ++i) type_case(pc, cases[i], i);
      EXPECT_TRUE(pc.finish()) << "COM1: " << pc.com1();
    }
    for (size_t i = 0; i < cases.size(); ++i) {
      dos_result r = result_of(work / "boot.img", i, work.path);
      outcomes[i].status = r.status;
      outcomes[i].shown = r.shown;
      std::string left = work / ("left-" + short_name('G', i));
      copy_out(game, short_name('G', i), left);
      take_folder(cases[i], left, outcomes[i]);
    }
    return outcomes;
  }

 private:
  static void type_case(freedos_pc& pc, const run_case& c, size_t i) {
    SCOPED_TRACE(c.what);
    std::string n = short_name('G', i).substr(1);
    ASSERT_TRUE(pc.wait_com1("READY " + n)) << pc.com1();
    ASSERT_TRUE(pc.wait([&] { return menu_up(pc); }, 30)) << pc.shown();
    std::vector<std::string> lines = typed_lines(c.keys);
    for (size_t l = 0; l < lines.size(); ++l) {
      const std::string& line = lines[l];
      // Until Enter, the keys are the line's: the program waits on the answer's row.
      // (A line that the echo wraps past the row's end is left out.)
      if (line.size() > 1 && line.size() < 61 && line.back() == '\n' &&
          line.find('\x1a') == std::string::npos && line.find('\b') == std::string::npos) {
        pc.type(line.substr(0, line.size() - 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screen s = pc.shown();
        EXPECT_EQ(s.row, answer_row) << "a key taken without Enter\n" << s;
        EXPECT_EQ(s.column, answer_column + static_cast<int>(line.size()) - 1) << s;
        pc.type("\n");
      } else {
        pc.type(line);
      }
      if (answered_again(lines, l)) {
        ASSERT_TRUE(pc.wait(
            [&] {
              screen s = pc.shown();
              return s.rows.size() == 25 && s.rows[19].find("INVALID") != std::string::npos &&
                     menu_up(pc);
            },
            30))
            << pc.shown();
      }
    }
  }

  bool typed_;
};

// Runs every case on Linux (keys piped, or typed into a terminal) and on
// FreeDOS (keys from a file, or typed into the PC), and compares files,
// ERRORLEVEL, screen and colours; `also` looks further at each.
void expect_as_on_linux(const std::vector<run_case>& cases, bool typed,
                        const std::function<void(size_t, const run_outcome&)>& also = nullptr) {
  linux_piped piped;
  linux_typed on_terminal(3);  // SIGINT's status is ERRORLEVEL 3 on DOS
  freedos on_dos(typed);
  comparing how;
  // DOS echoes the Ctrl-Z that ends a typed input, where the choice is
  // typed; the terminal echoes no Ctrl-D.
  if (typed)
    how.as_shown_there = [](const run_case& c, screen& s) {
      if (c.keys.find('\x1a') != std::string::npos && s.rows.size() == 25)
        s.rows[answer_row - 1].replace(answer_column - 1, 2, "^Z");
    };
  expect_alike(cases, typed ? static_cast<environment&>(on_terminal) : piped, on_dos, how,
               [&](size_t i, const run_outcome& r) {
                 if (!interrupted(cases[i])) {
                   EXPECT_EQ(cells_not_in(r.shown, painted), 0) << "the colours found at the start";
                 }
                 if (also) also(i, r);
               });
}

}  // namespace

namespace {

TEST(FreedosRun, RunsWithTheAnswerFromAFileAsOnLinux) {
  std::vector<run_case> cases = reporting_cases();
  std::vector<run_case> short_files = {
      // The floppy's free clusters hold 0xA5: the gaps before and between
      // the slots must come out as zeros, as on Linux.
      {"an empty load file", short_load_file("me_109g.gl", 0), "1\n"},
      {"a load file that ends before its first slot", short_load_file("b26.gl", 5), "2\n"},
      {"a load file that ends in its second slot", short_load_file("ju_88.gl", 31), "3\n"},
  };
  std::mt19937 random(20261226);
  std::vector<run_case> random_starts = random_cases(random, 16, true);
  cases.insert(cases.end(), short_files.begin(), short_files.end());
  cases.insert(cases.end(), random_starts.begin(), random_starts.end());
  expect_as_on_linux(cases, false);
}

TEST(FreedosRun, TypedRunsAsOnLinux) {
  std::vector<run_case> cases = {
      {"a valid choice", standin, "2\n"},
      {"an invalid line, then a valid one", standin, "x\n1\n"},
      {"a key taken back with Backspace", standin, "3\b1\n"},
      {"Ctrl-C before the choice", standin, "\3"},
      {"Ctrl-Break before the choice", standin, "\x1c"},
      {"Ctrl-Z and Enter: the input ends", standin, "x\n\x1a\n"},
      {"two keys on a line: the second is the choice", standin, "x3\n"},
      // Echoed to the answer row's last column, which is blanked again.
      {"a line of wrong keys to the row's end", standin, std::string(61, 'x') + "\n2\n"},
      // Ctrl-C and Ctrl-Break end the run at once, without an Enter.
      {"a digit, then Ctrl-C", standin, "2\3"},
      {"a digit, then Ctrl-Break", standin, "2\x1c"},
      // Past what DOS's own line input takes (127): the choice is the
      // first key, and the rest of the line the program's.
      {"a choice on a line of 130 characters", standin, "3" + std::string(129, 'x') + "\n"},
      {"a choice on a line of 600 characters", standin, "1" + std::string(599, 'y') + "\n"},
  };
  std::mt19937 random(20261227);
  std::vector<run_case> random_starts = random_cases(random, 4, false);
  cases.insert(cases.end(), random_starts.begin(), random_starts.end());
  expect_as_on_linux(cases, true, [&](size_t i, const run_outcome& r) {
    if (std::any_of(cases[i].keys.begin(), cases[i].keys.end(), interrupts)) {
      EXPECT_EQ(r.status, 3);
    }
  });
}

}  // namespace

namespace {

struct one_run {
  dos_result result;
  std::string left;  // the game's folder as the run left it, copied out
};

// One run of KORVANE in B:\G000 of a floppy laid out by `make` (and then
// changed by `prepare`): the keys from a file, or, when `at_menu` is given,
// typed by it once the menu is up.
one_run run_once(const temp_dir& work, const std::function<void(const std::string&)>& make,
                 const std::string& keys, bool write_protected,
                 const std::function<void(freedos_pc&)>& at_menu = nullptr,
                 const std::function<void(const std::string&)>& prepare = nullptr) {
  std::string floppy_dir = work / "floppy";
  fs::create_directories(floppy_dir);
  make(floppy_dir + "/G000");
  if (!at_menu) write_file(work / "K000.TXT", crlf(keys));
  std::string game = work / "game.img";
  make_floppy(game, floppy_dir, work.path);
  if (prepare) prepare(game);
  {
    freedos_pc pc(work.path, run_case_lines(0, at_menu != nullptr), game, write_protected);
    if (at_menu) {
      EXPECT_TRUE(pc.wait_com1("READY 000")) << pc.com1();
      EXPECT_TRUE(pc.wait([&] { return menu_up(pc); }, 30)) << pc.shown();
      at_menu(pc);
    }
    EXPECT_TRUE(pc.finish()) << "COM1: " << pc.com1();
  }
  one_run run;
  run.result = result_of(work / "boot.img", 0, work.path);
  run.left = work / "left";
  copy_out(game, "G000", run.left);
  return run;
}

std::string rows_of(const screen& s) {
  std::string all;
  for (const std::string& r : s.rows) all += r + "\n";
  return all;
}

// Every file the run opens for writing is refused by the kernel (a
// critical error, answered Fail), and from the first on the whole drive is
// read-only to the run: every line says so, as on a read-only mount on
// Linux, and DOS's table of open files does not run out (FILES=20 here).
TEST(FreedosRun, AWriteProtectedFloppyIsReadOnlyThroughout) {
  temp_dir work;
  one_run run = run_once(work, standin, "2\n", true);
  std::string original = work / "original";
  make_standin(original, {});
  EXPECT_EQ(folded(run.left), folded(original)) << "nothing changed";
  EXPECT_EQ(run.result.status, 1);
  std::string shown = rows_of(run.result.shown);
  EXPECT_NE(shown.find(not_updated(static_cast<int>(std::size(ac_records))) + "ME_109G.GL"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("(read-only)"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("could not be changed"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("not permitted"), std::string::npos) << shown;
  EXPECT_EQ(cells_not_in(run.result.shown, painted), 0);

  temp_dir linux_root;
  bool skipped = false;
  run_result on_linux = run_read_only(std::string("'") + KORVANE_BINARY + "'", original, "2\\n",
                                      linux_root / "left", skipped);
  if (skipped) GTEST_SKIP() << "no read-only mount here to compare with: it needs root";
  EXPECT_EQ(run.result.status, on_linux.status);
  EXPECT_EQ(run.result.shown, rendered(on_linux.output)) << "DOS:\n"
                                                         << run.result.shown << "Linux:\n"
                                                         << rendered(on_linux.output);
}

// The floppy is taken out while the menu waits: the listing meets the
// critical error (drive not ready) and says so; it is not taken for an
// empty folder.
TEST(FreedosRun, AFloppyTakenOutAfterTheMenuIsSaidSo) {
  temp_dir work;
  one_run run = run_once(work, standin, "", false, [](freedos_pc& pc) {
    pc.eject_game();
    pc.type("1\n");
  });
  std::string original = work / "original";
  make_standin(original, {});
  EXPECT_EQ(folded(run.left), folded(original)) << "nothing changed";
  EXPECT_EQ(run.result.status, 1);
  ASSERT_EQ(run.result.shown.rows.size(), 25u);
  EXPECT_EQ(run.result.shown.rows[21], at(1, "The game's directory could not be read (I/O error)."))
      << run.result.shown;
  EXPECT_EQ(run.result.shown.rows[22].substr(0, 20), "Nothing was changed.");
}

// A full floppy: a load file that must grow cannot, and says so; the run
// goes on with the others.
TEST(FreedosRun, AFullFloppySaysDiskFull) {
  temp_dir work;
  one_run run =
      run_once(work, short_load_file("p51.gl", 0), "3\n", false, nullptr,
               [&](const std::string& image) { fill_floppy(image, "FULL.BIN", 'F', work.path); });
  EXPECT_EQ(run.result.status, 1);
  std::string shown = rows_of(run.result.shown);
  EXPECT_NE(shown.find(not_updated(1) + "P51.GL (disk full)."), std::string::npos) << shown;
  temp_dir linux_root;
  std::string game = linux_root / "game";
  short_load_file("p51.gl", 0)(game);
  run_program(KORVANE_BINARY, game, "3\n");
  auto expected = folded(game);
  expected.at("p51.gl") = "";
  EXPECT_EQ(folded(run.left), expected);
}

// An older backup marked read-only, which DOS will not delete: the switch
// is put back, and the line says why.
TEST(FreedosRun, AReadOnlyOlderBackupIsSaidSo) {
  temp_dir work;
  one_run run =
      run_once(work, with_older_rosters, "2\n", false, nullptr, [](const std::string& image) {
        must_run({"mattrib", "-i", image, "+r", "::G000/GER.BAK"});
      });
  EXPECT_EQ(run.result.status, 1);
  std::string shown = rows_of(run.result.shown);
  EXPECT_NE(shown.find("Rosters not switched: ger.bak (read-only)."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("could not be changed"), std::string::npos) << shown;
  std::string original = work / "original";
  with_older_rosters(original);
  EXPECT_EQ(folded(roster_files_in(run.left)), folded(roster_files_in(original)));
}

}  // namespace

namespace {

// Standard output redirected to a file: on the boot floppy, the byte stream
// of control sequences, the same bytes as the Linux program writes to a
// pipe; on the game's floppy, which is full, nothing is written, and the run
// neither waits on it nor leaves anything undone.
TEST(FreedosRun, OutputToAFileIsTheLinuxProgramsStream) {
  const char* outputs[] = {"A:\\O000.TXT", "B:\\O001.TXT"};
  temp_dir work, linux_root;
  std::string floppy_dir = work / "floppy", batch;
  fs::create_directories(floppy_dir);
  for (size_t i = 0; i < std::size(outputs); ++i) {
    std::string g = short_name('G', i);
    standin(floppy_dir + "/" + g);
    standin(linux_root / g);
    batch += "B:\nCD \\" + g + "\nA:\\KORVANE.COM < A:\\K.TXT > " + outputs[i] + "\n" +
             errorlevel_to("A:\\" + short_name('R', i) + ".TXT", std::to_string(i)) + "A:\n";
  }
  write_file(work / "K.TXT", crlf("x\n3\n"));
  std::string game = work / "game.img";
  make_floppy(game, floppy_dir, work.path);
  fill_floppy(game, "FULL.BIN", 'F', work.path);
  {
    freedos_pc pc(work.path, batch, game);
    ASSERT_TRUE(pc.finish(60)) << "COM1: " << pc.com1();
  }
  for (size_t i = 0; i < std::size(outputs); ++i) {
    SCOPED_TRACE(outputs[i]);
    std::string g = short_name('G', i);
    run_result on_linux = run_program(KORVANE_BINARY, linux_root / g, "x\n3\n");
    EXPECT_EQ(std::stoi(file_on(work / "boot.img", short_name('R', i) + ".TXT", work.path)),
              on_linux.status);
    std::string left = work / ("left-" + g);
    copy_out(game, g, left);
    EXPECT_EQ(folded(left), folded(linux_root / g));
    std::string written = i == 0 ? file_on(work / "boot.img", "O000.TXT", work.path)
                                 : file_on(game, "O001.TXT", work.path);
    EXPECT_EQ(written, i == 0 ? on_linux.output : "");
  }
}

}  // namespace

namespace {

// INJECT.COM on the real kernel: calls that fail as a disk can make them,
// each ending as on Linux with fail_ops failing the same calls.
TEST(FreedosRun, CallsThatFailEndAsOnLinux) {
  SKIP_WITHOUT_PRELOAD();
  const std::vector<run_case> cases = failing_call_cases();
  expect_as_on_linux(cases, false);
}

}  // namespace
