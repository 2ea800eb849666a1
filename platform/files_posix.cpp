// The file layer's calls to the system on POSIX: everything is done
// relative to one open descriptor of the current directory.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rename_posix.h"
#include "platform/system_files.h"

namespace {

int fd(sys_handle handle) {
  return static_cast<int>(handle);
}

constexpr sys_error errors[] = {
    {ENOENT, file_status::not_found},
    {EEXIST, file_status::taken},
    {ENOTEMPTY, file_status::taken},
    {EISDIR, file_status::not_a_file},
    {ENOTDIR, file_status::not_a_file},
    {EROFS, file_status::read_only},
    // A refusal of rights; a file that is itself read-only is told apart where it is opened.
    {EACCES, file_status::not_permitted},
    {EPERM, file_status::not_permitted},
    {EBUSY, file_status::in_use},
    {ETXTBSY, file_status::in_use},
    {ENOSPC, file_status::no_space},
    {EDQUOT, file_status::no_space},
    {EIO, file_status::io_error},
};
static_assert(maps_every_system_reason(errors), "every reason from the system has its errors");

file_status status_of(int error) {
  return status_in(errors, error);
}

file_status done(int result) {
  return result == 0 ? file_status::ok : status_of(errno);
}

}  // namespace

file_status sys_open_dir(sys_handle& dir) {
  int opened = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  dir = opened < 0 ? no_handle : opened;
  return done(opened < 0 ? -1 : 0);
}

// An advisory lock on the directory itself, which only another run asks
// for: the folder gets no file of KORVANE's own. It goes with the
// descriptor when the run closes it or ends. Any process that can read the
// folder can hold one, so a lock held past the wait is another run's or
// another program's.
file_status sys_lock_dir(sys_handle dir, int wait_ms, sys_handle& lock) {
  lock = no_handle;
  const timespec pause = {0, 10 * 1000000L};
  for (int waited = 0;; waited += 10) {
    if (flock(fd(dir), LOCK_EX | LOCK_NB) == 0) return file_status::ok;
    int error = errno;
    // A file system without locks (some network and FUSE ones) cannot keep
    // two runs apart: they go on, as everywhere there.
    if (error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP) return file_status::ok;
    if (error != EWOULDBLOCK && error != EINTR) return status_of(error);
    if (waited >= wait_ms)
      return error == EWOULDBLOCK ? file_status::other_run : file_status::failed;
    nanosleep(&pause, nullptr);
  }
}

void sys_unlock_dir(sys_handle) {}

void sys_close_dir(sys_handle dir) {
  close(fd(dir));
}

#ifdef __linux__
// The system's chunks of entries, read here rather than through readdir,
// which takes a chunk that fails with ENOENT for the end of the listing:
// a failure at any chunk is a failure.
file_status sys_list_dir(sys_handle dir, void (*each)(void* context, const char* name),
                         void* context) {
  int listing = openat(fd(dir), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return status_of(errno);
  alignas(dirent64) static char chunk[32768];
  file_status status = file_status::ok;
  for (;;) {
    ssize_t n = getdents64(listing, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) status = status_of(errno);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(chunk + at);
      each(context, e->d_name);
      at += e->d_reclen;
    }
  }
  close(listing);
  return status;
}
#else
file_status sys_list_dir(sys_handle dir, void (*each)(void* context, const char* name),
                         void* context) {
  int listing = dup(fd(dir));
  if (listing < 0) return status_of(errno);
  DIR* d = fdopendir(listing);
  if (!d) {
    int error = errno;
    close(listing);
    return status_of(error);
  }
  rewinddir(d);
  errno = 0;
  while (const dirent* e = readdir(d)) each(context, e->d_name);
  file_status status = errno ? status_of(errno) : file_status::ok;
  closedir(d);
  return status;
}
#endif

namespace {

// Flushes a file's or a folder's data to the disk; one that cannot be synced
// (EINVAL) is fine.
file_status flush(sys_handle handle) {
#ifdef F_FULLFSYNC
  // On macOS fsync leaves the data in the disk's own cache; this empties it.
  if (fcntl(fd(handle), F_FULLFSYNC) == 0) return file_status::ok;
#endif
  if (fsync(fd(handle)) == 0 || errno == EINVAL) return file_status::ok;
  return status_of(errno);
}

}  // namespace

file_status sys_flush_dir(sys_handle dir) {
  return flush(dir);
}

file_status sys_kind(sys_handle dir, const char* name, entry_kind& kind) {
  struct stat st;
  if (fstatat(fd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) return status_of(errno);
  kind = S_ISDIR(st.st_mode) ? entry_kind::folder : entry_kind::file;
  return file_status::ok;
}

file_status sys_rename(sys_handle dir, const char* from, const char* to, bool replace, sys_handle) {
  if (replace) return done(renameat(fd(dir), from, fd(dir), to));
  return done(rename_noreplace(fd(dir), from, to));
}

file_status sys_remove(sys_handle dir, const char* name) {
  // Without AT_REMOVEDIR a folder is refused.
  return done(unlinkat(fd(dir), name, 0));
}

bool sys_same_file(sys_handle dir, const char* a, const char* b) {
  struct stat sa, sb;
  if (fstatat(fd(dir), a, &sa, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (fstatat(fd(dir), b, &sb, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// POSIX has no sharing modes: a file another program has open can be renamed
// all the same, and nothing needs holding.
file_status sys_claim(sys_handle, const char*, bool, sys_handle& claim) {
  claim = no_handle;
  return file_status::ok;
}

void sys_release(sys_handle) {}

file_status sys_open(sys_handle dir, const char* name, sys_handle& file) {
  file = no_handle;
  // O_NONBLOCK so that a FIFO under the name cannot hold the run up.
  int opened = openat(fd(dir), name, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (opened < 0) {
    int error = errno;
    // A file without write permission is read-only itself; otherwise the refusal is the folder's.
    struct stat st;
    if (error == EACCES && fstatat(fd(dir), name, &st, 0) == 0 &&
        !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
      return file_status::read_only;
    return status_of(error);
  }
  struct stat st;
  file_status kind = fstat(opened, &st) != 0 ? status_of(errno)
                     : S_ISREG(st.st_mode)   ? file_status::ok
                                             : file_status::not_a_file;
  if (kind != file_status::ok) {
    close(opened);
    return kind;
  }
  file = opened;
  return file_status::ok;
}

file_status sys_write_at(sys_handle file, long offset, const unsigned char* bytes, int count) {
  size_t written = 0, length = static_cast<size_t>(count);
  while (written < length) {
    ssize_t n =
        pwrite(fd(file), bytes + written, length - written, offset + static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? status_of(errno) : file_status::failed;
    written += static_cast<size_t>(n);
  }
  return file_status::ok;
}

file_status sys_read_at(sys_handle file, long offset, unsigned char& byte) {
  for (;;) {
    ssize_t n = pread(fd(file), &byte, 1, offset);
    if (n == 1) return file_status::ok;
    if (n == 0) return file_status::too_short;
    if (errno == EINTR) continue;
    return status_of(errno);
  }
}

file_status sys_flush(sys_handle file) {
  return flush(file);
}

file_status sys_close(sys_handle file) {
  // After close the descriptor is gone whatever it said; EINTR loses nothing written.
  if (close(fd(file)) == 0 || errno == EINTR) return file_status::ok;
  return status_of(errno);
}
