// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "app/run_report.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "aircraft/ac_data.h"
#include "console_fake.h"
#include "player_texts.h"
#include "switches/gauges.h"
#include "test_support.h"

namespace {

// Turns a failure_log into report rows and compares them with the expected text, then searches the
// documents for the same messages, counts and file names. The row tests fill a log, some through
// a_run and load_failures, and read it back here as strings. The document tests, left out on
// Windows, take their text from folded_text and their names and counts from the program's own
// tables. Just the first n rows are copied, because for a log without failures report_rows returns
// 0 before it writes to the array.
std::vector<std::string> rows_of(const failure_log& report) {
  char rows[report_max_rows][81];
  int n = report_rows(report, rows);
  std::vector<std::string> out;
  for (int r = 0; r < n; ++r) out.push_back(rows[r]);
  return out;
}

// Signed, since the loops and the counts given to the report are int.
const int aircraft = static_cast<int>(std::size(ac_records));

// The load file of the table's record `i`, as a run names it.
std::string load_file(int i) {
  return std::string(ac_records[i].acfname) + ".GL";
}

// Sets the total that stands after "of" in the load files' sentence. A log that notes no load
// failure can do without it, as compose prints the total nowhere else.
failure_log a_run() {
  failure_log r;
  r.load_files = aircraft;
  return r;
}

// The first `count` of the table's load files failed so.
failure_log load_failures(int count, file_status status) {
  failure_log r = a_run();
  // Static, so the strings outlive the call that hands their characters to note_failure. There is
  // one slot for each table record, so `count` must not exceed `aircraft`; slot i is given the
  // same text in every call.
  static std::string names[std::size(ac_records)];
  for (int i = 0; i < count; ++i) {
    names[i] = load_file(i);
    note_failure(r, run_step::load_files, names[i].c_str(), status);
  }
  return r;
}

// One log and the exact rows it must give. Whole vectors are compared, so a wrong number of rows
// or a break at another word fails too; an empty vector means that nothing is to be shown.
struct rows_case {
  const char* what;
  failure_log report;
  std::vector<std::string> rows;
};

TEST(RunReport, SaysWhatCouldNotBeDoneInAtMostThreeRows) {
  // Fails every load file and gauge file and one roster file for the same reason, which makes one
  // group for each step. Naming all or four files of a group takes more than three rows, so the
  // expected text is the one composed with a limit of 2: two names, then "and N more".
  failure_log everything_read_only = load_failures(aircraft, file_status::read_only);
  for (const gauge_file& g : gauge_files)
    note_failure(everything_read_only, run_step::gauges, g.parked, file_status::read_only);
  note_failure(everything_read_only, run_step::rosters, "service0.dat", file_status::read_only);
  everything_read_only.rosters_kept = true;

  // Two reasons in one step: the six missing files form the first group and P47.GL the second, in
  // the order noted, while the count before them is 7 for both together. The value 7 is printed
  // after the words of unknown_value.
  failure_log mixed = load_failures(6, file_status::not_found);
  note_failure(mixed, run_step::load_files, "P47.GL", file_status::ambiguous);
  note_failure(mixed, run_step::rosters, "service0.dat", file_status::unknown_value, 7);
  mixed.rosters_kept = true;

  // No load files are set up here: compose returns after the directory's message. The "\n" in that
  // message forces the second row, though the first has room left.
  failure_log unreadable;
  unreadable.dir_unreadable = true;
  unreadable.dir_why = file_status::read_only;

  const rows_case cases[] = {
      {"all done", failure_log{}, {}},
      {"two load files",
       load_failures(2, file_status::not_found),
       {not_updated(2) + load_file(0) + ", " + load_file(1) + " (not found)."}},
      {"mixed",
       mixed,
       {not_updated(7) + "ME_109G.GL, ME_109K.GL, FW_190A.GL,",
        "FW_190F.GL, FW_190D.GL, JU_88.GL (not found); P47.GL (ambiguous name). Rosters",
        "not switched: service0.dat (unknown service byte 7)."}},
      {"all load files missing",
       load_failures(aircraft, file_status::not_found),
       {not_updated(aircraft) + "ME_109G.GL, ME_109K.GL, FW_190A.GL,",
        "FW_190F.GL and " + std::to_string(aircraft - 4) + " more (not found)."}},
      {"a read-only directory",
       everything_read_only,
       {not_updated(aircraft) + "ME_109G.GL, ME_109K.GL and " + std::to_string(aircraft - 2) +
            " more",
        "(read-only). Gauge files not renamed: gaoil.bm, gaflap.bm and " +
            std::to_string(std::size(gauge_files) - 2) + " more",
        "(read-only). Rosters not switched: service0.dat (read-only)."}},
      {"unreadable",
       unreadable,
       {"The game's directory could not be read (read-only).", "Nothing was changed."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rows_of(c.report), c.rows);
  }
}

// A row of exactly 80 characters fills the screen's width and is not broken.
TEST(RunReport, ARowOfEightyCharactersStaysOneRow) {
  // The length is exact: "3 of ", a two-digit total and the heading with its blank take 37
  // characters, the three names with their separators 30, and " (not found)." 13, which makes 80.
  // A longer name, or a total of three digits, would move the last word to a second row. The
  // repeated name is meant to be listed twice, as files are grouped by reason and not by name.
  failure_log r = a_run();
  for (const char* n : {"ABCDE.GL", "ABCDEF.GL", "ABCDEF.GL"})
    note_failure(r, run_step::load_files, n, file_status::not_found);
  auto rows = rows_of(r);
  // Stops the test here when there is no row, since rows[0] would then not exist.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].size(), 80u);
}

// What a run that failed half-way says of a file written in part and of an
// older backup that its switch replaced; and of another run in the folder.
TEST(RunReport, SaysWhatIsPartlyDoneAndWhatIsGone) {
  // Both load files failed with no_space, but same_group also compares `partly`, so each gets its
  // own brackets; the count before them is still 2. The order of the notes decides which group
  // comes first. The sentence about the backup comes last, whatever the order in which it was
  // noted.
  failure_log r = a_run();
  note_partly_done(r, run_step::load_files, "B25_D.GL", file_status::no_space);
  note_failure(r, run_step::load_files, "B17_G.GL", file_status::no_space);
  note_failure(r, run_step::rosters, "roster.dat", file_status::io_error);
  note_backup_gone(r, "ger.bak");
  r.rosters_kept = true;
  EXPECT_EQ(rows_of(r),
            (std::vector<std::string>{
                not_updated(2) + "B25_D.GL (disk full, partly updated);",
                "B17_G.GL (disk full). Rosters not switched: roster.dat (I/O error). The earlier",
                "ger.bak is gone."}));
  // other_run has a sentence of its own, chosen before the general one for a directory that could
  // not be taken. Its two literals below join into one string of 41 + 39 = 80 characters, so it
  // just fits one row; a longer wording would need a second.
  failure_log other;
  other.dir_unlocked = true;
  other.dir_why = file_status::other_run;
  EXPECT_EQ(rows_of(other), std::vector<std::string>{"Another KORVANE run, or another program, "
                                                     "holds this folder: nothing was changed."});
  // Any other reason gives the general sentence with the reason in brackets, and its "\n" starts
  // the second row.
  failure_log unlocked;
  unlocked.dir_unlocked = true;
  unlocked.dir_why = file_status::io_error;
  EXPECT_EQ(rows_of(unlocked),
            (std::vector<std::string>{
                "The game's directory could not be taken for this run alone (I/O error).",
                "Nothing was changed."}));
}

// The words of every reason, as the player reads them: each reason there
// is, and the tests' own table of the words (player_texts.h) must have it.
TEST(RunReport, EachReasonHasItsOwnWords) {
  // Starts at 1 because 0 is ok, which has no words. Reasons may share their words, as taken and
  // failed do; what is compared is the sentence for each.
  for (int s = 1; s < static_cast<int>(file_status::count); ++s) {
    auto status = static_cast<file_status>(s);
    if (status == file_status::unknown_value) continue;  // its value follows: below
    SCOPED_TRACE(testing::PrintToString(status));
    const char* words = words_of(status);
    ASSERT_NE(words, nullptr) << "a reason without its words in tests/player_texts.h";
    auto rows = rows_of(load_failures(1, status));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], not_updated(1) + load_file(0) + " (" + words + ").");
  }
  // A plain log will do, since a roster failure prints no total of load files.
  failure_log unknown;
  note_failure(unknown, run_step::rosters, "service0.dat", file_status::unknown_value, 7);
  unknown.rosters_kept = true;
  EXPECT_EQ(rows_of(unknown),
            std::vector<std::string>{"Rosters not switched: service0.dat (" +
                                     std::string(words_of(file_status::unknown_value)) + " 7)."});
}

// Eleven groups in three steps are too many to name even one file of each, so report_rows comes
// down to its limit of 0 and prints counts alone.
TEST(RunReport, ManyKindsOfFailureStillFitByCountingThem) {
  failure_log r = a_run();
  const file_status kinds[] = {file_status::not_found,     file_status::ambiguous,
                               file_status::not_a_file,    file_status::read_only,
                               file_status::not_permitted, file_status::io_error};
  for (int i = 0; i < aircraft; ++i) {
    char name[13];
    std::snprintf(name, sizeof name, "PLANE%02d.GL", i);
    note_failure(r, run_step::load_files, name, kinds[i % 6]);
  }
  // The same name four times, each with another reason, gives four groups of one.
  for (int i = 0; i < 4; ++i) note_failure(r, run_step::gauges, "gaoil.bm", kinds[i]);
  note_failure(r, run_step::rosters, "roster.ger", file_status::no_space);
  auto rows = rows_of(r);
  ASSERT_FALSE(rows.empty());
  EXPECT_LE(rows.size(), 3u);
  for (const auto& row : rows) EXPECT_LE(row.size(), 80u);
  std::string start = not_updated(aircraft);
  // The first kind falls to files 0, 6, 12 and so on, which is the table's size divided by 6 and
  // rounded up: 13 files would give (13 + 5) / 6 = 3. The two characters compared after the
  // heading are one digit and a blank, so this count must stay below 10.
  EXPECT_EQ(rows[0].substr(0, start.size() + 2), start + std::to_string((aircraft + 5) / 6) + " ");
}

TEST(RunReport, IsShownFromRow22WithTheCursorBelowIt) {
  fake_console::reset("");
  show_report(load_failures(1, file_status::not_a_file));
  std::string said = not_updated(1) + load_file(0) + " (not a file).";
  // Compares just the start of the row, so whatever follows the sentence there does not matter.
  // One row was written at 22, hence the cursor on 23.
  EXPECT_EQ(fake_console::row(22).substr(0, said.size()), said);
  EXPECT_EQ(fake_console::cursor_column(), 1);
  EXPECT_EQ(fake_console::cursor_row(), 23);

  // Without this second reset the cursor would still stand on row 23 from the report above.
  fake_console::reset("");
  show_report(failure_log{});
  EXPECT_EQ(fake_console::cursor_row(), 1) << "nothing is written when all was done";
}

#ifndef _WIN32
// What a file of the source tree holds, its white space folded to single
// blanks; of a man page, its text without the requests and the quotes.
std::string folded_text(const std::string& path) {
  // A file that cannot be opened gives an empty text and no error of its own; the callers' checks
  // then fail.
  std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/" + path);
  bool roff = path.ends_with(".6");
  std::string text, line;
  while (std::getline(in, line)) {
    if (roff && line.rfind(".", 0) == 0) {
      // Cuts the request's name and keeps its arguments: `.B "disk full"` leaves "disk full", and
      // a request without arguments leaves nothing.
      size_t request = line.find(' ');
      line = request == std::string::npos ? "" : line.substr(request);
      std::erase(line, '"');
    }
    // A man page writes a hyphen as `\-`; turned back, "read\-only" matches the program's
    // "read-only".
    if (roff)
      for (size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
    std::istringstream words(line);
    // Words are joined across line ends too, so a message that a document breaks over two lines is
    // still found.
    for (std::string word; words >> word;) text += (text.empty() ? "" : " ") + word;
  }
  return text;
}

const char* const documents[] = {"README.md", "doc/README.txt", "doc/README-DOS.txt",
                                 "doc/korvane.6"};

// The developers' README, the players' pages for Windows and DOS and the
// man page promise the same words as the program says.
TEST(RunReport, EveryDocumentListsEveryMessage) {
  std::vector<std::string> words;
  for (int i = 0; i < static_cast<int>(file_status::count); ++i) {
    auto status = static_cast<file_status>(i);
    // ok says nothing; another run and a name not looked for are told by
    // messages of their own (the second only by a fault of the program).
    if (status == file_status::ok || status == file_status::other_run ||
        status == file_status::not_listed)
      continue;
    // Words that a value follows may end in a blank, which a document need not have in that place.
    std::string w = words_of(status);
    while (!w.empty() && w.back() == ' ') w.pop_back();
    words.push_back(w);
  }
  // Where names or numbers vary, just the fixed part of a message is looked for. The search is by
  // exact letters, so "Nothing was changed." and a sentence ending in "nothing was changed." are
  // separate entries.
  for (const char* m :
       {"partly updated", "load files were not updated:", "Gauge files not renamed:",
        "Rosters not switched", "Rosters:", "and N more", "not all put back",
        "The earlier ger.bak is gone.", "directory", "No service was chosen: nothing was changed.",
        "This does not look like the game's directory: none of its files is here.",
        "Another KORVANE run, or another program, holds this folder: nothing was changed.",
        "The game's directory could not be taken for this run alone",
        "The game's directory could not be read", "Nothing was changed."})
    words.push_back(m);
  for (const char* document : documents) {
    std::string text = folded_text(document);
    ASSERT_FALSE(text.empty()) << document;
    for (const std::string& w : words)
      EXPECT_NE(text.find(w), std::string::npos) << document << " lacks \"" << w << '"';
  }
}

// The DOS program's own messages, in the documents that speak of DOS.
TEST(RunReport, TheDosDocumentsListTheDosMessages) {
  for (const char* document : {"README.md", "doc/README-DOS.txt", "doc/korvane.6"}) {
    std::string text = folded_text(document);
    // The second message is looked for in two pieces, so a document may put something between
    // them.
    for (const char* m : {"Not enough memory for KORVANE.",
                          "The disk failed, and KORVANE can do nothing more in this run. Run it "
                          "again:",
                          "it puts the folder right."})
      EXPECT_NE(text.find(m), std::string::npos) << document << " lacks \"" << m << '"';
  }
}

// Where a document counts the aircraft or their load files, it counts the
// table's; so does the Debian package's description.
TEST(RunReport, TheDocumentsCountTheTablesAircraft) {
  std::vector<std::string> counting(std::begin(documents), std::end(documents));
  counting.push_back("tools/release.sh");
  for (const std::string& document : counting) {
    std::string text = folded_text(document);
    int counts = 0;
    // The leading blank makes `at` the place just after a number, if one stands there.
    for (const std::string counted : {" aircraft", " load files"}) {
      for (size_t at = text.find(counted); at != std::string::npos;
           at = text.find(counted, at + 1)) {
        // Walks back over the digits before the blank: in "12 aircraft" `at` is 2 and `digits`
        // ends at 0, which gives "12". Where a word stands there instead, `digits` stays at `at`
        // and the place is passed over, so std::stoul is not given an empty string.
        size_t digits = at;
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
        if (digits == at) continue;
        ++counts;
        EXPECT_EQ(std::stoul(text.substr(digits, at - digits)), std::size(ac_records))
            << document << ": " << text.substr(digits, at + counted.size() - digits);
      }
    }
    // Without this, a document that no longer gave a number would pass unchecked.
    EXPECT_GT(counts, 0) << document;
  }
}

// The man page's list of files names every file of the tables.
TEST(RunReport, TheManPageNamesEveryFileOfTheTables) {
  std::string text = folded_text("doc/korvane.6");
  // These two names are in none of the tables. The others are taken from the tables, so a new row
  // there must also be named in the man page.
  std::vector<std::string> names = {"service0.dat", "roster.dat"};
  for (int i = 0; i < aircraft; ++i) names.push_back(load_file(i));
  for (const gauge_file& g : gauge_files) names.insert(names.end(), {g.parked, g.active});
  for (const service_facts& f : services) names.insert(names.end(), {f.saved, f.backup, f.parked});
  for (const std::string& n : names) EXPECT_NE(text.find(n), std::string::npos) << n;
}
#endif

}  // namespace
