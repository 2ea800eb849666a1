// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// Preloaded into the program by a test: the file operations that
// KORVANE_FAIL names fail with the error given, as on a failing disk or a
// file system that refuses them. KORVANE_FAIL holds rules separated by ";",
// each "OPERATION NAME ERROR", where NAME is the file (or "*" for any),
// matched as fault_rule.h says, and OPERATION one of:
//   rename   a rename that must not replace (renameat2 with RENAME_NOREPLACE)
//   replace  a rename that may replace (renameat, rename)
//   link     linkat;  unlink  unlinkat;  write  pwrite to the named file
//   short    pwrite to the named file, which writes only the first of its
//            bytes and says so, as a system may (ERROR is read and ignored)
//   lose     pwrite to the named file, which says it wrote every byte and
//            writes none, as a disk that lies (ERROR is read and ignored)
//   sync     fsync of the named file ("." for the directory)
//   stat     fstat of the named file;  statat  fstatat of the named entry;
//            statx  statx of the named entry ("." for the directory)
//   readdir  one entry of a listing of the named directory ("."), as when
//            the system fails to read its next chunk of entries
//   getdents one chunk of entries of a listing of the named directory, where
//            the program reads the chunks itself (Linux)
//   close    close of the named file, after it is closed, as a delayed
//            write error shows
//   flock    flock of the named directory (".")
//   access   faccessat of the named entry (".": the directory)
//   socket   socket() of the family named ("unix" for AF_UNIX)
//   bind     bind() of a socket of the family named ("unix")
//   half     write() to standard output ("stdout"), which writes only the
//            first half of what it is given and says so, as a pipe or a
//            terminal may (ERROR is read and ignored)
// ERROR is EIO, EPERM, EACCES, EINVAL, ENOSPC, EDQUOT, EBUSY, EROFS, EXDEV, ENOENT,
// ENOLCK, EOPNOTSUPP, ENOMEM, EBADF, EINTR, EWOULDBLOCK, EEXIST, EISDIR or ENOSYS. A rule with a
// count after it ("rename roster.dat EIO 1") fails only that many times (-1
// for always), and with a second number, only after letting that many pass
// ("sync . EIO 1 1" fails the second flush of the directory).
// "slow NAME MS" fails nothing: every operation above on NAME but statat
// first waits MS milliseconds, as on a slow disk.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fault_rule.h"
#include "preload_names.h"

namespace {

struct rule {
  char operation[16];
  char name[64];
  int error;
  fault_count count;
  int slow_ms;
};

rule rules[16];
int rule_count = -1;

int error_named(const char* name) {
  struct {
    const char* name;
    int error;
  } const errors[] = {
      {"EIO", EIO},       {"EPERM", EPERM},   {"EACCES", EACCES}, {"EINVAL", EINVAL},
      {"ENOSPC", ENOSPC}, {"EBUSY", EBUSY},   {"EROFS", EROFS},   {"EXDEV", EXDEV},
      {"EDQUOT", EDQUOT}, {"ENOENT", ENOENT}, {"ENOLCK", ENOLCK}, {"EOPNOTSUPP", EOPNOTSUPP},
      {"ENOMEM", ENOMEM}, {"EBADF", EBADF},   {"EINTR", EINTR},   {"EWOULDBLOCK", EWOULDBLOCK},
      {"EEXIST", EEXIST}, {"EISDIR", EISDIR}, {"ENOSYS", ENOSYS}};
  for (const auto& e : errors)
    if (std::strcmp(e.name, name) == 0) return e.error;
  // A test that names an error this list lacks would test something else.
  std::fprintf(stderr, "fail_ops: no error is named %s\n", name);
  _exit(99);
}

void read_rules() {
  rule_count = 0;
  const char* text = std::getenv("KORVANE_FAIL");
  if (!text) return;
  char copy[1024];
  std::snprintf(copy, sizeof copy, "%s", text);
  char* save = nullptr;
  for (char* part = strtok_r(copy, ";", &save); part && rule_count < 16;
       part = strtok_r(nullptr, ";", &save)) {
    rule& r = rules[rule_count];
    char error[16] = "EIO";
    r.count = {-1, 0};
    if (std::sscanf(part, " %15s %63s %15s %d %d", r.operation, r.name, error, &r.count.times,
                    &r.count.passes) >= 2) {
      bool slow = std::strcmp(r.operation, "slow") == 0;
      r.error = slow ? 0 : error_named(error);
      r.slow_ms = slow ? std::atoi(error) : 0;
      ++rule_count;
    }
  }
}

void wait_if_slow(const char* name) {
  for (int i = 0; i < rule_count; ++i) {
    const rule& r = rules[i];
    if (std::strcmp(r.operation, "slow") != 0 || !rule_names(r.name, name)) continue;
    // The third word was read as an error name; the milliseconds are in it.
    timespec pause = {r.slow_ms / 1000, (r.slow_ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
  }
}

// Whether the operation on `name` is to fail; errno is then set. A look at
// an entry (`slowed` false) is not slowed: the program looks often.
bool fails(const char* operation, const char* name, bool slowed = true) {
  if (rule_count < 0) read_rules();
  int saved = errno;
  if (slowed) wait_if_slow(name);
  errno = saved;
  for (int i = 0; i < rule_count; ++i) {
    rule& r = rules[i];
    if (std::strcmp(r.operation, operation) != 0 || !rule_names(r.name, name)) continue;
    if (!rule_fails(r.count)) continue;
    errno = r.error;
    return true;
  }
  return false;
}

bool fd_fails(const char* operation, int fd) {
  char name[256];
  name_of(fd, name);
  return fails(operation, name);
}

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int renameat2(int olddir, const char* from, int newdir, const char* to, unsigned flags) {
  if (fails(flags ? "rename" : "replace", from)) return -1;
  static auto next = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return next(olddir, from, newdir, to, flags);
}

int renameat(int olddir, const char* from, int newdir, const char* to) {
  if (fails("replace", from)) return -1;
  static auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
  return next(olddir, from, newdir, to);
}

int rename(const char* from, const char* to) {
  if (fails("replace", from)) return -1;
  static auto next = real<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

int linkat(int olddir, const char* from, int newdir, const char* to, int flags) {
  if (fails("link", from)) return -1;
  static auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
  return next(olddir, from, newdir, to, flags);
}

int unlinkat(int dir, const char* name, int flags) {
  if (fails("unlink", name)) return -1;
  static auto next = real<int (*)(int, const char*, int)>("unlinkat");
  return next(dir, name, flags);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  if (fd_fails("write", fd)) return -1;
  if (count > 1 && fd_fails("short", fd)) count = 1;
  if (fd_fails("lose", fd)) return static_cast<ssize_t>(count);
  static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return next(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
  if (fd_fails("write", fd)) return -1;
  if (count > 1 && fd_fails("short", fd)) count = 1;
  if (fd_fails("lose", fd)) return static_cast<ssize_t>(count);
  static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  return next(fd, buffer, count, offset);
}

int fstat(int fd, struct stat* st) {
  if (fd_fails("stat", fd)) return -1;
  static auto next = real<int (*)(int, struct stat*)>("fstat");
  return next(fd, st);
}

int fstat64(int fd, struct stat64* st) {
  if (fd_fails("stat", fd)) return -1;
  static auto next = real<int (*)(int, struct stat64*)>("fstat64");
  return next(fd, st);
}

int fstatat(int dir, const char* name, struct stat* st, int flags) {
  if (fails("statat", name, false)) return -1;
  static auto next = real<int (*)(int, const char*, struct stat*, int)>("fstatat");
  return next(dir, name, st, flags);
}

int fstatat64(int dir, const char* name, struct stat64* st, int flags) {
  if (fails("statat", name, false)) return -1;
  static auto next = real<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
  return next(dir, name, st, flags);
}

int statx(int dir, const char* name, int flags, unsigned mask, struct statx* out) {
  if (fails("statx", *name ? name : ".", false)) return -1;
  static auto next = real<int (*)(int, const char*, int, unsigned, struct statx*)>("statx");
  return next(dir, name, flags, mask, out);
}

dirent* readdir(DIR* d) {
  if (fd_fails("readdir", dirfd(d))) return nullptr;
  static auto next = real<dirent* (*)(DIR*)>("readdir");
  return next(d);
}

dirent64* readdir64(DIR* d) {
  if (fd_fails("readdir", dirfd(d))) return nullptr;
  static auto next = real<dirent64* (*)(DIR*)>("readdir64");
  return next(d);
}

ssize_t getdents64(int fd, void* buffer, size_t count) {
  if (fd_fails("getdents", fd)) return -1;
  static auto next = real<ssize_t (*)(int, void*, size_t)>("getdents64");
  return next(fd, buffer, count);
}

int close(int fd) {
  char name[256];
  name_of(fd, name);
  static auto next = real<int (*)(int)>("close");
  int result = next(fd);
  if (result == 0 && fails("close", name)) return -1;
  return result;
}

int flock(int fd, int operation) {
  if (fd_fails("flock", fd)) return -1;
  static auto next = real<int (*)(int, int)>("flock");
  return next(fd, operation);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  if (fd == STDOUT_FILENO && count > 1 && fails("half", "stdout")) count /= 2;
  static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
  return next(fd, buffer, count);
}

int faccessat(int dir, const char* name, int mode, int flags) {
  if (fails("access", name, false)) return -1;
  static auto next = real<int (*)(int, const char*, int, int)>("faccessat");
  return next(dir, name, mode, flags);
}

int socket(int domain, int type, int protocol) {
  if (domain == AF_UNIX && fails("socket", "unix")) return -1;
  static auto next = real<int (*)(int, int, int)>("socket");
  return next(domain, type, protocol);
}

int bind(int fd, const sockaddr* address, socklen_t size) {
  if (address && address->sa_family == AF_UNIX && fails("bind", "unix")) return -1;
  static auto next = real<int (*)(int, const sockaddr*, socklen_t)>("bind");
  return next(fd, address, size);
}

int fsync(int fd) {
  if (fd_fails("sync", fd)) return -1;
  static auto next = real<int (*)(int)>("fsync");
  return next(fd);
}
}
