// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_TESTS_MEMORY_DISK_H
#define KORVANE_TESTS_MEMORY_DISK_H

// A disk in memory behind the file layer's calls to the system
// (platform/system_files.h), for the unit tests of the steps: the same
// tests on every system, with any call made to fail on any name. Names are
// kept apart by letter case, as on Linux; a file may have two names (a hard
// link), and a folder is an entry too.

#include <map>
#include <memory>
#include <string>

#include "platform/files.h"

namespace memory_disk {

struct node {
  std::string contents;
  bool folder = false;
  bool read_only = false;  // the file itself is marked so
};

// The folder: each name, as spelled, and the file or folder it stands for.
std::map<std::string, std::shared_ptr<node>>& entries();
// Empties the disk and forgets every failure.
void reset();

// From now on the call named fails with `status` on the entry named (or on
// any, for "*"): after letting `passes` of them through, `times` times (-1
// for always), by the rule of fault_rule.h. The calls are those of system_files.h without "sys_":
// open_dir, lock_dir, list_dir (one call for each entry listed), flush_dir,
// kind, rename (noreplace or replace, by the old name), replace_after_delete
// (a replacing rename that fails once the file it replaces is deleted, as
// DOS's can), remove, check_dir (on "."), claim, open, write_at, lose_write (a write_at that
// says it was made and changes nothing, for any status but ok), read_at, flush, close (by
// the name the file was opened under).
void fail(const std::string& call, const std::string& name, file_status status, int times = -1,
          int passes = 0);

}  // namespace memory_disk

#endif
