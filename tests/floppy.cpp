// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "floppy.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "test_support.h"

extern char** environ;

namespace fs = std::filesystem;

pid_t start_tool(const std::vector<std::string>& argv, const std::string& log) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid;
  int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

bool run_tool(const std::vector<std::string>& argv, const std::string& log) {
  pid_t pid = start_tool(argv, log);
  if (pid < 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void must_run(const std::vector<std::string>& argv) {
  if (!run_tool(argv)) throw std::runtime_error("failed: " + argv[0] + " " + argv.back());
}

// The bytes free on the floppy at `image`, as mdir says ("1 457 664 bytes free").
long free_bytes(const std::string& image, const std::string& scratch) {
  std::string listing = scratch + "/mdir.txt";
  fs::remove(listing);
  must_run({"sh", "-c", "mdir -i '" + image + "' :: >'" + listing + "'"});
  std::string text = read_file(listing);
  size_t end = text.find("bytes free");
  if (end == std::string::npos) throw std::runtime_error("mdir told no free space: " + text);
  size_t start = text.rfind('\n', end);
  std::string digits;
  for (size_t i = start == std::string::npos ? 0 : start; i < end; ++i)
    if (std::isdigit(static_cast<unsigned char>(text[i]))) digits += text[i];
  return std::stol(digits);
}

// Fills the floppy's free space with a file `name` of the byte `fill`.
void fill_floppy(const std::string& image, const std::string& name, char fill,
                 const std::string& scratch) {
  std::string junk = scratch + "/" + name;
  write_file(junk, std::string(static_cast<size_t>(free_bytes(image, scratch)), fill));
  must_run({"mcopy", "-i", image, junk, "::" + name});
  fs::remove(junk);
}

// A blank 1.44 MB floppy at `image` whose free clusters hold the byte 0xA5,
// as a floppy's do after files were deleted, holding what `dir` holds.
void make_floppy(const std::string& image, const std::string& dir, const std::string& scratch) {
  fs::remove(image);
  must_run({"mkfs.fat", "-C", image, "1440"});
  fill_floppy(image, "JUNK.BIN", '\xA5', scratch);
  must_run({"mdel", "-i", image, "::JUNK.BIN"});
  for (const auto& entry : fs::directory_iterator(dir))
    must_run({"mcopy", "-s", "-i", image, entry.path().string(), "::"});
}

// Copies the folder `name` of the floppy at `image` out to `to`.
void copy_out(const std::string& image, const std::string& name, const std::string& to) {
  fs::create_directories(to);
  must_run({"mcopy", "-s", "-n", "-i", image, "::" + name + "/*", to});
}

// The file `name` of the floppy, or "(none)".
std::string file_on(const std::string& image, const std::string& name, const std::string& scratch) {
  std::string out = scratch + "/taken-" + name;
  fs::remove(out);
  if (!run_tool({"mcopy", "-n", "-i", image, "::" + name, out})) return "(none)";
  return read_file(out);
}

bool floppy_tools_here() {
  return run_tool({"sh", "-c", "command -v mcopy && command -v mdel && command -v mkfs.fat"});
}
