#include "app/run_report.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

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

void add_words(text& t, reason why, int value) {
  switch (why) {
    case reason::not_found:
      return t.add("not found");
    case reason::ambiguous:
      return t.add("ambiguous name");
    case reason::not_a_file:
      return t.add("not a file");
    case reason::read_only:
      return t.add("read-only");
    case reason::not_permitted:
      return t.add("not permitted");
    case reason::in_use:
      return t.add("in use");
    case reason::no_space:
      return t.add("disk full");
    case reason::io_error:
      return t.add("I/O error");
    case reason::failed:
      return t.add("could not be changed");
    case reason::too_short:
      return t.add("too short");
    case reason::unknown_service:
      t.add("unknown service byte ");
      return t.add_number(value);
  }
}

bool same_group(const report_entry& a, const report_entry& b) {
  return a.step == b.step && a.why == b.why && a.value == b.value;
}

// "A.GL, B.GL (not found); C.GL (read-only)", naming at most `limit` files of a
// group; with a limit of 0, "2 not found; 1 read-only".
void add_groups(text& t, const run_report& r, report_step step, int limit) {
  bool first_group = true;
  for (int i = 0; i < r.count; ++i) {
    const report_entry& e = r.entries[i];
    if (e.step != step) continue;
    bool seen = false;
    for (int j = 0; j < i; ++j) seen = seen || same_group(r.entries[j], e);
    if (seen) continue;
    if (!first_group) t.add("; ");
    first_group = false;
    int in_group = 0;
    for (int j = i; j < r.count; ++j) {
      if (!same_group(r.entries[j], e)) continue;
      if (in_group < limit) {
        if (in_group > 0) t.add(", ");
        t.add(r.entries[j].name);
      }
      ++in_group;
    }
    if (limit == 0) {
      t.add_number(in_group);
      t.add(" ");
      add_words(t, e.why, e.value);
      continue;
    }
    if (in_group > limit) {
      t.add(" and ");
      t.add_number(in_group - limit);
      t.add(" more");
    }
    t.add(" (");
    add_words(t, e.why, e.value);
    t.add(")");
  }
}

int entries_in(const run_report& r, report_step step) {
  int n = 0;
  for (int i = 0; i < r.count; ++i) n += r.entries[i].step == step;
  return n;
}

// One step's sentence: the heading, then the step's files by reason. A
// sentence after another is set off by a blank.
void add_sentence(text& t, const run_report& r, report_step step, const char* heading, int limit) {
  if (t.length > 0 && t.chars[t.length - 1] == '.') t.add(" ");
  t.add(heading);
  add_groups(t, r, step, limit);
  t.add(".");
}

void compose(text& t, const run_report& r, int limit) {
  if (r.dir_unreadable) {
    t.add("The game's directory could not be read (");
    add_words(t, r.dir_why, 0);
    t.add(").\nNothing was changed.");
    return;
  }
  if (r.not_game_dir) {
    t.add("This does not look like the game's directory: none of its files is here.\n");
    t.add("Nothing was changed.");
    return;
  }
  int load_failures = entries_in(r, report_step::load_files);
  if (load_failures) {
    t.add_number(load_failures);
    t.add(" of ");
    t.add_number(r.load_files);
    add_sentence(t, r, report_step::load_files, " load files were not updated: ", limit);
  }
  if (entries_in(r, report_step::gauges))
    add_sentence(t, r, report_step::gauges, "Gauge files not renamed: ", limit);
  if (entries_in(r, report_step::rosters) || r.rosters_kept)
    add_sentence(t, r, report_step::rosters,
                 r.rosters_not_all_back ? "Rosters not switched, not all put back: "
                 : r.rosters_kept       ? "Rosters not switched: "
                                        : "Rosters: ",
                 limit);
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

reason reason_of(file_status status) {
  switch (status) {
    case file_status::not_found:
      return reason::not_found;
    case file_status::ambiguous:
      return reason::ambiguous;
    case file_status::not_a_file:
      return reason::not_a_file;
    case file_status::read_only:
      return reason::read_only;
    case file_status::not_permitted:
      return reason::not_permitted;
    case file_status::in_use:
      return reason::in_use;
    case file_status::no_space:
      return reason::no_space;
    case file_status::io_error:
      return reason::io_error;
    case file_status::end_of_file:
      return reason::too_short;
    case file_status::ok:
    case file_status::taken:
    case file_status::failed:
      break;
  }
  return reason::failed;
}

void note_failure(run_report& report, report_step step, const char* name, file_status status) {
  note_problem(report, step, name, reason_of(status));
}

void note_problem(run_report& report, report_step step, const char* name, reason why, int value) {
  if (report.count == max_report_entries) return;
  report_entry& e = report.entries[report.count++];
  e.step = step;
  std::strncpy(e.name, name, sizeof e.name - 1);
  e.name[sizeof e.name - 1] = '\0';
  e.why = why;
  e.value = value;
}

bool anything_failed(const run_report& report) {
  return report.dir_unreadable || report.not_game_dir || report.rosters_kept || report.count > 0;
}

int report_rows(const run_report& report, char (&rows)[report_max_rows][81]) {
  if (!anything_failed(report)) return 0;
  // Name every file if that fits, fewer if not, and counts alone at the last;
  // should even those not fit, the first rows of them are better than nothing.
  for (int limit : {max_report_entries, 4, 2, 1, 0}) {
    text t;
    compose(t, report, limit);
    int n = wrap(t, rows);
    if (n <= report_max_rows) return n;
  }
  return report_max_rows;
}

void show_report(const run_report& report) {
  char rows[report_max_rows][81];
  int n = report_rows(report, rows);
  if (n == 0) return;
  for (int r = 0; r < n; ++r) {
    gotoxy(1, report_first_row + r);
    put_text(rows[r]);
  }
  gotoxy(1, report_first_row + n);
}
