#include "platform/rename_posix.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
  struct stat st;
  if (fstatat(dir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  if (errno != ENOENT) return -1;
  // Another program could take the name between the check and the rename;
  // without hard links or RENAME_NOREPLACE there is no closer way.
  return renameat(dir, from, dir, to);
}

int rename_noreplace(int dir, const char* from, const char* to) {
  if (renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return 0;
  // Older kernels and some network and FUSE file systems do not have the flag.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
  if (rename_by_link(dir, from, to) == 0) return 0;
  // FAT and exFAT refuse hard links.
  if (errno != EPERM && errno != EOPNOTSUPP) return -1;
  return rename_after_check(dir, from, to);
}
