#ifndef KORVANE_TESTS_PROGRAM_H
#define KORVANE_TESTS_PROGRAM_H

// Helpers for tests that run the built program in a directory of their own.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

// A fresh directory under the system's temporary folder, removed with its contents.
struct temp_dir {
  std::string path;
  // Under `base`, or the system's temporary folder when that is "".
  explicit temp_dir(const std::string& base = "");
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

struct run_result {
  int status;  // exit status, or 128 + signal
  std::string output;
};

// A program started in `dir` with pipes for its standard input and output;
// `environment` entries ("NAME=value") are added to the test's own.
struct started_program {
  pid_t pid;
  int input;
  int output;
};
started_program start_program(const std::vector<std::string>& argv, const std::string& dir,
                              const std::vector<std::string>& environment = {});
// A folder in memory (tmpfs), where flushing to disk costs nothing, or ""
// where there is none.
std::string in_memory_folder();

// Writes `input` and closes it, reads all output, and waits for the end.
run_result finish_program(started_program& program, const std::string& input);

// Runs the program in `dir` with `input` piped to its standard input.
run_result run_program(const std::string& program, const std::string& dir, const std::string& input,
                       const std::vector<std::string>& environment = {});

// Runs `command` (a program and its arguments, quoted for the shell) with
// `keys` piped in, in a copy of `game` on a read-only file system of a
// private mount namespace, copies what it left there into `left`, and then
// runs `after` there. Needs root; `skipped` says when this system cannot do it.
run_result run_read_only(const std::string& command, const std::string& game,
                         const std::string& keys, const std::string& left, bool& skipped,
                         const std::string& after = "true");

// Runs the program in `dir` under the recorder of its file operations
// (tests/record_ops.cpp), and returns what it recorded, a line each.
std::vector<std::string> recorded_run(const std::string& dir, const std::string& input,
                                      run_result* result = nullptr);

// The report a run wrote from row 22 on, its rows joined by blanks; "" if none.
std::string report_of(const std::string& output);

// Every entry of a directory: name to contents ("<dir>" for a folder).
std::map<std::string, std::string> snapshot(const std::string& dir);

void write_file(const std::string& path, const std::string& contents);
std::string read_file(const std::string& path);

#endif
