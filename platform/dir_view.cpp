// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "platform/dir_view.h"

#include <cstring>

namespace {

char fold(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void copy_name(char (&to)[file_name_size], const char* from) {
  std::strncpy(to, from, file_name_size - 1);
  to[file_name_size - 1] = '\0';
}

}  // namespace

bool same_name(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (fold(*a) != fold(*b)) return false;
  // At least one string has ended here, so this is true only when both have: "AB" against "ABC"
  // compares NUL with 'C'.
  return *a == *b;
}

int find_known(const game_dir& dir, const char* name) {
  for (int i = 0; i < dir.count; ++i)
    if (same_name(dir.names[i].name, name)) return i;
  return -1;
}

bool know_name(game_dir& dir, const char* name) {
  // A name already known in another letter case counts as known and keeps its first spelling.
  if (find_known(dir, name) >= 0) return true;
  if (dir.count == max_game_names || std::strlen(name) >= file_name_size) return false;
  known_name& k = dir.names[dir.count++];
  copy_name(k.name, name);
  k.other[0] = '\0';
  k.exact = false;
  k.matches = 0;
  k.claim = -1;
  return true;
}

// Claims are left alone, since they may hold system handles that must be released first.
void clear_entries(game_dir& dir) {
  for (int i = 0; i < dir.count; ++i) {
    dir.names[i].other[0] = '\0';
    dir.names[i].exact = false;
    dir.names[i].matches = 0;
  }
}

void note_entry(game_dir& dir, const char* entry) {
  // No known name exceeds 12 characters, so a longer entry cannot match one.
  if (std::strlen(entry) >= file_name_size) return;
  int i = find_known(dir, entry);
  if (i < 0) return;
  // Only the first inexact spelling is kept; others just raise the count. With A.DAT known, a.dat
  // and A.dat give two matches, none exact, which resolve calls ambiguous.
  known_name& k = dir.names[i];
  ++k.matches;
  if (std::strcmp(k.name, entry) == 0)
    k.exact = true;
  else if (k.other[0] == '\0')
    copy_name(k.other, entry);
}

file_status resolve(const game_dir& dir, int index, const char*& on_disk) {
  const known_name& k = dir.names[index];
  if (k.exact) {
    on_disk = k.name;
    return file_status::ok;
  }
  if (k.matches == 0) return file_status::not_found;
  // Never pick one of several spellings by the order of the listing.
  if (k.matches > 1) return file_status::ambiguous;
  on_disk = k.other;
  return file_status::ok;
}

void note_gone(game_dir& dir, int index, const char* on_disk) {
  known_name& k = dir.names[index];
  if (k.matches > 0) --k.matches;
  // Compares addresses, not text, so the caller must pass the very pointer that resolve gave.
  if (on_disk == k.name)
    k.exact = false;
  else
    k.other[0] = '\0';
}

void move_claim(game_dir& dir, int from, int to) {
  dir.names[to].claim = dir.names[from].claim;
  dir.names[from].claim = -1;
}

void note_created(game_dir& dir, int index, const char* spelled) {
  known_name& k = dir.names[index];
  ++k.matches;
  if (std::strcmp(k.name, spelled) == 0)
    k.exact = true;
  else
    copy_name(k.other, spelled);
}

bool found_any(const game_dir& dir) {
  for (int i = 0; i < dir.count; ++i)
    if (dir.names[i].matches > 0) return true;
  return false;
}

// A name the run did not make known was never looked for in the listing:
// that is a fault of the program, and said so (not_listed), not covered by
// listing again.

file_status locate(game_dir& dir, const char* name, int& index, const char*& on_disk) {
  index = find_known(dir, name);
  if (index < 0) return file_status::not_listed;
  return resolve(dir, index, on_disk);
}

// A change of letter case alone is taken, because both names find the same record.
file_status locate_rename(game_dir& dir, const char* old_name, const char* new_name, int& from,
                          int& to, const char*& on_disk) {
  to = find_known(dir, new_name);
  if (to < 0) return file_status::not_listed;
  file_status found = locate(dir, old_name, from, on_disk);
  if (found != file_status::ok) return found;
  // Taken in any letter case counts: the game would see the same file.
  return dir.names[to].matches > 0 ? file_status::taken : file_status::ok;
}

file_status locate_replace(game_dir& dir, const char* old_name, const char* new_name, int& from,
                           int& to, const char*& on_disk, const char*& target) {
  to = find_known(dir, new_name);
  if (to < 0) return file_status::not_listed;
  file_status found = locate(dir, old_name, from, on_disk);
  if (found != file_status::ok) return found;
  const known_name& k = dir.names[to];
  // Replacing one of two spellings would leave the other beside it.
  if (k.matches > 1) return file_status::ambiguous;
  // With no match the program's own spelling is the target; with one, resolve puts the spelling on
  // disk in its place.
  target = k.name;
  return k.matches == 0 ? file_status::ok : resolve(dir, to, target);
}

file_status locate_single(game_dir& dir, const char* name, const char*& on_disk) {
  int i;
  file_status found = locate(dir, name, i, on_disk);
  if (found != file_status::ok) return found;
  return dir.names[i].matches > 1 ? file_status::ambiguous : file_status::ok;
}
