// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_PLATFORM_RENAME_POSIX_H
#define KORVANE_PLATFORM_RENAME_POSIX_H

// A rename inside one directory that never replaces an entry, and the two
// fallbacks it takes on file systems that lack the atomic form. Each returns
// 0, or -1 with errno set (EEXIST when the new name is taken).

// renameat2 with RENAME_NOREPLACE, then the fallbacks where it is unsupported.
int rename_noreplace(int dir, const char* from, const char* to);
// A hard link cannot replace an entry either; the old name is then unlinked.
int rename_by_link(int dir, const char* from, const char* to);
// Check, then rename: only for file systems without hard links.
int rename_after_check(int dir, const char* from, const char* to);

#endif
