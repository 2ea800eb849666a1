// Files on POSIX: everything is done relative to one open descriptor of the
// current directory, read once with readdir.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dir_view.h"
#include "platform/files.h"
#include "platform/rename_posix.h"

namespace {

int fd(std::intptr_t handle) {
  return static_cast<int>(handle);
}

file_status status_of(int error) {
  switch (error) {
    case ENOENT:
      return file_status::not_found;
    case EEXIST:
    case ENOTEMPTY:
      return file_status::taken;
    case EISDIR:
    case ENOTDIR:
      return file_status::not_a_file;
    case EROFS:
      return file_status::read_only;
    // A refusal of rights; a file that is itself read-only is told apart where it is opened.
    case EACCES:
    case EPERM:
      return file_status::not_permitted;
    case EBUSY:
    case ETXTBSY:
      return file_status::in_use;
    case ENOSPC:
    case EDQUOT:
      return file_status::no_space;
    case EIO:
      return file_status::io_error;
    default:
      return file_status::failed;
  }
}

}  // namespace

file_status list_entries(game_dir& dir) {
  clear_entries(dir);
  int listing = dup(fd(dir.handle));
  if (listing < 0) return status_of(errno);
  DIR* d = fdopendir(listing);
  if (!d) {
    int error = errno;
    close(listing);
    return status_of(error);
  }
  rewinddir(d);
  errno = 0;
  while (const dirent* e = readdir(d)) note_entry(dir, e->d_name);
  file_status status = errno ? status_of(errno) : file_status::ok;
  closedir(d);
  // Part of a listing would make files that are there look missing.
  if (status != file_status::ok) clear_entries(dir);
  return status;
}

namespace {

// An advisory lock on the directory itself, which only another run asks
// for: the folder gets no file of KORVANE's own. It goes with the
// descriptor when the run closes it or ends.
file_status lock_dir(int handle, int wait_ms) {
  const timespec pause = {0, 10 * 1000000L};
  for (int waited = 0;; waited += 10) {
    if (flock(handle, LOCK_EX | LOCK_NB) == 0) return file_status::ok;
    if (errno != EWOULDBLOCK && errno != EINTR) return file_status::ok;  // no locks here: go on
    if (waited >= wait_ms) return file_status::other_run;
    nanosleep(&pause, nullptr);
  }
}

}  // namespace

file_status read_game_dir(game_dir& dir, int lock_wait_ms) {
  close_game_dir(dir);
  clear_entries(dir);
  dir.handle = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir.handle < 0) return status_of(errno);
  file_status locked = lock_dir(fd(dir.handle), lock_wait_ms);
  if (locked != file_status::ok) return locked;
  return list_entries(dir);
}

namespace {

// Flushes a file's or a folder's data to the disk; one that cannot be synced
// (EINVAL) is fine.
file_status flush(std::intptr_t handle) {
  if (handle < 0) return file_status::failed;
#ifdef F_FULLFSYNC
  // On macOS fsync leaves the data in the disk's own cache; this empties it.
  if (fcntl(fd(handle), F_FULLFSYNC) == 0) return file_status::ok;
#endif
  if (fsync(fd(handle)) == 0 || errno == EINVAL) return file_status::ok;
  return status_of(errno);
}

}  // namespace

file_status sync_game_dir(game_dir& dir) {
  return flush(dir.handle);
}

void close_game_dir(game_dir& dir) {
  if (dir.handle >= 0) close(fd(dir.handle));
  dir.handle = -1;
}

file_status rename_file(game_dir& dir, const char* old_name, const char* new_name) {
  int from, to;
  const char* on_disk;
  file_status found = locate_rename(dir, old_name, new_name, from, to, on_disk);
  if (found != file_status::ok) return found;
  if (rename_noreplace(fd(dir.handle), on_disk, new_name) != 0) return status_of(errno);
  note_gone(dir, from, on_disk);
  note_created(dir, to, new_name);
  move_claim(dir, from, to);
  return file_status::ok;
}

file_status replace_file(game_dir& dir, const char* old_name, const char* new_name) {
  int from, to;
  const char *on_disk, *target;
  file_status found = locate_replace(dir, old_name, new_name, from, to, on_disk, target);
  if (found != file_status::ok) return found;
  bool replacing = dir.names[to].matches > 0;
  // The file under the name is a folder: rename(2) would take an empty one.
  struct stat st;
  if (replacing && fstatat(fd(dir.handle), target, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISDIR(st.st_mode))
    return file_status::not_a_file;
  if (renameat(fd(dir.handle), on_disk, fd(dir.handle), target) != 0) return status_of(errno);
  note_gone(dir, from, on_disk);
  if (!replacing) note_created(dir, to, new_name);
  return file_status::ok;
}

file_status check_file(game_dir& dir, const char* name) {
  const char* on_disk;
  file_status found = locate_single(dir, name, on_disk);
  if (found != file_status::ok) return found;
  struct stat st;
  if (fstatat(fd(dir.handle), on_disk, &st, AT_SYMLINK_NOFOLLOW) != 0) return status_of(errno);
  return S_ISDIR(st.st_mode) ? file_status::not_a_file : file_status::ok;
}

// POSIX has no sharing modes: a file another program has open can be renamed
// all the same, and nothing needs holding.
file_status claim_file(game_dir& dir, const char* name) {
  return check_file(dir, name);
}

void release_claims(game_dir&) {}

bool same_file(game_dir& dir, const char* a, const char* b) {
  int i, j;
  const char *on_disk_a, *on_disk_b;
  if (locate(dir, a, i, on_disk_a) != file_status::ok) return false;
  if (locate(dir, b, j, on_disk_b) != file_status::ok) return false;
  struct stat sa, sb;
  if (fstatat(fd(dir.handle), on_disk_a, &sa, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (fstatat(fd(dir.handle), on_disk_b, &sb, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

file_status remove_file(game_dir& dir, const char* name) {
  int i;
  const char* on_disk;
  file_status found = locate(dir, name, i, on_disk);
  if (found != file_status::ok) return found;
  // Without AT_REMOVEDIR a folder is refused.
  if (unlinkat(fd(dir.handle), on_disk, 0) != 0) return status_of(errno);
  note_gone(dir, i, on_disk);
  return file_status::ok;
}

file_status open_for_update(game_dir& dir, const char* name, game_file& file) {
  file.handle = -1;
  int i;
  const char* on_disk;
  file_status found = locate(dir, name, i, on_disk);
  if (found != file_status::ok) return found;
  // O_NONBLOCK so that a FIFO under the name cannot hold the run up.
  int opened = openat(fd(dir.handle), on_disk, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (opened < 0) {
    int error = errno;
    // A file without write permission is read-only itself; otherwise the refusal is the folder's.
    struct stat st;
    if (error == EACCES && fstatat(fd(dir.handle), on_disk, &st, 0) == 0 &&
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
  file.handle = opened;
  return file_status::ok;
}

file_status write_bytes(game_file& file, long offset, const unsigned char* bytes, int count) {
  if (file.handle < 0 || offset < 0 || count < 0) return file_status::failed;
  size_t done = 0, length = static_cast<size_t>(count);
  while (done < length) {
    ssize_t n =
        pwrite(fd(file.handle), bytes + done, length - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? status_of(errno) : file_status::failed;
    done += static_cast<size_t>(n);
  }
  return file_status::ok;
}

file_status write_byte(game_file& file, long offset, unsigned value) {
  unsigned char byte = static_cast<unsigned char>(value & 0xFF);
  return write_bytes(file, offset, &byte, 1);
}

file_status read_byte(game_file& file, long offset, unsigned char& value) {
  if (file.handle < 0 || offset < 0) return file_status::failed;
  for (;;) {
    ssize_t n = pread(fd(file.handle), &value, 1, offset);
    if (n == 1) return file_status::ok;
    if (n == 0) return file_status::too_short;
    if (errno == EINTR) continue;
    return status_of(errno);
  }
}

file_status flush_file(game_file& file) {
  return flush(file.handle);
}

file_status close_file(game_file& file) {
  if (file.handle < 0) return file_status::failed;
  int result = close(fd(file.handle));
  file.handle = -1;
  // After close the descriptor is gone whatever it said; EINTR loses nothing written.
  if (result == 0 || errno == EINTR) return file_status::ok;
  return status_of(errno);
}
