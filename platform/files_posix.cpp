// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// The file layer's calls to the system on POSIX: everything is done
// relative to one open descriptor of the current directory.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// Linux's own calls, which KORVANE_GENERIC_POSIX leaves out so that the code
// other POSIX systems build is tested here too.
#if defined(__linux__) && !defined(KORVANE_GENERIC_POSIX)
#define KORVANE_LINUX_CALLS
#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>

#include <cstddef>

#ifdef __GLIBC__
// The listing's entries and statx, through glibc's own wrappers (which the
// tests' preloaded faults stand in for).
using listed_entry = dirent64;
ssize_t read_entries(int fd, void* chunk, size_t size) {
  return getdents64(fd, chunk, size);
}
int stat_extended(int dir, const char* path, int flags, unsigned mask, struct statx* out) {
  return statx(dir, path, flags, mask, out);
}
#else
// C libraries without those wrappers (musl, of the static programs): the
// system calls themselves. musl's dirent is the system's 64-bit entry.
#include <linux/stat.h>
using listed_entry = dirent;
ssize_t read_entries(int fd, void* chunk, size_t size) {
  return syscall(SYS_getdents64, fd, chunk, size);
}
int stat_extended(int dir, const char* path, int flags, unsigned mask, struct statx* out) {
  return static_cast<int>(syscall(SYS_statx, dir, path, flags, mask, out));
}
#endif
#endif

#include <cerrno>
#include <cstdint>
#include <iterator>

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

namespace {

const timespec lock_pause = {0, 10 * 1000000L};

#ifdef KORVANE_LINUX_CALLS
// Where the file system has no locks: a socket in Linux's abstract
// namespace, named for the folder's device and inode, which no other process
// can take while this run holds it. It makes no file and goes with the
// process. It keeps runs apart within one network namespace, and only by the
// folder as this computer numbers it.
//
// Without it nothing would keep a second run out: a name that cannot be had
// stops the run before it changes anything, for the reason the system gave.
file_status lock_by_name(int dir, int wait_ms, sys_handle& lock) {
  struct stat st;
  if (fstatat(dir, ".", &st, 0) != 0) return status_of(errno);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // The name starts with a NUL: it is in the abstract namespace.
  int length = snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "korvane-%llx-%llx",
                        static_cast<unsigned long long>(st.st_dev),
                        static_cast<unsigned long long>(st.st_ino));
  auto size =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(length));
  int named = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (named < 0) return status_of(errno);
  for (int waited = 0;; waited += 10) {
    if (bind(named, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
      lock = named;
      return file_status::ok;
    }
    int error = errno;
    if (error != EADDRINUSE || waited >= wait_ms) {
      close(named);
      return error == EADDRINUSE ? file_status::other_run : status_of(error);
    }
    nanosleep(&lock_pause, nullptr);
  }
}
#endif

}  // namespace

// An advisory lock on the directory itself, which only another run asks
// for: the folder gets no file of KORVANE's own. It goes with the
// descriptor when the run closes it or ends. Any process that can read the
// folder can hold one, so a lock held past the wait is another run's or
// another program's.
file_status sys_lock_dir(sys_handle dir, int wait_ms, sys_handle& lock) {
  lock = no_handle;
  for (int waited = 0;; waited += 10) {
    if (flock(fd(dir), LOCK_EX | LOCK_NB) == 0) return file_status::ok;
    int error = errno;
    // A file system without locks (some network and FUSE ones): on Linux a
    // name of the folder's own stands in; elsewhere nothing keeps two runs
    // apart, and they go on.
    if (error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP) {
#ifdef KORVANE_LINUX_CALLS
      return lock_by_name(fd(dir), wait_ms - waited, lock);
#else
      return file_status::ok;
#endif
    }
    if (error != EWOULDBLOCK && error != EINTR) return status_of(error);
    if (waited >= wait_ms)
      return error == EWOULDBLOCK ? file_status::other_run : file_status::failed;
    nanosleep(&lock_pause, nullptr);
  }
}

void sys_unlock_dir(sys_handle lock) {
  close(fd(lock));
}

void sys_close_dir(sys_handle dir) {
  close(fd(dir));
}

#ifdef KORVANE_LINUX_CALLS
// The system's chunks of entries, read here rather than through readdir,
// which takes a chunk that fails with ENOENT for the end of the listing:
// a failure at any chunk is a failure.
file_status sys_list_dir(sys_handle dir, void (*each)(void* context, const char* name),
                         void* context) {
  int listing = openat(fd(dir), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return status_of(errno);
  alignas(listed_entry) static char chunk[32768];
  file_status status = file_status::ok;
  for (;;) {
    ssize_t n = read_entries(listing, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) status = status_of(errno);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const listed_entry*>(chunk + at);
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

namespace {

// Whether the run has the owner's rights over any file (CAP_FOWNER), which
// lets it move another user's file out of a sticky folder.
bool may_act_as_owner() {
#ifdef KORVANE_LINUX_CALLS
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) == 0)
    return data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32));
#endif
  return geteuid() == 0;
}

// What the system tells of an entry that a move must know beforehand.
struct entry_facts {
  uid_t owner;
  gid_t group;
  mode_t mode;
  bool fixed;       // immutable or append-only: neither renamed nor deleted
  bool mount_root;  // something is mounted on it
};

// Whether the mode bits let the run write and search an entry, by its
// effective ids, as the system would without its own check to ask.
bool writable_by_mode(const entry_facts& entry) {
  uid_t me = geteuid();
  if (me == 0) return true;
  mode_t need = S_IWOTH | S_IXOTH;
  if (entry.owner == me) {
    need = S_IWUSR | S_IXUSR;
  } else if (entry.group == getegid()) {
    need = S_IWGRP | S_IXGRP;
  } else {
    gid_t groups[256];
    int count = getgroups(static_cast<int>(std::size(groups)), groups);
    // More groups than that: not known, so not refused.
    if (count < 0) return true;
    for (int i = 0; i < count; ++i)
      if (groups[i] == entry.group) need = S_IWGRP | S_IXGRP;
  }
  return (entry.mode & need) == need;
}

file_status facts_of(int dir, const char* name, entry_facts& facts) {
  const char* path = *name ? name : ".";
#ifdef KORVANE_LINUX_CALLS
  struct statx sx;
  if (stat_extended(dir, path, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID,
                    &sx) == 0) {
    auto has = [&](std::uint64_t attribute) {
      return (sx.stx_attributes_mask & attribute) && (sx.stx_attributes & attribute);
    };
    facts = {sx.stx_uid, sx.stx_gid, sx.stx_mode,
             has(STATX_ATTR_IMMUTABLE) || has(STATX_ATTR_APPEND), has(STATX_ATTR_MOUNT_ROOT)};
    // Before Linux 5.8 no mount is told; a file mounted from another file
    // system still shows by its device.
    if (!(sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && *name) {
      struct statx folder;
      if (stat_extended(dir, ".", 0, STATX_TYPE, &folder) == 0)
        facts.mount_root =
            folder.stx_dev_major != sx.stx_dev_major || folder.stx_dev_minor != sx.stx_dev_minor;
    }
    return file_status::ok;
  }
  // Before Linux 4.11 there is no statx, and a system-call filter may refuse
  // it (EPERM, EACCES): what stat tells, as elsewhere. A real refusal, such
  // as a folder the run may not search, stat meets too.
  if (errno != ENOSYS && errno != EPERM && errno != EACCES) return status_of(errno);
#endif
  struct stat st, folder;
  if (fstatat(dir, path, &st, AT_SYMLINK_NOFOLLOW) != 0) return status_of(errno);
  facts = {st.st_uid, st.st_gid, st.st_mode, false, false};
#ifdef UF_IMMUTABLE
  facts.fixed = st.st_flags & (UF_IMMUTABLE | SF_IMMUTABLE | UF_APPEND | SF_APPEND);
#endif
  if (*name && fstatat(dir, ".", &folder, 0) == 0) facts.mount_root = folder.st_dev != st.st_dev;
  return file_status::ok;
}

}  // namespace

// What would refuse every rename and deletion in the folder, told before the
// first move: a folder the run may not write, or one marked immutable or
// append-only.
file_status sys_check_dir(sys_handle dir) {
  entry_facts folder;
  bool known = facts_of(fd(dir), "", folder) == file_status::ok;
  if (known && folder.fixed) return file_status::not_permitted;
  if (faccessat(fd(dir), ".", W_OK | X_OK, AT_EACCESS) == 0) return file_status::ok;
  int error = errno;
  if (error == EACCES || error == EROFS) return status_of(error);
  // EPERM is an immutable folder where statx does not tell it, or a
  // system-call filter's refusal of the call (faccessat2), which refuses
  // even the question whether the folder is there; ENOSYS is its absence.
  bool unanswered =
      error == ENOSYS || (error == EPERM && faccessat(fd(dir), ".", F_OK, AT_EACCESS) != 0);
  if (!unanswered) return error == EPERM ? file_status::not_permitted : file_status::ok;
  // The mode bits tell what they can: a fact that cannot be had is no
  // refusal, and a move the folder then refuses is undone.
  return known && !writable_by_mode(folder) ? file_status::not_permitted : file_status::ok;
}

// POSIX has no sharing modes: a file another program has open can be renamed
// all the same, and nothing needs holding. What the system will refuse of a
// move can be told beforehand all the same, so that a switch is refused
// before its first move rather than undone after it: a file marked
// immutable or append-only, a file mounted over, and another user's file in
// a sticky folder that is not the run's either.
file_status sys_claim(sys_handle dir, const char* name, bool, sys_handle& claim) {
  claim = no_handle;
  entry_facts file, folder;
  file_status status = facts_of(fd(dir), name, file);
  if (status == file_status::ok) status = facts_of(fd(dir), "", folder);
  if (status != file_status::ok) return status;
  if (file.fixed) return file_status::not_permitted;
  if (file.mount_root) return file_status::in_use;
  uid_t me = geteuid();
  if ((folder.mode & S_ISVTX) && file.owner != me && folder.owner != me && !may_act_as_owner())
    return file_status::not_permitted;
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

file_status sys_read_at(sys_handle file, long offset, unsigned char* bytes, int count, int& got) {
  got = 0;
  while (got < count) {
    ssize_t n = pread(fd(file), bytes + got, static_cast<size_t>(count - got), offset + got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return status_of(errno);
    if (n == 0) break;
    got += static_cast<int>(n);
  }
  return file_status::ok;
}

file_status sys_flush(sys_handle file) {
  file_status flushed = flush(file);
#ifdef POSIX_FADV_DONTNEED
  // The flushed pages go from the cache, so that what is read back next comes
  // from the file system, which may not hold what it was given.
  if (flushed == file_status::ok) posix_fadvise(fd(file), 0, 0, POSIX_FADV_DONTNEED);
#endif
  return flushed;
}

file_status sys_close(sys_handle file) {
  // After close the descriptor is gone whatever it said; EINTR loses nothing written.
  if (close(fd(file)) == 0 || errno == EINTR) return file_status::ok;
  return status_of(errno);
}
