// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// The file layer's calls to the system on DOS (int 21h), in the current
// directory. DOS runs one program at a time and has no links, so there is
// no lock, no claim and no second name of a file to find.
#include <cstdint>

#include "platform/dos_calls.h"
#include "platform/system_files.h"

// DOS asks the critical-error handler (int 24h) what to do when a disk
// fails, is write-protected or not ready: it would ask the player "Abort,
// Retry, Fail?" over the screen. KORVANE's handler answers Fail, so that the
// call comes back with an error, and keeps the cause for the report. Where
// DOS does not allow Fail for the error (bit 3 of AH clear), it would take
// Fail for Abort and end the program with no word: the handler says so
// itself, through the one kind of call DOS allows there, and answers Abort.
// Never Ignore, with which DOS goes on as if the disk had done what it did
// not. The run's order leaves every moment one the next run puts right. DOS
// puts its own handler back when the program ends.
extern "C" {
volatile std::uint16_t korvane_critical_error;  // DI on entry: the cause in its low byte
volatile std::uint8_t korvane_critical_seen;
}

asm(R"(
  .text
  .code16
korvane_on_critical_error:
  movw %di, %cs:korvane_critical_error
  movb $1, %cs:korvane_critical_seen
  testb $0x08, %ah
  jz 1f
  movb $3, %al
  iret
1:
  pushw %ds
  pushw %cs
  popw %ds
  movw $2f, %dx
  movb $0x09, %ah
  int $0x21
  popw %ds
  movb $2, %al
  iret
2:
  .ascii "\r\nThe disk failed, and KORVANE can do nothing more in this run. Run it again:\r\n"
  .ascii "it puts the folder right.\r\n$"
  .code16gcc
)");

extern "C" void korvane_on_critical_error();

namespace {

constexpr std::uint16_t no_more_files = 0x12;
constexpr std::uint16_t failed_on_critical_error = 0x53;

// Fail answered in the handler: the disk's own cause.
file_status status_of_critical(std::uint16_t cause) {
  switch (cause & 0xFF) {
    case 0x00:  // write-protected
      return file_status::read_only;
    default:  // not ready, CRC, seek, sector not found, write or read fault, general failure
      return file_status::io_error;
  }
}

constexpr sys_error errors[] = {
    {0x02, file_status::not_found},  // file not found
    {0x03, file_status::not_found},  // path not found
    // Access denied: what was refused is told apart where it is known.
    {0x05, file_status::not_permitted},
    {0x13, file_status::read_only},  // write-protected
    {0x15, file_status::io_error},   // drive not ready
    {0x17, file_status::io_error},   // CRC error
    {0x19, file_status::io_error},   // seek error
    {0x1B, file_status::io_error},   // sector not found
    {0x1D, file_status::io_error},   // write fault
    {0x1E, file_status::io_error},   // read fault
    {0x1F, file_status::io_error},   // general failure
    {0x20, file_status::in_use},     // sharing violation
    {0x21, file_status::in_use},     // lock violation
    {0x27, file_status::no_space},   // disk full
    {0x50, file_status::taken},      // file exists
    // A folder opened or deleted as a file is "access denied", told apart by its attributes.
    {by_check, file_status::not_a_file},
    {failed_on_critical_error, file_status::io_error},
};
static_assert(maps_every_system_reason(errors), "every reason from the system has its errors");

// A write-protected disk stays so for the run: no file on it is opened for
// writing again (each failed close of one keeps its entry in DOS's table of
// open files, and a few of them exhaust it). A drive that has refused a
// write is read-only too for a rename it refuses.
bool drive_protected = false;
bool writes_refused = false;

// Once, not inlined into every call: the program must fit its 64 KiB.
[[gnu::noinline]] file_status status_of(std::uint16_t error) {
  file_status status =
      korvane_critical_seen ? status_of_critical(korvane_critical_error) : status_in(errors, error);
  if (status == file_status::read_only && (korvane_critical_seen || error == 0x13))
    drive_protected = writes_refused = true;
  return status;
}

// One call to DOS, with the critical-error handler's answer made known.
[[gnu::noinline]] dos_registers call(dos_registers r) {
  korvane_critical_seen = 0;
  int_21(r);
  return r;
}

file_status done(const dos_registers& r) {
  return r.carry ? status_of(r.ax) : file_status::ok;
}

constexpr std::uint16_t attribute_read_only = 0x01;
constexpr std::uint16_t attribute_folder = 0x10;

// The entry's attributes, or why there are none.
file_status attributes(const char* name, std::uint16_t& attrs) {
  dos_registers r;
  r.ax = 0x4300;
  r.dx = near_offset(name);
  r = call(r);
  attrs = r.cx;
  return done(r);
}

// What a change of `name` meets on a write-protected drive: the file's
// absence, or the protection.
file_status on_protected(const char* name) {
  std::uint16_t attrs;
  file_status status = attributes(name, attrs);
  return status == file_status::ok ? file_status::read_only : status;
}

file_status close_handle(std::uint16_t handle) {
  dos_registers r;
  r.ax = 0x3E00;
  r.bx = handle;
  return done(call(r));
}

// Whether the file opens for reading alone.
bool can_read(const char* name) {
  dos_registers r;
  r.ax = 0x3D40;  // read, denying others nothing
  r.dx = near_offset(name);
  r = call(r);
  if (r.carry) return false;
  close_handle(r.ax);
  return true;
}

// The reason of a failed delete of `name`. DOS says "access denied" of a
// folder, of a file with the read-only mark and of a refused right alike:
// the entry's attributes tell them apart.
file_status refused(const dos_registers& r, const char* name) {
  file_status status = status_of(r.ax);  // before another call forgets a critical error
  std::uint16_t attrs;
  if (r.ax != 0x05 || korvane_critical_seen || attributes(name, attrs) != file_status::ok)
    return status;
  if (attrs & attribute_folder) return file_status::not_a_file;
  if (attrs & attribute_read_only) return file_status::read_only;
  return status;
}

}  // namespace

file_status sys_open_dir(sys_handle& dir) {
  dos_registers r;
  r.ax = 0x2524;  // set the vector of int 24h
  r.dx = near_offset(reinterpret_cast<const void*>(&korvane_on_critical_error));
  int_21(r);
  // Nothing to open: every call names its file in the current directory.
  dir = 0;
  return file_status::ok;
}

// DOS runs one program at a time.
file_status sys_lock_dir(sys_handle, int, sys_handle& lock) {
  lock = no_handle;
  return file_status::ok;
}

void sys_unlock_dir(sys_handle) {}
void sys_close_dir(sys_handle) {}

namespace {

// Find First and Find Next fill this: the name, in upper case, at 1Eh.
struct find_data {
  unsigned char reserved[21];
  std::uint8_t attribute;
  std::uint16_t time, date;
  std::uint32_t size;
  char name[13];
} __attribute__((packed));
static_assert(sizeof(find_data) == 43, "the DOS disk transfer area of a search");

find_data found;

}  // namespace

file_status sys_list_dir(sys_handle, void (*each)(void* context, const char* name), void* context) {
  dos_call(0x1A00, &found);  // the search's own transfer area
  dos_registers r;
  r.ax = 0x4E00;
  r.cx = 0x16;  // hidden, system and folders too: every entry but the volume label
  r.dx = near_offset("*.*");
  r = call(r);
  // An empty folder has nothing to find; after the first, only the end of
  // the listing ends it, and any other failure is one.
  // A disk that failed ends the search the same way, after the critical error.
  if (r.carry && !korvane_critical_seen && (r.ax == 0x02 || r.ax == no_more_files))
    return file_status::ok;
  while (!r.carry) {
    found.name[12] = '\0';
    each(context, found.name);
    r = dos_registers{};
    r.ax = 0x4F00;
    r = call(r);
  }
  return r.ax == no_more_files && !korvane_critical_seen ? file_status::ok : status_of(r.ax);
}

// Writes every buffer DOS (and a disk cache that hooks the call) holds.
file_status sys_flush_dir(sys_handle) {
  dos_call(0x0D00);
  return file_status::ok;
}

file_status sys_kind(sys_handle, const char* name, entry_kind& kind) {
  std::uint16_t attrs;
  file_status status = attributes(name, attrs);
  if (status == file_status::ok)
    kind = attrs & attribute_folder ? entry_kind::folder : entry_kind::file;
  return status;
}

namespace {

file_status dos_rename(const char* from, const char* to) {
  dos_registers r;
  r.ax = 0x5600;
  r.dx = near_offset(from);
  r.di = near_offset(to);  // ES:DI, and ES is DS
  r = call(r);
  if (!r.carry) return file_status::ok;
  file_status status = status_of(r.ax);
  bool denied = r.ax == 0x05;
  if ((!denied && status != file_status::not_found) || korvane_critical_seen) return status;
  // DOS answers "access denied" for a new name that is taken, and on a drive
  // that takes no writes; DOSBox "not found" for a rename its host refused.
  std::uint16_t attrs;
  if (denied && attributes(to, attrs) == file_status::ok) return file_status::taken;
  if (!denied && attributes(from, attrs) != file_status::ok) return status;
  return writes_refused ? file_status::read_only : file_status::not_permitted;
}

}  // namespace

// DOS's own rename never replaces. The one replace deletes the older file
// first: a crash between the two calls loses only the file that was being
// replaced, with the newer one still under its old name.
file_status sys_rename(sys_handle, const char* from, const char* to, bool replace, sys_handle) {
  if (drive_protected) return on_protected(from);
  if (replace) {
    std::uint16_t attrs;
    if (attributes(to, attrs) == file_status::ok) {
      file_status removed = sys_remove(0, to);
      if (removed != file_status::ok) return removed;
    }
  }
  return dos_rename(from, to);
}

file_status sys_remove(sys_handle, const char* name) {
  if (drive_protected) return on_protected(name);
  dos_registers r;
  r.ax = 0x4100;
  r.dx = near_offset(name);
  r = call(r);
  return r.carry ? refused(r, name) : file_status::ok;
}

// No links on DOS: two names are two files.
bool sys_same_file(sys_handle, const char*, const char*) {
  return false;
}

// DOS tells nothing of a folder before a rename in it.
file_status sys_check_dir(sys_handle) {
  return file_status::ok;
}

file_status sys_claim(sys_handle, const char*, bool, sys_handle& claim) {
  claim = no_handle;
  return file_status::ok;
}

void sys_release(sys_handle) {}

// The entry is looked at first: DOS's read-only mark is KORVANE's own rule
// (some drives of emulators write such a file all the same), and a file that
// is there and will not open has been refused, whatever DOS calls it.
file_status sys_open(sys_handle, const char* name, sys_handle& file) {
  file = no_handle;
  std::uint16_t attrs;
  file_status status = attributes(name, attrs);
  if (status != file_status::ok) return status;
  if (attrs & attribute_folder) return file_status::not_a_file;
  if (attrs & attribute_read_only || drive_protected) return file_status::read_only;
  dos_registers r;
  r.ax = 0x3D42;  // read and write, denying others nothing; never creates
  r.dx = near_offset(name);
  r = call(r);
  if (r.carry) {
    status = status_of(r.ax);
    if (korvane_critical_seen) return status;
    // A file that DOSBox's host, or a network drive, will not let the
    // program write is read-only to it; one it may not even read is refused.
    if (can_read(name)) {
      writes_refused = true;
      return file_status::read_only;
    }
    return status == file_status::not_found ? file_status::not_permitted : status;
  }
  std::uint16_t handle = r.ax;
  // A device (CON, NUL and the like answer to any extension) is no file.
  dos_registers info;
  info.ax = 0x4400;
  info.bx = handle;
  info = call(info);
  if (info.carry || (info.dx & 0x80)) {
    status = info.carry ? status_of(info.ax) : file_status::not_a_file;
    close_handle(handle);
    return status;
  }
  file = handle;
  return file_status::ok;
}

namespace {

file_status seek(sys_handle file, long offset) {
  dos_registers r;
  r.ax = 0x4200;  // from the start
  r.bx = static_cast<std::uint16_t>(file);
  r.cx = static_cast<std::uint16_t>(static_cast<unsigned long>(offset) >> 16);
  r.dx = static_cast<std::uint16_t>(offset & 0xFFFF);
  return done(call(r));
}

// A write that DOS makes in part (a redirector, or a disk filling up) goes
// on with the rest; one that writes nothing is a full disk.
file_status write(sys_handle file, const unsigned char* bytes, std::uint16_t count) {
  while (count > 0) {
    dos_registers r;
    r.ax = 0x4000;
    r.bx = static_cast<std::uint16_t>(file);
    r.cx = count;
    r.dx = near_offset(bytes);
    r = call(r);
    if (r.carry) return status_of(r.ax);
    if (r.ax == 0) return file_status::no_space;
    if (r.ax >= count) break;
    bytes += r.ax;
    count = static_cast<std::uint16_t>(count - r.ax);
  }
  return file_status::ok;
}

const unsigned char zeros[32] = {};

// Whether the drive has the clusters that a file growing from `size` to
// `end` bytes needs. Some drives (DOSBox's FAT images) take a write past the
// space they have and keep none of it: the free space is asked first. A
// drive that will not say, or says what cannot be (a network or redirected
// drive may), is no refusal: the write goes on, and the read-back stays.
bool room_for(long size, long end) {
  dos_registers r;
  r.ax = 0x3600;  // DL 0: the current drive
  r = call(r);
  if (korvane_critical_seen || r.ax == 0xFFFF || r.ax == 0 || r.cx == 0 || r.bx > r.dx) return true;
  unsigned long cluster = static_cast<unsigned long>(r.ax) * r.cx;
  unsigned long held = (static_cast<unsigned long>(size) + cluster - 1) / cluster;
  unsigned long needed = (static_cast<unsigned long>(end) + cluster - 1) / cluster;
  return needed - held <= r.bx;
}

}  // namespace

// DOS leaves in a gap that a write past the end opens whatever the disk
// held there, other files' old data among it: the gap is written as zeros
// first, as the other systems give it.
file_status sys_write_at(sys_handle file, long offset, const unsigned char* bytes, int count) {
  dos_registers r;
  r.ax = 0x4202;  // to the end, for the file's size
  r.bx = static_cast<std::uint16_t>(file);
  r = call(r);
  if (r.carry) return status_of(r.ax);
  long size = static_cast<long>((static_cast<unsigned long>(r.dx) << 16) | r.ax);
  if (offset + count > size && !room_for(size, offset + count)) return file_status::no_space;
  file_status status = file_status::ok;
  for (; status == file_status::ok && size < offset; size += sizeof zeros) {
    long gap = offset - size;
    status = write(file, zeros,
                   static_cast<std::uint16_t>(gap < long{sizeof zeros} ? gap : long{sizeof zeros}));
  }
  if (status == file_status::ok) status = seek(file, offset);
  if (status == file_status::ok) status = write(file, bytes, static_cast<std::uint16_t>(count));
  return status;
}

file_status sys_read_at(sys_handle file, long offset, unsigned char* bytes, int count, int& got) {
  got = 0;
  file_status status = seek(file, offset);
  if (status != file_status::ok) return status;
  dos_registers r;
  r.ax = 0x3F00;
  r.bx = static_cast<std::uint16_t>(file);
  r.cx = static_cast<std::uint16_t>(count);
  r.dx = near_offset(bytes);
  r = call(r);
  if (r.carry) return status_of(r.ax);
  got = r.ax;
  return file_status::ok;
}

// Commit File came with DOS 3.3; before it, closing a duplicate of the
// handle writes the file's buffers and its directory entry the same way.
file_status sys_flush(sys_handle file) {
  dos_registers r;
  r.ax = 0x6800;
  r.bx = static_cast<std::uint16_t>(file);
  r = call(r);
  if (!r.carry) return file_status::ok;
  if (r.ax != 0x01 || korvane_critical_seen) return status_of(r.ax);
  dos_registers copy;
  copy.ax = 0x4500;
  copy.bx = static_cast<std::uint16_t>(file);
  copy = call(copy);
  if (copy.carry) return status_of(copy.ax);
  return close_handle(copy.ax);
}

file_status sys_close(sys_handle file) {
  return close_handle(static_cast<std::uint16_t>(file));
}
