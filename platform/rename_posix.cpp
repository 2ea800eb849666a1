// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "platform/rename_posix.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// The atomic rename that refuses to replace, where the system has one.
// KORVANE_GENERIC_POSIX leaves it out, as on systems without any, so that the
// fallbacks can be tested as the whole of the rename.
#if defined(KORVANE_GENERIC_POSIX)
#elif defined(__linux__) && defined(RENAME_NOREPLACE)
#define KORVANE_RENAME_EXCLUSIVE(dir, from, to) renameat2(dir, from, dir, to, RENAME_NOREPLACE)
#elif defined(__linux__)
// A C library without the wrapper (musl): the system call, whose flag
// RENAME_NOREPLACE is 1 in every Linux since 3.15.
#include <sys/syscall.h>
#define KORVANE_RENAME_EXCLUSIVE(dir, from, to) \
  static_cast<int>(syscall(SYS_renameat2, dir, from, dir, to, 1u))
#elif defined(__APPLE__) && defined(RENAME_EXCL)
// RENAME_EXCL has let a rename replace a file on some macOS releases: the name
// is checked first as well.
#define KORVANE_RENAME_EXCLUSIVE(dir, from, to) renameatx_np_checked(dir, from, to)
#define KORVANE_CHECK_FIRST
#elif defined(__FreeBSD__) && defined(AT_RENAME_NOREPLACE)
// FreeBSD after 15.0 (15.1 and the development branch).
#define KORVANE_RENAME_EXCLUSIVE(dir, from, to) renameat2(dir, from, dir, to, AT_RENAME_NOREPLACE)
#endif

namespace {

// Errors that say the file system has no such rename, rather than that this
// one failed. ENOTSUP and EOPNOTSUPP differ on some systems.
bool unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// 0 when no entry has the name; -1 otherwise, with errno EEXIST when one has.
int name_is_free(int dir, const char* name) {
  struct stat st;
  if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return errno == ENOENT ? 0 : -1;
}

#ifdef KORVANE_CHECK_FIRST
int renameatx_np_checked(int dir, const char* from, const char* to) {
  if (name_is_free(dir, to) != 0) return -1;
  return renameatx_np(dir, from, dir, to, RENAME_EXCL);
}
#endif

#ifdef KORVANE_RENAME_EXCLUSIVE
// Whether an EPERM is a system-call filter's, which refuses the call
// whatever it names, rather than the file system's refusal of this rename
// (an immutable file, a sticky folder): for an empty name the system itself
// answers ENOENT.
bool refused_by_filter(int dir) {
  return KORVANE_RENAME_EXCLUSIVE(dir, "", "") != 0 && errno == EPERM;
}
#endif

}  // namespace

int rename_by_link(int dir, const char* from, const char* to) {
  if (linkat(dir, from, dir, to, 0) != 0) return -1;
  if (unlinkat(dir, from, 0) == 0) return 0;
  // Leave the file under its old name alone, as it was.
  int error = errno;
  unlinkat(dir, to, 0);
  errno = error;
  return -1;
}

int rename_after_check(int dir, const char* from, const char* to) {
  if (name_is_free(dir, to) != 0) return -1;
  // Another program could take the name between the check and the rename;
  // without hard links or an exclusive rename there is no closer way.
  return renameat(dir, from, dir, to);
}

int rename_noreplace(int dir, const char* from, const char* to) {
#ifdef KORVANE_RENAME_EXCLUSIVE
  if (KORVANE_RENAME_EXCLUSIVE(dir, from, to) == 0) return 0;
  // Older kernels and some network and FUSE file systems (NTFS through
  // ntfs-3g, exFAT through exfat-fuse) do not have it, and a system-call
  // filter may refuse it with EPERM.
  int error = errno;
  if (error == EPERM ? !refused_by_filter(dir) : !unsupported(error)) {
    errno = error;
    return -1;
  }
#endif
  if (rename_by_link(dir, from, to) == 0) return 0;
  // FAT and exFAT refuse hard links.
  if (errno != EPERM && !unsupported(errno)) return -1;
  return rename_after_check(dir, from, to);
}
