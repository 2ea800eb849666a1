// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "app/run_report.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "platform/console.h"

namespace {

// A fixed buffer that text is appended to; what does not fit is dropped,
// and then the text is too long to show anyway.
struct text {
  char chars[1024];
  size_t length = 0;
  void add(const char* s) {
    size_t n = std::strlen(s);
    if (n > sizeof chars - 1 - length) n = sizeof chars - 1 - length;
    std::memcpy(chars + length, s, n);
    length += n;
    chars[length] = '\0';
  }
  void add_number(int n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", n);
    add(digits);
  }
};

struct status_words {
  file_status status;
  const char* words;
};

// In the order of file_status, one for each.
constexpr status_words all_words[] = {
    {file_status::ok, ""},
    {file_status::not_found, "not found"},
    {file_status::ambiguous, "ambiguous name"},
    // A name taken where a rename was to be made is nothing the player can act on by name.
    {file_status::taken, "could not be changed"},
    {file_status::in_use, "in use"},
    {file_status::not_a_file, "not a file"},
    {file_status::read_only, "read-only"},
    {file_status::not_permitted, "not permitted"},
    {file_status::too_short, "too short"},
    {file_status::no_space, "disk full"},
    {file_status::io_error, "I/O error"},
    {file_status::unknown_value, "unknown service byte "},  // the value follows
    {file_status::not_listed, "not looked for"},
    {file_status::other_run, "held by another program"},
    {file_status::failed, "could not be changed"},
};

constexpr bool one_for_each() {
  if (std::size(all_words) != static_cast<size_t>(file_status::count)) return false;
  for (size_t i = 0; i < std::size(all_words); ++i)
    if (static_cast<size_t>(all_words[i].status) != i) return false;
  return true;
}
static_assert(one_for_each(), "every file_status has its words, in order");

void add_words(text& t, file_status why, int value, bool partly = false) {
  t.add(words_of(why));
  if (why == file_status::unknown_value) t.add_number(value);
  if (partly) t.add(", partly updated");
}

bool same_group(const failure& a, const failure& b) {
  return a.step == b.step && a.why == b.why && a.value == b.value && a.partly == b.partly;
}

// "A.GL, B.GL (not found); C.GL (read-only)", naming at most `limit` files of a
// group; with a limit of 0, "2 not found; 1 read-only".
void add_groups(text& t, const failure_log& report, run_step step, int limit) {
  bool first_group = true;
  for (int i = 0; i < report.count; ++i) {
    const failure& e = report.entries[i];
    if (e.step != step) continue;
    bool seen = false;
    for (int j = 0; j < i; ++j) seen = seen || same_group(report.entries[j], e);
    if (seen) continue;
    if (!first_group) t.add("; ");
    first_group = false;
    int in_group = 0;
    for (int j = i; j < report.count; ++j) {
      if (!same_group(report.entries[j], e)) continue;
      if (in_group < limit) {
        if (in_group > 0) t.add(", ");
        t.add(report.entries[j].name);
      }
      ++in_group;
    }
    if (limit == 0) {
      t.add_number(in_group);
      t.add(" ");
      add_words(t, e.why, e.value, e.partly);
      continue;
    }
    if (in_group > limit) {
      t.add(" and ");
      t.add_number(in_group - limit);
      t.add(" more");
    }
    t.add(" (");
    add_words(t, e.why, e.value, e.partly);
    t.add(")");
  }
}

int entries_in(const failure_log& report, run_step step) {
  int n = 0;
  for (int i = 0; i < report.count; ++i) n += report.entries[i].step == step;
  return n;
}

// One step's sentence: the heading, then the step's files by reason. A
// sentence after another is set off by a blank.
void add_sentence(text& t, const failure_log& report, run_step step, const char* heading,
                  int limit) {
  if (t.length > 0 && t.chars[t.length - 1] == '.') t.add(" ");
  t.add(heading);
  add_groups(t, report, step, limit);
  t.add(".");
}

void compose(text& t, const failure_log& report, int limit) {
  if (report.dir_unlocked && report.dir_why == file_status::other_run) {
    t.add("Another KORVANE run, or another program, holds this folder: nothing was changed.");
    return;
  }
  if (report.dir_unlocked) {
    t.add("The game's directory could not be taken for this run alone (");
    add_words(t, report.dir_why, 0);
    t.add(").\nNothing was changed.");
    return;
  }
  if (report.dir_unreadable) {
    t.add("The game's directory could not be read (");
    add_words(t, report.dir_why, 0);
    t.add(").\nNothing was changed.");
    return;
  }
  if (report.not_game_dir) {
    t.add("This does not look like the game's directory: none of its files is here.\n");
    t.add("Nothing was changed.");
    return;
  }
  int load_failures = entries_in(report, run_step::load_files);
  if (load_failures) {
    t.add_number(load_failures);
    t.add(" of ");
    t.add_number(report.load_files);
    add_sentence(t, report, run_step::load_files, " load files were not updated: ", limit);
  }
  if (entries_in(report, run_step::gauges))
    add_sentence(t, report, run_step::gauges, "Gauge files not renamed: ", limit);
  if (entries_in(report, run_step::rosters) || report.rosters_kept)
    add_sentence(t, report, run_step::rosters,
                 report.rosters_not_all_back ? "Rosters not switched, not all put back: "
                 : report.rosters_kept       ? "Rosters not switched: "
                                             : "Rosters: ",
                 limit);
  if (report.backup_gone[0]) {
    t.add(" The earlier ");
    t.add(report.backup_gone);
    t.add(" is gone.");
  }
}

// Breaks the text at blanks, and always at "\n", into rows of at most 80
// characters; returns the number of rows, or report_max_rows + 1 when it
// does not fit.
int wrap(const text& t, char (&rows)[report_max_rows][81]) {
  int row = 0;
  size_t used = 0;
  const char* p = t.chars;
  for (int r = 0; r < report_max_rows; ++r) rows[r][0] = '\0';
  while (*p) {
    if (*p == '\n') {
      ++row;
      used = 0;
      ++p;
      continue;
    }
    size_t word = std::strcspn(p, " \n");
    size_t needed = used == 0 ? word : used + 1 + word;
    if (needed > 80 && used > 0) {
      ++row;
      used = 0;
      needed = word;
    }
    if (row >= report_max_rows || needed > 80) return report_max_rows + 1;
    if (used > 0) rows[row][used++] = ' ';
    std::memcpy(rows[row] + used, p, word);
    used += word;
    rows[row][used] = '\0';
    p += word;
    while (*p == ' ') ++p;
  }
  return used > 0 ? row + 1 : row;
}

}  // namespace

const char* words_of(file_status status) {
  size_t i = static_cast<size_t>(status);
  return i < std::size(all_words) ? all_words[i].words : "could not be changed";
}

int report_rows(const failure_log& report, char (&rows)[report_max_rows][81]) {
  if (!anything_failed(report)) return 0;
  // Name every file if that fits, fewer if not, and counts alone at the last;
  // should even those not fit, the first rows of them are better than nothing.
  for (int limit : {max_failures, 4, 2, 1, 0}) {
    text t;
    compose(t, report, limit);
    int n = wrap(t, rows);
    if (n <= report_max_rows) return n;
  }
  return report_max_rows;
}

void show_report(const failure_log& report) {
  char rows[report_max_rows][81];
  int n = report_rows(report, rows);
  if (n == 0) return;
  for (int r = 0; r < n; ++r) {
    gotoxy(1, report_first_row + r);
    put_text(rows[r]);
  }
  gotoxy(1, report_first_row + n);
}
