// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_PLATFORM_FILES_H
#define KORVANE_PLATFORM_FILES_H

#include <cstdint>

// The game's files in the current directory. Names match without regard to
// ASCII letter case; an entry spelled exactly as asked is used first. The
// directory is read once: every name the run touches is made known before
// that, and the program's own renames and removals keep the view current.

// What came of a file operation, and the one list of what can fail: each
// has the words the player reads beside it in app/run_report.cpp, and a new
// one that lacks them does not build.
enum class file_status {
  ok,
  not_found,      // no entry by that name
  ambiguous,      // two or more entries match ignoring case, none exactly
  taken,          // rename: an entry already has the new name, in some case
  in_use,         // another program holds the file open and will not share it
  not_a_file,     // a folder or other entry that is not a regular file
  read_only,      // read-only file system, or a file that is itself read-only
  not_permitted,  // the system refused the right to do it
  too_short,      // read at or past the end of the file
  no_space,
  io_error,
  unknown_value,  // the file holds a value the program does not know
  not_listed,     // a name the run did not make known before the listing
  other_run,      // another KORVANE run holds the folder
  failed,         // any other refusal
  count           // not a status: how many there are
};

// Whether a reason is one of the system's errors, which each system's calls
// (system_files.h) must map some error of theirs to; the others come from
// the file layer's own checks. A new reason must be sorted here to build.
constexpr bool from_the_system(file_status status) {
  switch (status) {
    case file_status::not_found:
    case file_status::taken:
    case file_status::in_use:
    case file_status::not_a_file:
    case file_status::read_only:
    case file_status::not_permitted:
    case file_status::no_space:
    case file_status::io_error:
      return true;
    case file_status::ok:
    case file_status::ambiguous:
    case file_status::too_short:
    case file_status::unknown_value:
    case file_status::not_listed:
    case file_status::other_run:
    case file_status::failed:  // what an error the system has no words for is taken for
    case file_status::count:
      return false;
  }
  return false;
}

constexpr int file_name_size = 13;  // eight, a dot, three, and the NUL
constexpr int max_game_names = 48;

// Where one name stands in the directory.
struct known_name {
  char name[file_name_size];   // as the program spells it
  char other[file_name_size];  // a spelling in another letter case found on disk
  bool exact;                  // an entry is spelled exactly as `name`
  int matches;                 // entries equal to `name` ignoring letter case
  std::intptr_t claim;         // the file under this name, held for moving, or -1
};

// Which part of reading the directory failed.
enum class dir_step { none, open, lock, list };

struct game_dir {
  std::intptr_t handle = -1;  // the open directory
  dir_step failed = dir_step::none;
  std::intptr_t lock = -1;  // what keeps other runs out, where it is not `handle` itself
  known_name names[max_game_names];
  int count = 0;
};

// How long a run waits for another one in the same folder to end; a run
// takes milliseconds.
constexpr int run_lock_wait_ms = 5000;

struct game_file {
  std::intptr_t handle = -1;
};

// Adds a name that the run may touch; call before read_game_dir. A name not
// made known is not_listed for every operation. Returns false, and adds
// nothing, past max_game_names names or for a name longer than 8.3.
bool know_name(game_dir& dir, const char* name);
// Opens the current directory, takes it for this run alone (other_run when
// another run, or another program, keeps it past `lock_wait_ms`; a file
// system that has no locks goes without), and resolves every known name in
// one listing. A listing that fails at any point leaves no name found.
// `failed` says which of the three failed.
file_status read_game_dir(game_dir& dir, int lock_wait_ms = run_lock_wait_ms);
// Whether any known name is present (in any letter case).
bool found_any(const game_dir& dir);
// Flushes the directory's entries to disk; a directory that cannot be synced is fine.
file_status sync_game_dir(game_dir& dir);
// Lets go of the folder, its lock and every claimed file.
void close_game_dir(game_dir& dir);

// Gives a file a new name, never replacing an entry: when the old name is
// missing or the new one taken, nothing changes. The file takes the new name
// as spelled here.
file_status rename_file(game_dir& dir, const char* old_name, const char* new_name);
// The one rename that may replace a file: the file under the new name, in
// whatever letter case it is spelled there, gives way to the moved one.
file_status replace_file(game_dir& dir, const char* old_name, const char* new_name);
// Whether `name` stands for exactly one entry that can be moved as a file:
// not_found, ambiguous for two spellings (even with one exact), not_a_file
// for a folder.
file_status check_file(game_dir& dir, const char* name);
// Whether two names stand for one file, as a rename made by hard link and
// unlink leaves them when it is cut short between the two.
bool same_file(game_dir& dir, const char* a, const char* b);
// check_file, then whether the system will let the file be moved, as far
// as it tells beforehand (on POSIX: not_permitted for a file marked
// immutable or append-only, or another user's in a sticky folder that is not
// the run's either; in_use for a file something is mounted on), and then,
// where the system lets a program hold a file against
// renaming and deletion (Windows), holds it so until the directory is
// closed: a file another program holds that way is in_use, before anything
// moves. The claim moves with the file when it is renamed. While it is held,
// other programs may open the file only if they share its deletion. A file
// that the run is to replace (`to_replace`) is in_use while another program
// has it open at all, since the system will not replace it then, and no
// other program may open it while it is held.
file_status claim_file(game_dir& dir, const char* name, bool to_replace = false);
// Lets go of every claimed file.
void release_claims(game_dir& dir);
// Whether the folder lets its entries be renamed and deleted, as far as can
// be told before trying (a folder the run may not write, on POSIX one marked
// immutable): not_permitted or read_only where it will not.
file_status check_game_dir(game_dir& dir);
// Deletes a file; never a folder.
file_status remove_file(game_dir& dir, const char* name);
// Opens an existing regular file for reading and writing, at byte 0; never
// creates or truncates it.
file_status open_for_update(game_dir& dir, const char* name, game_file& file);
// One byte, the low 8 bits of `value`, at an absolute offset; a write past
// the end makes the file end just after it.
file_status write_byte(game_file& file, long offset, unsigned value);
// `count` bytes at an absolute offset, with one call to the system, so that a
// failure cannot leave the first of them written alone where it can be helped.
file_status write_bytes(game_file& file, long offset, const unsigned char* bytes, int count);
file_status read_byte(game_file& file, long offset, unsigned char& value);
// Up to `count` bytes at an absolute offset in one read; `got` says how many
// the file holds there.
file_status read_bytes(game_file& file, long offset, unsigned char* bytes, int count, int& got);
constexpr int max_read_back = 128;
// Whether the file now holds `count` bytes at `offset` as written, read in
// one call: ok, or io_error where it holds others (a disk that took a write
// and did not make it) or fewer, or why they could not be read. It proves
// what the system took, not what reached the disk.
file_status read_back(game_file& file, long offset, const unsigned char* bytes, int count);
// Flushes what was written to disk.
file_status flush_file(game_file& file);
file_status close_file(game_file& file);

#endif
