// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_PLATFORM_DIR_VIEW_H
#define KORVANE_PLATFORM_DIR_VIEW_H

// The bookkeeping behind game_dir, for the file layer (files.cpp): which
// entries match each known name, and what a name resolves to.

#include "platform/files.h"

// Equal ignoring ASCII letter case.
bool same_name(const char* a, const char* b);
// The known name equal to `name` ignoring case, or -1.
int find_known(const game_dir& dir, const char* name);
// Forgets what was seen on disk, keeping the names.
void clear_entries(game_dir& dir);
// Records one directory entry against the known names.
void note_entry(game_dir& dir, const char* entry);
// The spelling on disk under which the known name `index` stands, or why there is none.
file_status resolve(const game_dir& dir, int index, const char*& on_disk);
// Keeps the view current after the program removed or renamed away the
// entry that `resolve` gave, or created one spelled `spelled`.
void note_gone(game_dir& dir, int index, const char* on_disk);
void note_created(game_dir& dir, int index, const char* spelled);
// The claim on a file renamed from the known name `from` to `to` goes with it.
void move_claim(game_dir& dir, int from, int to);

// The known place of `name` and its spelling on disk, for an operation on it;
// not_listed for a name not made known in advance.
file_status locate(game_dir& dir, const char* name, int& index, const char*& on_disk);
// The same for a rename, which also needs the new name free in every letter case.
file_status locate_rename(game_dir& dir, const char* old_name, const char* new_name, int& from,
                          int& to, const char*& on_disk);
// The spelling on disk of the one entry that `name` stands for: ambiguous
// for two spellings, even with one exact.
file_status locate_single(game_dir& dir, const char* name, const char*& on_disk);
// The same for a rename that may replace: the new name may stand for one
// entry, whose spelling on disk is then the target.
file_status locate_replace(game_dir& dir, const char* old_name, const char* new_name, int& from,
                           int& to, const char*& on_disk, const char*& target);

#endif
