// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// What a crash at any moment of a run can leave, and what the next ordinary
// runs make of it. The real program's file operations are recorded, the
// states a killed process or a power cut can leave are rebuilt from them,
// and from each one the program runs once and twice more with every choice.
// No roster may be lost beyond what runs without the crash lose, every
// roster stays under its own service's names, and the service byte names
// the service of "roster.dat".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "program.h"
#include "roster_model.h"
#include "standin.h"

namespace fs = std::filesystem;

namespace {

// The roster table's services, by service byte.
const int service_count = static_cast<int>(std::size(services));

// What a roster of a service holds at the start, before its number: its code
// in lower case ("usa" for byte 0).
std::string tag_of(int byte) {
  return lower_case(code_of(byte));
}

// The service whose roster belongs under `name`, by the roster table: the
// byte's for "roster.dat".
std::string wanted_under(const std::string& name, int byte) {
  if (name == "roster.dat") return tag_of(byte);
  for (int s = 0; s < service_count; ++s)
    if (name == saved_of(s) || name == backup_of(s) || name == parked_of(s)) return tag_of(s);
  return "no service's";
}

// Every rename of a saved roster fails.
std::string saved_rosters_stay() {
  std::string rules;
  for (int s = 0; s < service_count; ++s)
    rules += std::string(rules.empty() ? "" : ";") + "rename " + saved_of(s) + " EIO";
  return rules;
}

struct disk {
  int byte;
  // Roster name to contents. Every roster starts with contents of its own,
  // so two names with the same contents are one file, as a hard link leaves.
  std::map<std::string, std::string> files;
  auto operator<=>(const disk&) const = default;
};

struct file_op {
  std::string kind;  // rename, link, unlink, write, sync
  std::string a, b;
  bool replace = false;
  long offset = 0;
  std::vector<int> bytes;
};

bool is_metadata(const file_op& op) {
  return op.kind == "rename" || op.kind == "link" || op.kind == "unlink";
}

// The service byte that a write puts on the disk, or -1 for a write elsewhere.
int service_byte_of(const file_op& op) {
  if (op.kind != "write" || op.a != "service0.dat") return -1;
  long at = 6 - op.offset;
  return at >= 0 && at < static_cast<long>(op.bytes.size()) ? op.bytes[at] : -1;
}

void apply_metadata(disk& d, const file_op& op) {
  auto from = d.files.find(op.a);
  if (op.kind == "unlink") {
    d.files.erase(op.a);
  } else if (from != d.files.end()) {
    auto to = d.files.find(op.b);
    // A rename between two names of one file leaves both (rename(2)).
    if (op.kind == "rename" && to != d.files.end() && to->second == from->second) return;
    std::string contents = from->second;
    if (op.kind == "rename") d.files.erase(from);
    d.files[op.b] = contents;
  }
}

disk apply_all(disk d, const std::vector<file_op>& ops) {
  for (const file_op& op : ops) {
    if (is_metadata(op)) apply_metadata(d, op);
    if (service_byte_of(op) >= 0) d.byte = service_byte_of(op);
  }
  return d;
}

std::vector<file_op> parse(const std::string& log) {
  std::vector<file_op> ops;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    file_op op;
    words >> op.kind >> op.a;
    if (op.kind == "rename") {
      std::string how;
      words >> op.b >> how;
      op.replace = how == "replace";
    } else if (op.kind == "link") {
      words >> op.b;
    } else if (op.kind == "write") {
      words >> op.offset;
      for (int b; words >> b;) op.bytes.push_back(b);
    }
    ops.push_back(op);
  }
  return ops;
}

// Real runs of the program under the recorder. Contents play no part in
// what a run does, so there is one run for each byte, set of names and choice.
class recorder {
 public:
  // `fail` is what the preloaded fail_ops refuses (KORVANE_FAIL), or "".
  // The runs are many: they are made in memory where that can be had.
  explicit recorder(std::string fail) : fail_(std::move(fail)), work_(in_memory_folder()) {}
  const std::vector<file_op>& ops(const disk& d, int choice) {
    // The names, each with the first name of its file when it has two.
    std::map<std::string, std::string> names;
    std::map<std::string, std::string> first_of;
    for (const auto& [n, c] : d.files) names[n] = first_of.emplace(c, n).first->second;
    auto key = std::make_tuple(d.byte, names, choice);
    auto found = runs_.find(key);
    if (found != runs_.end()) return found->second;

    std::string game = work_ / "game", log = work_ / "ops.log";
    fs::remove_all(game);
    fs::create_directory(game);
    fs::remove(log);
    write_file(game + "/service0.dat", standin_service_bytes(d.byte));
    for (const auto& [n, c] : d.files)
      if (names[n] == n)
        write_file(game + "/" + n, c);
      else
        fs::create_hard_link(game + "/" + names[n], game + "/" + n);
    // fail_ops comes first, so that what it refuses never reaches the recorder.
    std::string preload = fail_.empty() ? RECORD_OPS : FAIL_OPS ":" RECORD_OPS;
    run_program(KORVANE_BINARY, game, keys_of(choice),
                {"LD_PRELOAD=" + preload, "KORVANE_OPS_LOG=" + log, "KORVANE_FAIL=" + fail_,
                 "ASAN_OPTIONS=verify_asan_link_order=0"});
    std::vector<file_op> ops = parse(read_file(log));

    // The recorded operations must account for what the run did.
    disk expected = apply_all(d, ops), seen{-1, {}};
    for (const auto& [n, c] : snapshot(game))
      if (n == "service0.dat")
        seen.byte = static_cast<unsigned char>(c.at(6));
      else
        seen.files[n] = c;
    EXPECT_EQ(seen, expected) << "the recorded operations differ from the run";
    ++real_runs;
    return runs_[key] = ops;
  }
  int real_runs = 0;

 private:
  std::string fail_;
  temp_dir work_;
  std::map<std::tuple<int, std::map<std::string, std::string>, int>, std::vector<file_op>> runs_;
};

// The states a process killed after any of its operations can leave.
std::set<disk> killed_states(const disk& start, const std::vector<file_op>& ops) {
  std::set<disk> states;
  for (size_t k = 0; k <= ops.size(); ++k)
    states.insert(apply_all(start, std::vector<file_op>(ops.begin(), ops.begin() + k)));
  return states;
}

// The states a power cut on ext4 can leave after the first k operations were
// issued: the names change in the order issued, and are kept up to the last
// flush of the directory at least; the service byte on the disk is any value
// written since its last flush, or the one it held then.
std::set<disk> power_cut_states(const disk& start, const std::vector<file_op>& ops) {
  std::set<disk> states;
  for (size_t k = 0; k <= ops.size(); ++k) {
    std::vector<const file_op*> metadata;
    size_t kept = 0;
    int flushed_byte = start.byte;
    std::set<int> bytes{start.byte};
    for (size_t i = 0; i < k; ++i) {
      const file_op& op = ops[i];
      if (is_metadata(op)) metadata.push_back(&op);
      if (op.kind == "sync" && op.a == ".") kept = metadata.size();
      if (service_byte_of(op) >= 0) bytes.insert(service_byte_of(op));
      if (op.kind == "sync" && op.a == "service0.dat") {
        flushed_byte = apply_all(start, std::vector<file_op>(ops.begin(), ops.begin() + i)).byte;
        bytes = {flushed_byte};
      }
    }
    for (size_t m = kept; m <= metadata.size(); ++m)
      for (int b : bytes) {
        disk d{b, start.files};
        for (size_t i = 0; i < m; ++i) apply_metadata(d, *metadata[i]);
        states.insert(d);
      }
  }
  return states;
}

// What is wrong with a state the game could be started in, or "".
std::string misfiled(const disk& d) {
  for (const auto& [name, contents] : d.files) {
    std::string owner = contents.substr(0, contents.find('#'));
    if (owner != wanted_under(name, d.byte))
      return contents + " under " + name + " with byte " + std::to_string(d.byte);
  }
  return "";
}

std::set<std::string> lost(const disk& start, const disk& now) {
  std::set<std::string> gone;
  for (const auto& [n, c] : start.files) gone.insert(c);
  for (const auto& [n, c] : now.files) gone.erase(c);
  return gone;
}

std::string describe(const disk& d) {
  std::string s = "byte " + std::to_string(d.byte) + ":";
  for (const auto& [n, c] : d.files) s += " " + n + "=" + c;
  return s;
}

struct model_count {
  long states = 0, vulnerable = 0;
  std::vector<std::string> examples;
};

struct rename_kind {
  const char* name;
  const char* always;     // what the preload refuses in every run, as a file system would
  std::string first_run;  // and what it refuses in the run that the crash cuts short
  bool replace_deletes_first = false;  // a replace is a delete and a rename, as on DOS
};

// The operations as a system whose replace is two calls makes them.
std::vector<file_op> replace_in_two(const std::vector<file_op>& ops) {
  std::vector<file_op> out;
  for (const file_op& op : ops) {
    if (op.kind == "rename" && op.replace) out.push_back({"unlink", op.b, "", false, 0, {}});
    out.push_back(op);
  }
  return out;
}

void PrintTo(const rename_kind& k, std::ostream* out) {
  *out << k.name;
}

// Renames as Linux file systems make them, and by the two fallbacks of those
// that refuse RENAME_NOREPLACE (FUSE, network file systems) or hard links too;
// then runs in which a step fails, so that the undo's states are checked too.
const rename_kind rename_kinds[] = {
    {"noreplace", "", ""},
    {"link_and_unlink", "rename * EINVAL", ""},
    {"check_and_rename", "rename * EINVAL;link * EPERM", ""},
    {"byte_not_written", "", "write service0.dat EIO"},
    {"byte_not_flushed", "", "sync service0.dat EIO 1"},
    {"last_flush_fails", "", "sync . EIO 1 1"},
    {"every_flush_fails_after_the_first", "", "sync . EIO -1 1"},
    {"no_roster_made_active", "", saved_rosters_stay()},
    {"replace_after_delete", "", "", true},
    {"backup_not_replaced", "", "replace * EIO"},
};

class CrashStates : public testing::TestWithParam<rename_kind> {};

INSTANTIATE_TEST_SUITE_P(Renames, CrashStates, testing::ValuesIn(rename_kinds),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_P(CrashStates, EveryStateACrashLeavesIsOneTheNextRunsHandle) {
  SKIP_WITHOUT_PRELOAD();
#ifdef KORVANE_SANITIZED
  // Some 2,000 runs of the program a case: under the sanitizers each costs
  // ten times as much, and the builds without them explore the same states.
  GTEST_SKIP() << "the crash states are explored by the builds without sanitizers";
#endif
#ifdef KORVANE_EMULATED
  // Likewise under an emulator, where a case takes two minutes or more.
  GTEST_SKIP() << "the crash states are explored by the native builds";
#endif
  // The run that a crash cuts short, and the ordinary runs before and after it.
  recorder ordinary(GetParam().always);
  recorder failing(std::string(GetParam().always) + ";" + GetParam().first_run);
  recorder& record = !GetParam().first_run.empty() ? failing : ordinary;
  auto run = [&](const disk& d, int choice) { return apply_all(d, ordinary.ops(d, choice)); };
  model_count killed, power_cut;
  int number = 0;

  const int every_set = 1 << service_count;  // each service's roster there or not
  for (int x = 0; x < service_count; ++x)
    for (int y = 0; y < service_count; ++y)
      for (int active = 0; active < 2; ++active)
        for (int saved = 0; saved < every_set; ++saved)
          for (int backups = 0; backups < every_set; ++backups) {
            disk start{x, {}};
            auto add = [&](const std::string& name, int service) {
              start.files[name] = tag_of(service) + "#" + std::to_string(++number);
            };
            if (active) add("roster.dat", x);
            for (int s = 0; s < service_count; ++s) {
              if (saved & (1 << s)) add(saved_of(s), s);
              if (backups & (1 << s)) add(backup_of(s), s);
            }
            const std::vector<file_op>& ops = record.ops(start, y);
            if (HasFatalFailure()) return;
            disk done = apply_all(start, ops);

            // What is wrong after the crash state `c`, or "".
            auto check = [&](const disk& c) -> std::string {
              if (std::string why = misfiled(c); !why.empty()) return "as left: " + why;
              for (int c1 = 0; c1 < service_count; ++c1) {
                disk one = run(c, c1);
                std::set<std::string> allowed = lost(start, run(done, c1));
                allowed.merge(lost(start, run(start, c1)));
                std::string after = "after a run for " + tag_of(c1);
                if (std::string why = misfiled(one); !why.empty()) return after + ": " + why;
                for (const std::string& r : lost(start, one))
                  if (!allowed.count(r)) return after + ": " + r + " lost";
                for (int c2 = 0; c2 < service_count; ++c2) {
                  disk two = run(one, c2);
                  std::set<std::string> allowed2 = lost(start, run(run(done, c1), c2));
                  allowed2.merge(lost(start, run(run(start, c1), c2)));
                  std::string after2 = after + " and " + tag_of(c2);
                  if (std::string why = misfiled(two); !why.empty()) return after2 + ": " + why;
                  for (const std::string& r : lost(start, two))
                    if (!allowed2.count(r)) return after2 + ": " + r + " lost";
                }
              }
              return "";
            };
            auto count = [&](model_count& m, const std::set<disk>& states) {
              for (const disk& c : states) {
                ++m.states;
                std::string why = check(c);
                if (why.empty()) continue;
                ++m.vulnerable;
                if (m.examples.size() < 5)
                  m.examples.push_back("from " + describe(start) + ", choice " + tag_of(y) +
                                       ": crash left " + describe(c) + "; " + why);
              }
            };
            const std::vector<file_op> as_made =
                GetParam().replace_deletes_first ? replace_in_two(ops) : ops;
            count(killed, killed_states(start, as_made));
            count(power_cut, power_cut_states(start, as_made));
          }

  std::printf("killed process: %ld states, %ld vulnerable\n", killed.states, killed.vulnerable);
  std::printf("power cut: %ld states, %ld vulnerable\n", power_cut.states, power_cut.vulnerable);
  std::printf("real runs: %d\n", failing.real_runs + ordinary.real_runs);
  EXPECT_GT(killed.states, 1152) << "every start state, and states within its runs";
  EXPECT_GE(power_cut.states, killed.states);
  EXPECT_EQ(killed.vulnerable, 0);
  EXPECT_EQ(power_cut.vulnerable, 0);
  for (const std::string& e : killed.examples) ADD_FAILURE() << "killed: " << e;
  for (const std::string& e : power_cut.examples) ADD_FAILURE() << "power cut: " << e;
}

}  // namespace
