// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// The file layer's calls to the system on Windows. Windows matches names
// without regard to letter case itself; the directory is still read once, so
// that a name that is missing, and the spelling of one that is there, are
// known in advance.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cwchar>

#include "platform/system_files.h"
#include "platform/win32.h"

namespace {

HANDLE handle_of(sys_handle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

sys_handle handle_in(HANDLE h) {
  return reinterpret_cast<sys_handle>(h);
}

// Whether the game's folder is on a volume that the system says is
// read-only (a CD, a write-protected disk, a read-only mount), where a
// refused write is told as read-only rather than as a refused right.
bool read_only_volume = false;

constexpr sys_error errors[] = {
    {ERROR_FILE_NOT_FOUND, file_status::not_found},
    {ERROR_PATH_NOT_FOUND, file_status::not_found},
    {ERROR_ALREADY_EXISTS, file_status::taken},
    {ERROR_FILE_EXISTS, file_status::taken},
    {ERROR_DIRECTORY, file_status::not_a_file},
    {ERROR_WRITE_PROTECT, file_status::read_only},
    // A refusal of rights; a file that is itself read-only is told apart where it is opened.
    {ERROR_ACCESS_DENIED, file_status::not_permitted},
    {ERROR_PRIVILEGE_NOT_HELD, file_status::not_permitted},
    {ERROR_SHARING_VIOLATION, file_status::in_use},
    {ERROR_LOCK_VIOLATION, file_status::in_use},
    {ERROR_DISK_FULL, file_status::no_space},
    {ERROR_HANDLE_DISK_FULL, file_status::no_space},
    {ERROR_CRC, file_status::io_error},
    {ERROR_IO_DEVICE, file_status::io_error},
    {ERROR_SECTOR_NOT_FOUND, file_status::io_error},
};
static_assert(maps_every_system_reason(errors), "every reason from the system has its errors");

file_status status_of(DWORD error) {
  return status_of_error(error);
}

}  // namespace

file_status status_of_error(unsigned long error) {
  file_status status = status_in(errors, static_cast<long>(error));
  return status == file_status::not_permitted && read_only_volume ? file_status::read_only : status;
}

bool on_read_only_volume() {
  return read_only_volume;
}

void run_lock_name(unsigned long volume, unsigned long index_high, unsigned long index_low,
                   wchar_t (&name)[run_lock_name_size]) {
  std::swprintf(name, run_lock_name_size, L"Local\\KORVANE-%08lx-%08lx%08lx", volume, index_high,
                index_low);
}

namespace {

// The game's names are ASCII: a wide name is the same bytes, widened.
void widen(const char* name, wchar_t (&wide)[file_name_size]) {
  int i = 0;
  for (; name[i] && i < file_name_size - 1; ++i) wide[i] = static_cast<unsigned char>(name[i]);
  wide[i] = L'\0';
}

}  // namespace

file_status sys_open_dir(sys_handle& dir) {
  HANDLE h = CreateFileW(L".", FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  dir = h == INVALID_HANDLE_VALUE ? no_handle : handle_in(h);
  if (h == INVALID_HANDLE_VALUE) return status_of(GetLastError());
  DWORD flags = 0;
  read_only_volume =
      GetVolumeInformationByHandleW(h, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
      (flags & FILE_READ_ONLY_VOLUME);
  return file_status::ok;
}

// A mutex of the session's, named for the folder's volume and file number,
// so that every run in this folder, by whatever path or spelling it came,
// asks for the same one; nothing is written to the folder for it.
file_status sys_lock_dir(sys_handle dir, int wait_ms, sys_handle& lock) {
  lock = no_handle;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle_of(dir), &info)) return file_status::ok;
  wchar_t name[run_lock_name_size];
  run_lock_name(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, name);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (!mutex) return file_status::ok;  // no lock to be had: go on, as without one
  // WAIT_ABANDONED: a run that held it ended without letting go; it is this run's now.
  DWORD waited = WaitForSingleObject(mutex, static_cast<DWORD>(wait_ms));
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return waited == WAIT_TIMEOUT ? file_status::other_run : status_of(GetLastError());
  }
  lock = handle_in(mutex);
  return file_status::ok;
}

void sys_unlock_dir(sys_handle lock) {
  ReleaseMutex(handle_of(lock));
  CloseHandle(handle_of(lock));
}

void sys_close_dir(sys_handle dir) {
  CloseHandle(handle_of(dir));
}

file_status sys_list_dir(sys_handle, void (*each)(void* context, const char* name), void* context) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(L"*", FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? file_status::ok : status_of(error);
  }
  do {
    // Only names of 8.3 length or less can be a game file's; others are skipped.
    size_t length = std::wcslen(found.cFileName);
    if (length >= file_name_size) continue;
    char name[file_name_size];
    bool ascii = true;
    for (size_t i = 0; i <= length; ++i) {
      wchar_t c = found.cFileName[i];
      ascii = ascii && c < 128;
      name[i] = static_cast<char>(c);
    }
    if (ascii) each(context, name);
  } while (FindNextFileW(search, &found));
  DWORD error = GetLastError();
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? file_status::ok : status_of(error);
}

// Windows offers no flush of a folder's entries to an ordinary program; NTFS
// journals them itself.
file_status sys_flush_dir(sys_handle) {
  return file_status::ok;
}

file_status sys_kind(sys_handle, const char* name, entry_kind& kind) {
  wchar_t wide[file_name_size];
  widen(name, wide);
  DWORD attributes = GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) return status_of(GetLastError());
  kind = attributes & FILE_ATTRIBUTE_DIRECTORY ? entry_kind::folder : entry_kind::file;
  return file_status::ok;
}

namespace {

// Renames a claimed file through its handle, in its own folder.
bool rename_claimed(sys_handle claim, const wchar_t* new_wide, bool replace) {
  size_t length = std::wcslen(new_wide);
  // FILE_RENAME_INFO ends in its name; room for a short name and the NUL.
  alignas(FILE_RENAME_INFO) unsigned char
      buffer[offsetof(FILE_RENAME_INFO, FileName) + file_name_size * sizeof(wchar_t)] = {};
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer);
  info->ReplaceIfExists = replace;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(length * sizeof(wchar_t));
  std::wmemcpy(info->FileName, new_wide, length + 1);
  return SetFileInformationByHandle(handle_of(claim), FileRenameInfo, info, sizeof buffer);
}

}  // namespace

file_status sys_rename(sys_handle, const char* from, const char* to, bool replace,
                       sys_handle claim) {
  wchar_t old_wide[file_name_size], new_wide[file_name_size];
  widen(from, old_wide);
  widen(to, new_wide);
  // Without MOVEFILE_REPLACE_EXISTING (ReplaceIfExists) an existing file is
  // never replaced; MOVEFILE_WRITE_THROUGH returns once the new name is on the disk.
  DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  bool moved = claim != no_handle ? rename_claimed(claim, new_wide, replace)
                                  : MoveFileExW(old_wide, new_wide, flags);
  return moved ? file_status::ok : status_of(GetLastError());
}

file_status sys_remove(sys_handle, const char* name) {
  wchar_t wide[file_name_size];
  widen(name, wide);
  return DeleteFileW(wide) ? file_status::ok : status_of(GetLastError());
}

// What the folder refuses shows on each file's claim, which asks for the
// right to delete it.
file_status sys_check_dir(sys_handle) {
  return file_status::ok;
}

// MoveFileExW renames in one step: it never leaves a file under two names.
bool sys_same_file(sys_handle, const char*, const char*) {
  return false;
}

file_status sys_claim(sys_handle, const char* name, bool exclusive, sys_handle& claim) {
  claim = no_handle;
  wchar_t wide[file_name_size];
  widen(name, wide);
  // Others may still read and write it, as the game does, but not move or
  // delete it; a file to be replaced, which Windows will not replace while
  // any program has it open, is shared with none.
  DWORD share = exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE h = CreateFileW(wide, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, share, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return status_of(GetLastError());
  claim = handle_in(h);
  return file_status::ok;
}

void sys_release(sys_handle claim) {
  CloseHandle(handle_of(claim));
}

namespace {

// A read-only file is refused for writing before it is found held: one that
// another program holds without sharing even its reading is in use, which
// is what the player can act on; otherwise it is read-only.
file_status held_or_read_only(const wchar_t* wide) {
  HANDLE probe =
      CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return file_status::read_only;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION ? file_status::in_use : file_status::read_only;
}

}  // namespace

file_status sys_open(sys_handle, const char* name, sys_handle& file) {
  file = no_handle;
  wchar_t wide[file_name_size];
  widen(name, wide);
  DWORD attributes = GetFileAttributesW(wide);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return file_status::not_a_file;
  // Binary and unbuffered by the program: bytes go to the file as they are.
  HANDLE h = CreateFileW(wide, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    attributes = GetFileAttributesW(wide);
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_READONLY))
      return held_or_read_only(wide);
    return status_of(error);
  }
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return file_status::not_a_file;
  }
  file = handle_in(h);
  return file_status::ok;
}

file_status sys_write_at(sys_handle file, long offset, const unsigned char* bytes, int count) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  DWORD written = 0;
  if (!WriteFile(handle_of(file), bytes, static_cast<DWORD>(count), &written, &at))
    return status_of(GetLastError());
  return written == static_cast<DWORD>(count) ? file_status::ok : file_status::failed;
}

file_status sys_read_at(sys_handle file, long offset, unsigned char* bytes, int count, int& got) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  DWORD read = 0;
  got = 0;
  if (!ReadFile(handle_of(file), bytes, static_cast<DWORD>(count), &read, &at)) {
    DWORD error = GetLastError();
    return error == ERROR_HANDLE_EOF ? file_status::ok : status_of(error);
  }
  got = static_cast<int>(read);
  return file_status::ok;
}

file_status sys_flush(sys_handle file) {
  return FlushFileBuffers(handle_of(file)) ? file_status::ok : status_of(GetLastError());
}

file_status sys_close(sys_handle file) {
  return CloseHandle(handle_of(file)) ? file_status::ok : status_of(GetLastError());
}
