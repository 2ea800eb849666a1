// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// The file layer on every system: the names the run made known, where each
// stands in the one listing, and every operation on them, which it makes
// through the calls of system_files.h.
#include "platform/files.h"

#include "platform/dir_view.h"
#include "platform/system_files.h"

namespace {

void note_listed(void* dir, const char* name) {
  note_entry(*static_cast<game_dir*>(dir), name);
}

// not_a_file for a folder under the name; the system's error if it cannot tell.
file_status must_be_file(const game_dir& dir, const char* on_disk) {
  entry_kind kind;
  file_status status = sys_kind(dir.handle, on_disk, kind);
  if (status != file_status::ok) return status;
  return kind == entry_kind::folder ? file_status::not_a_file : file_status::ok;
}

}  // namespace

file_status read_game_dir(game_dir& dir, int lock_wait_ms) {
  close_game_dir(dir);
  clear_entries(dir);
  dir.failed = dir_step::open;
  file_status status = sys_open_dir(dir.handle);
  if (status != file_status::ok) return status;
  dir.failed = dir_step::lock;
  status = sys_lock_dir(dir.handle, lock_wait_ms, dir.lock);
  if (status != file_status::ok) return status;
  dir.failed = dir_step::list;
  status = sys_list_dir(dir.handle, note_listed, &dir);
  // Part of a listing would make files that are there look missing.
  if (status != file_status::ok) {
    clear_entries(dir);
    return status;
  }
  dir.failed = dir_step::none;
  return status;
}

file_status sync_game_dir(game_dir& dir) {
  return dir.handle == no_handle ? file_status::failed : sys_flush_dir(dir.handle);
}

void release_claims(game_dir& dir) {
  for (int i = 0; i < dir.count; ++i) {
    if (dir.names[i].claim != no_handle) sys_release(dir.names[i].claim);
    dir.names[i].claim = no_handle;
  }
}

void close_game_dir(game_dir& dir) {
  release_claims(dir);
  if (dir.lock != no_handle) sys_unlock_dir(dir.lock);
  if (dir.handle != no_handle) sys_close_dir(dir.handle);
  dir.lock = dir.handle = no_handle;
}

file_status rename_file(game_dir& dir, const char* old_name, const char* new_name) {
  int from, to;
  const char* on_disk;
  file_status found = locate_rename(dir, old_name, new_name, from, to, on_disk);
  if (found != file_status::ok) return found;
  file_status moved = sys_rename(dir.handle, on_disk, new_name, false, dir.names[from].claim);
  if (moved != file_status::ok) {
    // A rename by link and unlink that could not be undone leaves the file
    // under both names.
    if (sys_same_file(dir.handle, on_disk, new_name)) note_created(dir, to, new_name);
    return moved;
  }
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
  // A rename would take an empty folder under the name.
  if (replacing) {
    file_status kind = must_be_file(dir, target);
    if (kind == file_status::not_a_file) return kind;
  }
  // The run's own hold on the file to be replaced would stand in the way.
  if (dir.names[to].claim != no_handle) {
    sys_release(dir.names[to].claim);
    dir.names[to].claim = no_handle;
  }
  // One call, so that the backup never goes without the newer roster taking its place,
  // where the system has one (DOS deletes, then renames).
  file_status moved = sys_rename(dir.handle, on_disk, target, true, dir.names[from].claim);
  if (moved != file_status::ok) {
    entry_kind kind;
    if (replacing && sys_kind(dir.handle, target, kind) == file_status::not_found)
      note_gone(dir, to, target);
    return moved;
  }
  note_gone(dir, from, on_disk);
  if (!replacing) note_created(dir, to, new_name);
  move_claim(dir, from, to);
  return file_status::ok;
}

file_status check_file(game_dir& dir, const char* name) {
  const char* on_disk;
  file_status found = locate_single(dir, name, on_disk);
  if (found != file_status::ok) return found;
  return must_be_file(dir, on_disk);
}

file_status claim_file(game_dir& dir, const char* name, bool to_replace) {
  file_status checked = check_file(dir, name);
  if (checked != file_status::ok) return checked;
  int i;
  const char* on_disk;
  locate(dir, name, i, on_disk);
  if (dir.names[i].claim != no_handle) return file_status::ok;
  return sys_claim(dir.handle, on_disk, to_replace, dir.names[i].claim);
}

file_status check_game_dir(game_dir& dir) {
  return dir.handle == no_handle ? file_status::failed : sys_check_dir(dir.handle);
}

bool same_file(game_dir& dir, const char* a, const char* b) {
  int i, j;
  const char *on_disk_a, *on_disk_b;
  if (locate(dir, a, i, on_disk_a) != file_status::ok) return false;
  if (locate(dir, b, j, on_disk_b) != file_status::ok) return false;
  return sys_same_file(dir.handle, on_disk_a, on_disk_b);
}

file_status remove_file(game_dir& dir, const char* name) {
  int i;
  const char* on_disk;
  file_status found = locate(dir, name, i, on_disk);
  if (found != file_status::ok) return found;
  // Never a folder.
  file_status kind = must_be_file(dir, on_disk);
  if (kind == file_status::not_a_file) return kind;
  file_status removed = sys_remove(dir.handle, on_disk);
  if (removed != file_status::ok) return removed;
  note_gone(dir, i, on_disk);
  return file_status::ok;
}

file_status open_for_update(game_dir& dir, const char* name, game_file& file) {
  file.handle = no_handle;
  int i;
  const char* on_disk;
  file_status found = locate(dir, name, i, on_disk);
  if (found != file_status::ok) return found;
  return sys_open(dir.handle, on_disk, file.handle);
}

file_status write_bytes(game_file& file, long offset, const unsigned char* bytes, int count) {
  if (file.handle == no_handle || offset < 0 || count < 0) return file_status::failed;
  return sys_write_at(file.handle, offset, bytes, count);
}

file_status write_byte(game_file& file, long offset, unsigned value) {
  unsigned char byte = static_cast<unsigned char>(value & 0xFF);
  return write_bytes(file, offset, &byte, 1);
}

file_status read_bytes(game_file& file, long offset, unsigned char* bytes, int count, int& got) {
  got = 0;
  if (file.handle == no_handle || offset < 0 || count < 0) return file_status::failed;
  return sys_read_at(file.handle, offset, bytes, count, got);
}

file_status read_byte(game_file& file, long offset, unsigned char& value) {
  int got = 0;
  file_status status = read_bytes(file, offset, &value, 1, got);
  return status == file_status::ok && got == 0 ? file_status::too_short : status;
}

file_status read_back(game_file& file, long offset, const unsigned char* bytes, int count) {
  unsigned char held[max_read_back];
  if (count > max_read_back) return file_status::failed;
  int got = 0;
  file_status status = read_bytes(file, offset, held, count, got);
  if (status != file_status::ok) return status;
  // The write said it made the file this long.
  if (got < count) return file_status::io_error;
  for (int i = 0; i < count; ++i)
    if (held[i] != bytes[i]) return file_status::io_error;
  return file_status::ok;
}

file_status flush_file(game_file& file) {
  return file.handle == no_handle ? file_status::failed : sys_flush(file.handle);
}

file_status close_file(game_file& file) {
  if (file.handle == no_handle) return file_status::failed;
  file_status closed = sys_close(file.handle);
  file.handle = no_handle;
  return closed;
}
