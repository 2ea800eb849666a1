// KORVANE.COM in DOSBox against the Linux program: the same start state and
// the same keys end with the same files and names (ignoring letter case, as
// DOS spells them in upper case), the same exit status and the same screen,
// cell for cell, with the cursor where the Linux program leaves it.
//
// DOSBox reads a mounted folder's names once, so every case is laid out
// before it starts, and one DOSBox runs them all from a batch file: each in
// a folder of its own, its keys redirected from a text file (CR LF lines),
// its ERRORLEVEL and then its screen (by SCRDUMP.COM, which reads video
// memory) written to files outside the game's folder.
#include <sys/stat.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "program.h"
#include "standin.h"

namespace fs = std::filesystem;

namespace {

struct screen {
  std::vector<std::string> rows;  // 25 of 80 characters
  int column = 0, row = 0;        // the cursor, 1-based
};

std::ostream& operator<<(std::ostream& out, const screen& s) {
  for (const std::string& r : s.rows) out << "|" << r << "|\n";
  return out << "cursor " << s.column << " " << s.row << "\n";
}

bool operator==(const screen& a, const screen& b) {
  return a.rows == b.rows && a.column == b.column && a.row == b.row;
}

// The Linux program's output as a terminal shows it (which turns "\n" into CR LF).
screen rendered(const std::string& output) {
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);
  VTermScreen* vs = vterm_obtain_screen(vt);
  vterm_screen_reset(vs, 1);
  std::string bytes;
  for (char c : output) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  vterm_input_write(vt, bytes.data(), bytes.size());
  screen s;
  for (int r = 0; r < 25; ++r) {
    std::string row;
    for (int c = 0; c < 80; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(vs, VTermPos{r, c}, &cell);
      row += cell.chars[0] ? static_cast<char>(cell.chars[0]) : ' ';
    }
    s.rows.push_back(row);
  }
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
  s.column = cursor.col + 1;
  s.row = cursor.row + 1;
  vterm_free(vt);
  return s;
}

// What SCRDUMP.COM wrote: 25 rows with CR LF, then "cursor COLUMN ROW".
screen dumped(const std::string& text) {
  screen s;
  size_t at = 0;
  for (int r = 0; r < 25 && at + 80 <= text.size(); ++r, at += 82)
    s.rows.push_back(text.substr(at, 80));
  std::sscanf(text.c_str() + std::min(at, text.size()), "cursor %d %d", &s.column, &s.row);
  return s;
}

std::map<std::string, std::string> folded(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& [name, contents] : snapshot(dir)) {
    std::string lower = lower_case(name);
    EXPECT_EQ(out.count(lower), 0u) << lower << " twice";
    out[lower] = contents;
  }
  return out;
}

std::string crlf(const std::string& lines) {
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

struct dos_case {
  std::string what;
  std::function<void(const std::string&)> make;  // lays out the game's folder
  std::string keys;
};

struct dos_result {
  int status = -1;
  screen shown;
};

// A name of DOS's 8.3 kind for case `i` with the prefix letter `kind`.
std::string short_name(char kind, size_t i) {
  std::string digits = std::to_string(i);
  return std::string(1, kind) + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') +
         digits;
}

// Runs each case's folder under `root` (G000, G001, ...) in one DOSBox.
std::vector<dos_result> run_in_dosbox(const std::string& root, const std::vector<dos_case>& cases) {
  fs::copy_file(KORVANE_DOS_COM, root + "/KORVANE.COM");
  fs::copy_file(KORVANE_DOS_SCREEN_DUMP, root + "/SCRDUMP.COM");
  std::string batch = "@ECHO OFF\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string g = short_name('G', i), k = short_name('K', i), r = short_name('R', i),
                s = short_name('S', i), done = short_name('D', i);
    write_file(root + "/" + k + ".TXT", crlf(cases[i].keys));
    batch += "CD \\" + g + "\n\\KORVANE.COM < \\" + k + ".TXT\n";
    // DOSBox makes a redirection's file even where its IF is false: one GOTO for each.
    for (int level = 3; level >= 0; --level)
      batch += "IF ERRORLEVEL " + std::to_string(level) + " GOTO L" + std::to_string(level) + "_" +
               std::to_string(i) + "\n";
    for (int level = 3; level >= 0; --level)
      batch += ":L" + std::to_string(level) + "_" + std::to_string(i) + "\nECHO " +
               std::to_string(level) + " >\\" + r + ".TXT\nGOTO " + done + "\n";
    batch += ":" + done + "\n\\SCRDUMP.COM \\" + s + ".TXT\n";
  }
  write_file(root + "/RUN.BAT", crlf(batch));
  std::string conf = root + "/dosbox.conf";
  write_file(conf,
             "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncycles=max\n"
             "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[autoexec]\nmount c \"" +
                 root + "\"\nc:\ncall RUN.BAT\nexit\n");
  // DOSBox keeps a configuration of its own in the home folder: a fresh one here.
  std::string home = root + "/.home";
  fs::create_directory(home);
  std::string command = "cd '" + root + "' && HOME='" + home +
                        "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox "
                        "-conf dosbox.conf -noconsole >dosbox.log 2>&1";
  int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << read_file(root + "/dosbox.log");
  std::vector<dos_result> results(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    for (const char* spelling : {"%s.TXT", "%s.txt"}) {
      char name[16];
      std::string base = root + "/";
      std::snprintf(name, sizeof name, spelling, short_name('R', i).c_str());
      if (fs::exists(base + name)) results[i].status = std::stoi(read_file(base + name));
      std::snprintf(name, sizeof name, spelling, short_name('S', i).c_str());
      if (fs::exists(base + name)) results[i].shown = dumped(read_file(base + name));
    }
  }
  return results;
}

// Runs every case on Linux and in DOSBox, and compares.
void expect_as_on_linux(const std::vector<dos_case>& cases,
                        const std::function<void(size_t, const dos_result&)>& also = nullptr) {
  temp_dir linux_root, dos_root;
  std::vector<run_result> on_linux;
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string dir = linux_root / short_name('G', i);
    cases[i].make(dir);
    fs::copy(dir, dos_root / short_name('G', i), fs::copy_options::recursive);
    on_linux.push_back(run_program(KORVANE_BINARY, dir, cases[i].keys));
  }
  std::vector<dos_result> on_dos = run_in_dosbox(dos_root.path, cases);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what + " (" + short_name('G', i) + ")");
    EXPECT_EQ(on_dos[i].status, on_linux[i].status);
    EXPECT_EQ(folded(dos_root / short_name('G', i)), folded(linux_root / short_name('G', i)));
    screen expected = rendered(on_linux[i].output);
    EXPECT_EQ(on_dos[i].shown, expected) << "DOS:\n" << on_dos[i].shown << "Linux:\n" << expected;
    if (also) also(i, on_dos[i]);
  }
}

void standin(const std::string& dir) {
  make_standin(dir, {});
}

TEST(DosboxRun, ScreensAndReportsAsOnLinux) {
  const std::vector<dos_case> cases = {
      {"a valid choice", standin, "2\n"},
      {"an invalid line, then a valid one", standin, "x\n1\n"},
      {"wrong keys on one line, then a valid one", standin, "ab3\n"},
      {
          "a missing load file",
          [](const std::string& d) {
            make_standin(d, {});
            fs::remove(d + "/p51.gl");
          },
          "3\n",
      },
      {"upper-case names, a gauge file missing",
       [](const std::string& d) {
         make_standin(d, {.service_byte = 0, .upper_case = true});
         fs::remove(d + "/GATLG.BM");
       },
       "1\n"},
      {"an unknown service byte",
       [](const std::string& d) { make_standin(d, {.service_byte = 7}); }, "1\n"},
      {"a short service file",
       [](const std::string& d) {
         make_standin(d, {});
         write_file(d + "/service0.dat", "SERV");
       },
       "2\n"},
      {"a folder where a load file and a backup go",
       [](const std::string& d) {
         make_standin(d, {});
         fs::remove(d + "/b26.gl");
         fs::create_directory(d + "/b26.gl");
         write_file(d + "/roster.ger", "an old saved roster");
         fs::create_directory(d + "/ger.bak");
       },
       "2\n"},
      {"not the game's directory",
       [](const std::string& d) {
         fs::create_directories(d);
         write_file(d + "/readme.txt", "mine");
       },
       "1\n"},
      {"input ends before a choice", standin, "x\n"},
  };
  expect_as_on_linux(cases, [&](size_t i, const dos_result& r) {
    if (cases[i].what == "a missing load file") {
      EXPECT_EQ(r.status, 1);
    }
  });
}

// Random start states: which service the byte records, which rosters and
// backups there are, the choice, and which names are in upper case.
TEST(DosboxRun, RandomStartsEndAsOnLinux) {
  std::mt19937 random(20261224);
  std::vector<dos_case> cases;
  for (int i = 0; i < 48; ++i) {
    unsigned seed = static_cast<unsigned>(random());
    std::string keys = std::string(1, static_cast<char>('1' + random() % 3)) + "\n";
    cases.push_back({"start " + std::to_string(i) + ", keys " + keys,
                     [seed](const std::string& d) {
                       std::mt19937 r(seed);
                       make_random_start(d, r);
                       for (const auto& [name, contents] : snapshot(d)) {
                         if (r() % 3 != 0) continue;
                         std::string upper = name;
                         for (char& c : upper) c = static_cast<char>(std::toupper(c));
                         fs::rename(d + "/" + name, d + "/" + upper);
                       }
                     },
                     keys});
  }
  expect_as_on_linux(cases);
}

}  // namespace
