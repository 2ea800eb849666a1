// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// Preloaded into the program by the crash-state test: every file operation
// that changes what a crash can leave behind is passed on, and when it
// succeeds, written as one line to the file that KORVANE_OPS_LOG names:
//   rename OLD NEW noreplace|replace   link OLD NEW   unlink NAME
//   write NAME OFFSET BYTE...          sync NAME ("." for the directory)
//   list (the directory is read)
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "preload_names.h"

namespace {

// Puts itself between the program and the C library: each wrapper passes its call on, writes a
// line if it succeeded, and returns the result unchanged. real finds the next definition of the
// same name after this library, which keeps a wrapper from calling itself, and each wrapper looks
// it up once, on its first call. The lines go through log_line to one descriptor, in the order in
// which the calls return, so a reader can replay them as a sequence.
template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void log_line(const char* format, ...) {
  static int log = -2;
  // -2 means not tried yet and -1 no log: the file is opened at the first line, and without one
  // the calls are passed on unrecorded.
  if (log == -2) {
    const char* path = std::getenv("KORVANE_OPS_LOG");
    log = path ? open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
  }
  if (log < 0) return;
  char line[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the length the whole text would have had. A text of 600 characters is stored
  // as 510, so n becomes 510 and the newline takes the place of the terminating null.
  if (n > static_cast<int>(sizeof line) - 2) n = static_cast<int>(sizeof line) - 2;
  line[n++] = '\n';
  // The program may look at errno after its own call, so the write to the log must not change it;
  // a failure of that write is ignored.
  int saved = errno;
  if (write(log, line, static_cast<size_t>(n)) < 0) {
  }
  errno = saved;
}

void log_write(int fd, const void* buffer, ssize_t written, off_t offset) {
  // `written` is the call's result, not the count asked for: a short write is recorded as far as
  // it went, a failed one not at all.
  if (written <= 0) return;
  char name[256];
  name_of(fd, name);
  // A byte takes at most four characters, as in " 255", so 16 of them and the null fit. Later
  // bytes of a longer write are not recorded. Bytes 1 and 2 at offset 0 of a.dat give "write a.dat
  // 0 1 2".
  char bytes[4 * 16 + 1] = "";
  const unsigned char* b = static_cast<const unsigned char*>(buffer);
  size_t used = 0;
  for (ssize_t i = 0; i < written && i < 16; ++i)
    used += static_cast<size_t>(std::snprintf(bytes + used, sizeof bytes - used, " %d", b[i]));
  log_line("write %s %lld%s", name, static_cast<long long>(offset), bytes);
}

void log_sync(int fd) {
  char name[256];
  name_of(fd, name);
  log_line("sync %s", name);
}

}  // namespace

extern "C" {

int renameat2(int olddir, const char* from, int newdir, const char* to, unsigned flags) {
  static auto next = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  int result = next(olddir, from, newdir, to, flags);
  // Any nonzero flag is written as noreplace. The names are logged as passed, without the folders
  // that the descriptors stand for.
  if (result == 0) log_line("rename %s %s %s", from, to, flags ? "noreplace" : "replace");
  return result;
}

int renameat(int olddir, const char* from, int newdir, const char* to) {
  static auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
  int result = next(olddir, from, newdir, to);
  if (result == 0) log_line("rename %s %s replace", from, to);
  return result;
}

int rename(const char* from, const char* to) {
  static auto next = real<int (*)(const char*, const char*)>("rename");
  int result = next(from, to);
  if (result == 0) log_line("rename %s %s replace", from, to);
  return result;
}

int linkat(int olddir, const char* from, int newdir, const char* to, int flags) {
  static auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
  int result = next(olddir, from, newdir, to, flags);
  if (result == 0) log_line("link %s %s", from, to);
  return result;
}

int unlinkat(int dir, const char* name, int flags) {
  static auto next = real<int (*)(int, const char*, int)>("unlinkat");
  int result = next(dir, name, flags);
  if (result == 0) log_line("unlink %s", name);
  return result;
}

int unlink(const char* name) {
  static auto next = real<int (*)(const char*)>("unlink");
  int result = next(name);
  if (result == 0) log_line("unlink %s", name);
  return result;
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  ssize_t result = next(fd, buffer, count, offset);
  log_write(fd, buffer, result, offset);
  return result;
}

// With 64-bit file offsets the C library's headers may turn pwrite into this name, so both are
// caught; each passes on to its own namesake.
ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
  static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  ssize_t result = next(fd, buffer, count, offset);
  log_write(fd, buffer, result, offset);
  return result;
}

DIR* fdopendir(int fd) {
  static auto next = real<DIR* (*)(int)>("fdopendir");
  DIR* d = next(fd);
  if (d) log_line("list");
  return d;
}

// The listing read in chunks of entries (Linux): its first chunk starts it.
ssize_t getdents64(int fd, void* buffer, size_t count) {
  static auto next = real<ssize_t (*)(int, void*, size_t)>("getdents64");
  // The position must be read before the call, which moves it: 0 means a listing from its start,
  // and later chunks add no line.
  bool first = lseek(fd, 0, SEEK_CUR) == 0;
  ssize_t n = next(fd, buffer, count);
  if (first && n >= 0) log_line("list");
  return n;
}

DIR* opendir(const char* name) {
  static auto next = real<DIR* (*)(const char*)>("opendir");
  DIR* d = next(name);
  if (d) log_line("list");
  return d;
}

int fsync(int fd) {
  static auto next = real<int (*)(int)>("fsync");
  int result = next(fd);
  if (result == 0) log_sync(fd);
  return result;
}

// Logged with the same word as fsync, so the record does not tell the two apart.
int fdatasync(int fd) {
  static auto next = real<int (*)(int)>("fdatasync");
  int result = next(fd);
  if (result == 0) log_sync(fd);
  return result;
}
}
