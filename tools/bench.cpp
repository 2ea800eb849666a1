// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// korvane-bench KORVANE BARE_START BARE_LISTING WORKDIR
// Times whole runs of KORVANE (the choice piped in) in stand-in game
// directories, side by side with bare programs built with the same flags,
// and prints the ratios of their median times and their peak memory.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "standin.h"

namespace fs = std::filesystem;

namespace {

// Times whole child processes: run_once starts one in a prepared directory and returns its wall
// time and peak memory, compare repeats that for two programs in turn, and main builds the
// directories and chooses the pairs. The goals are only printed, so missing one still ends with
// status 0. A child that fails ends the benchmark with status 1.
struct sample {
  double seconds;
  long peak_kib;
};

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

sample run_once(const std::string& program, const std::string& dir) {
  int in[2];
  if (pipe(in) != 0) std::exit(1);
  // Two bytes fit in the pipe's buffer, so this does not block although nobody reads yet. Closing
  // this end before the fork lets the child meet end of file after its choice.
  if (write(in[1], "2\n", 2) != 2) std::exit(1);
  close(in[1]);
  double start = now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit leaves alone the exit handlers and buffered output that
    // the fork copied from the parent.
    _exit(127);
  }
  close(in[0]);
  int status;
  rusage usage;
  // wait4 gives this child's own usage, so the peak of an earlier run cannot leak into the sample.
  wait4(pid, &status, 0, &usage);
  double elapsed = now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed in %s (status %d)\n", program.c_str(), dir.c_str(), status);
    std::exit(1);
  }
  return {elapsed, usage.ru_maxrss};
}

struct measured {
  double median;
  long peak_kib;
};

// Alternates the two programs so that both see the same machine.
void compare(const char* title, const std::string& korvane, const std::string& bare,
             const std::string& dir, int runs, double goal) {
  std::vector<double> k, b;
  long k_peak = 0, b_peak = 0;
  for (int i = 0; i < runs; ++i) {
    sample s = run_once(korvane, dir);
    k.push_back(s.seconds);
    k_peak = std::max(k_peak, s.peak_kib);
    s = run_once(bare, dir);
    b.push_back(s.seconds);
    b_peak = std::max(b_peak, s.peak_kib);
  }
  std::sort(k.begin(), k.end());
  std::sort(b.begin(), b.end());
  // Needs at least one run. An even count takes the upper middle time, index 150 of 300.
  double km = k[k.size() / 2], bm = b[b.size() / 2];
  std::printf("%s\n", title);
  std::printf("  korvane %.3f ms, bare %.3f ms: %.2f times (goal at most %.1f)\n", km * 1e3,
              bm * 1e3, km / bm, goal);
  std::printf("  peak memory: korvane %ld KiB, bare %ld KiB: %+ld KiB (goal at most +1024)\n",
              k_peak, b_peak, k_peak - b_peak);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: korvane-bench KORVANE BARE_START BARE_LISTING WORKDIR\n");
    return 2;
  }
  // The child changes directory before exec, so relative program paths would no longer resolve
  // there.
  std::string korvane = fs::absolute(argv[1]), start = fs::absolute(argv[2]),
              listing = fs::absolute(argv[3]), work = argv[4];
  // Whatever WORKDIR held before is deleted.
  fs::remove_all(work);
  fs::create_directories(work);
  std::string small = work + "/game-2000", large = work + "/game-50000";
  make_standin(small, {.other_files = 2000});
  make_standin(large, {.other_files = 50000});
  compare("Stand-in with 2,000 other files, against a bare process start:", korvane, start, small,
          300, 2.5);
  compare("Stand-in with 50,000 other files, against a bare program that reads it once:", korvane,
          listing, large, 60, 1.5);
  fs::remove_all(work);
  return 0;
}
