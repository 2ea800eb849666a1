// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_PLATFORM_SYSTEM_FILES_H
#define KORVANE_PLATFORM_SYSTEM_FILES_H

// The seam between the file layer (files.cpp, which keeps the names) and the
// operating system. Each function makes one call to the system, or the few
// that stand for one, on a name as it is spelled on disk, in the game's
// folder, and says what came of it: on POSIX relative to the folder that
// `dir` holds open, on Windows and DOS in the current directory, which is
// that folder. Each system's files_NAME.cpp supplies all of them
// (files_posix.cpp, files_win32.cpp, files_dos.cpp); a port also needs its
// console and signals, and a line in the build (the README's "Layout" says
// which).

#include <cstddef>
#include <cstdint>

#include "platform/files.h"

// A system's error code and the reason it is taken for. Each system's calls
// keep one table of them, which holds a code for every reason that comes
// from the system (from_the_system); any other code is `failed`.
struct sys_error {
  long code;  // or by_check
  file_status status;
};
// A reason that the calls tell by a check of their own (an entry's
// attributes, say), not from an error code.
constexpr long by_check = -1;

template <std::size_t n>
constexpr bool maps_every_system_reason(const sys_error (&errors)[n]) {
  for (int s = 0; s < static_cast<int>(file_status::count); ++s) {
    auto status = static_cast<file_status>(s);
    bool mapped = !from_the_system(status);
    for (const sys_error& e : errors) mapped = mapped || e.status == status;
    if (!mapped) return false;
  }
  return true;
}

template <std::size_t n>
constexpr file_status status_in(const sys_error (&errors)[n], long code) {
  for (const sys_error& e : errors)
    if (e.code == code && e.code != by_check) return e.status;
  return file_status::failed;
}

using sys_handle = std::intptr_t;
constexpr sys_handle no_handle = -1;

enum class entry_kind { file, folder };

// Opens the current directory.
file_status sys_open_dir(sys_handle& dir);
// Takes the folder for this run alone, waiting up to `wait_ms` for another
// run that has it (then other_run); a file system without locks goes on
// without. `lock` is what sys_unlock_dir lets go of, or no_handle.
file_status sys_lock_dir(sys_handle dir, int wait_ms, sys_handle& lock);
void sys_unlock_dir(sys_handle lock);
void sys_close_dir(sys_handle dir);
// Hands every entry's name to `each`; a failure at any point is returned.
file_status sys_list_dir(sys_handle dir, void (*each)(void* context, const char* name),
                         void* context);
// Flushes the folder's entries to the disk; one that cannot be is fine.
file_status sys_flush_dir(sys_handle dir);
// Whether the folder lets its entries be renamed and deleted, as far as the
// system tells before any is: not_permitted or read_only where it will not.
file_status sys_check_dir(sys_handle dir);
// Whether `name` is a folder, not following a link.
file_status sys_kind(sys_handle dir, const char* name, entry_kind& kind);
// Renames within the folder. Without `replace` it never replaces an entry
// (taken); with it, an entry under `to` gives way. `claim` is the file's
// claim, through which the rename is made, or no_handle.
file_status sys_rename(sys_handle dir, const char* from, const char* to, bool replace,
                       sys_handle claim);
// Deletes a file.
file_status sys_remove(sys_handle dir, const char* name);
// Whether two names are one regular file.
bool sys_same_file(sys_handle dir, const char* a, const char* b);
// Whether a file can be moved, as far as the system tells before it is
// moved, and holds it against renaming and deletion by other programs,
// where the system has such a hold (in_use when another one holds it);
// `claim` is no_handle where it has none. An `exclusive` hold is refused while any
// other program has the file open, as a file to be replaced must not be.
file_status sys_claim(sys_handle dir, const char* name, bool exclusive, sys_handle& claim);
void sys_release(sys_handle claim);
// Opens an existing regular file for reading and writing; never creates one.
// read_only for a file that is itself read-only.
file_status sys_open(sys_handle dir, const char* name, sys_handle& file);
// `count` bytes at an absolute offset; a short write is failed.
file_status sys_write_at(sys_handle file, long offset, const unsigned char* bytes, int count);
// Up to `count` bytes at an absolute offset, with one call to the system
// where it reads them all at once; `got` says how many were there before
// the file's end.
file_status sys_read_at(sys_handle file, long offset, unsigned char* bytes, int count, int& got);
// Flushes what was written to the file to the disk.
file_status sys_flush(sys_handle file);
file_status sys_close(sys_handle file);

#endif
