// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// The calls of platform/system_files.h, made on the disk in memory.
#include "memory_disk.h"

#include <vector>

#include "fault_rule.h"
#include "platform/system_files.h"

namespace memory_disk {

namespace {

// Nodes are shared so that two names can stand for one file, and so that an open file keeps its
// contents after its name is removed or replaced.
std::map<std::string, std::shared_ptr<node>> disk;

struct failure_rule {
  std::string call, name;
  file_status status;
  fault_count count;
};
// Searched in the order added, so of two rules that both apply to a call, the earlier one gives
// the status.
std::vector<failure_rule> rules;

// The files open, by handle; a handle is an index here, plus one.
struct open_file {
  std::shared_ptr<node> file;
  std::string name;
};
// Slots are only appended and stay in place when closed, so a handle keeps its meaning until
// reset() empties the list and numbering starts again at 1.
std::vector<open_file> open_files;

}  // namespace

// Changes made through this reference bypass the failure rules, which only the sys_ calls consult.
std::map<std::string, std::shared_ptr<node>>& entries() {
  return disk;
}

void reset() {
  disk.clear();
  rules.clear();
  open_files.clear();
}

void fail(const std::string& call, const std::string& name, file_status status, int times,
          int passes) {
  rules.push_back({call, name, status, {times, passes}});
}

// ok, or the status the first rule that applies makes the call fail with.
file_status injected(const std::string& call, const std::string& name) {
  // rule_fails comes last in the condition, so a rule's count is consulted only for calls that
  // match both its call and its name.
  for (failure_rule& r : rules)
    if (r.call == call && rule_names(r.name.c_str(), name.c_str()) && rule_fails(r.count))
      return r.status;
  return file_status::ok;
}

}  // namespace memory_disk

using memory_disk::injected;

namespace {

// The first file opened also gets handle 1. The two don't clash, because the calls that take a
// folder handle ignore its value.
constexpr sys_handle the_folder = 1;

std::shared_ptr<memory_disk::node> find(const char* name) {
  auto it = memory_disk::entries().find(name);
  return it == memory_disk::entries().end() ? nullptr : it->second;
}

// Null for a handle that is closed or out of range; handle 0 wraps to the largest size_t and fails
// the bounds check. The pointer is into the vector, so it must not be kept across a sys_open,
// which can move the slots.
memory_disk::open_file* opened(sys_handle file) {
  size_t i = static_cast<size_t>(file) - 1;
  return i < memory_disk::open_files.size() && memory_disk::open_files[i].file
             ? &memory_disk::open_files[i]
             : nullptr;
}

}  // namespace

file_status sys_open_dir(sys_handle& dir) {
  file_status status = injected("open_dir", ".");
  dir = status == file_status::ok ? the_folder : no_handle;
  return status;
}

// The lock stays no_handle even on success, so only the status tells whether it was taken.
file_status sys_lock_dir(sys_handle, int, sys_handle& lock) {
  lock = no_handle;
  return injected("lock_dir", ".");
}

void sys_unlock_dir(sys_handle) {}
void sys_close_dir(sys_handle) {}

// Names come in the map's sorted order. With entries "a" and "b" and a failure on "b", the
// callback has already had "a" when the status is returned. It must not erase the entry being
// visited, as the loop walks the live map.
file_status sys_list_dir(sys_handle, void (*each)(void* context, const char* name), void* context) {
  for (const auto& [name, entry] : memory_disk::entries()) {
    file_status status = injected("list_dir", name);
    if (status != file_status::ok) return status;
    each(context, name.c_str());
  }
  return file_status::ok;
}

file_status sys_flush_dir(sys_handle) {
  return injected("flush_dir", ".");
}

// The injected failure is looked up before the entry, so a rule can also hit a name that isn't on
// the disk.
file_status sys_kind(sys_handle, const char* name, entry_kind& kind) {
  file_status status = injected("kind", name);
  if (status != file_status::ok) return status;
  auto entry = find(name);
  if (!entry) return file_status::not_found;
  kind = entry->folder ? entry_kind::folder : entry_kind::file;
  return file_status::ok;
}

file_status sys_rename(sys_handle, const char* from, const char* to, bool replace, sys_handle) {
  file_status status = injected("rename", from);
  if (status != file_status::ok) return status;
  auto entry = find(from);
  if (!entry) return file_status::not_found;
  auto target = find(to);
  if (target && !replace) return file_status::taken;
  if (target && target->folder) return file_status::not_a_file;
  // Where a replace is a delete and then a rename (DOS), the older file can
  // be gone and the rename still fail.
  if (replace) {
    // On this failure the file keeps its old name while the target's name is already gone.
    status = injected("replace_after_delete", from);
    if (status != file_status::ok) {
      if (target) memory_disk::entries().erase(to);
      return status;
    }
  }
  // `entry` holds its own reference, so the node outlives the erased name and goes in under the
  // new one.
  memory_disk::entries().erase(from);
  memory_disk::entries()[to] = entry;
  return file_status::ok;
}

file_status sys_remove(sys_handle, const char* name) {
  file_status status = injected("remove", name);
  if (status != file_status::ok) return status;
  auto entry = find(name);
  if (!entry) return file_status::not_found;
  if (entry->folder) return file_status::not_a_file;
  memory_disk::entries().erase(name);
  return file_status::ok;
}

// Compares nodes, not contents: equal copies are different files, and two missing names are not
// the same file.
bool sys_same_file(sys_handle, const char* a, const char* b) {
  auto first = find(a), second = find(b);
  return first && first == second && !first->folder;
}

file_status sys_check_dir(sys_handle) {
  return injected("check_dir", ".");
}

file_status sys_claim(sys_handle, const char* name, bool, sys_handle& claim) {
  claim = no_handle;
  return injected("claim", name);
}

void sys_release(sys_handle) {}

file_status sys_open(sys_handle, const char* name, sys_handle& file) {
  file = no_handle;
  file_status status = injected("open", name);
  if (status != file_status::ok) return status;
  auto entry = find(name);
  if (!entry) return file_status::not_found;
  if (entry->folder) return file_status::not_a_file;
  if (entry->read_only) return file_status::read_only;
  memory_disk::open_files.push_back({entry, name});
  // The size after the push is the new index plus one: the first file is at index 0 and gets
  // handle 1.
  file = static_cast<sys_handle>(memory_disk::open_files.size());
  return file_status::ok;
}

file_status sys_write_at(sys_handle file, long offset, const unsigned char* bytes, int count) {
  memory_disk::open_file* f = opened(file);
  if (!f) return file_status::failed;
  file_status status = injected("write_at", f->name);
  if (status != file_status::ok) return status;
  // A disk that says it took the write and did not.
  if (injected("lose_write", f->name) != file_status::ok) return file_status::ok;
  std::string& contents = f->file->contents;
  size_t end = static_cast<size_t>(offset) + static_cast<size_t>(count);
  // A write beyond the end fills the gap with zero bytes. With 3 bytes stored, 2 written at offset
  // 5 make the size 7, and bytes 3 and 4 are zero.
  if (contents.size() < end) contents.resize(end, '\0');
  contents.replace(static_cast<size_t>(offset), static_cast<size_t>(count),
                   reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
  return file_status::ok;
}

file_status sys_read_at(sys_handle file, long offset, unsigned char* bytes, int count, int& got) {
  got = 0;
  memory_disk::open_file* f = opened(file);
  if (!f) return file_status::failed;
  file_status status = injected("read_at", f->name);
  if (status != file_status::ok) return status;
  const std::string& contents = f->file->contents;
  for (size_t at = static_cast<size_t>(offset); got < count && at < contents.size(); ++at)
    bytes[got++] = static_cast<unsigned char>(contents[at]);
  return file_status::ok;
}

file_status sys_flush(sys_handle file) {
  memory_disk::open_file* f = opened(file);
  return f ? injected("flush", f->name) : file_status::failed;
}

file_status sys_close(sys_handle file) {
  memory_disk::open_file* f = opened(file);
  if (!f) return file_status::failed;
  file_status status = injected("close", f->name);
  // The slot is let go even when an injected failure is returned, so a second close of the handle
  // fails.
  f->file.reset();
  return status;
}
