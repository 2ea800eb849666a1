// Files on Windows. Windows matches names without regard to letter case
// itself; the directory is still read once, so that a name that is missing,
// and the spelling of one that is there, are known in advance.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cwchar>
#include <iterator>

#include "platform/dir_view.h"
#include "platform/files.h"

namespace {

HANDLE handle_of(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

HANDLE handle_of(const game_file& file) {
  return handle_of(file.handle);
}

file_status status_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return file_status::not_found;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return file_status::taken;
    case ERROR_DIRECTORY:
      return file_status::not_a_file;
    case ERROR_WRITE_PROTECT:
      return file_status::read_only;
    // A refusal of rights; a file that is itself read-only is told apart where it is opened.
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return file_status::not_permitted;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return file_status::in_use;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return file_status::no_space;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_SECTOR_NOT_FOUND:
      return file_status::io_error;
    default:
      return file_status::failed;
  }
}

// The game's names are ASCII: a wide name is the same bytes, widened.
void widen(const char* name, wchar_t (&wide)[file_name_size]) {
  int i = 0;
  for (; name[i] && i < file_name_size - 1; ++i) wide[i] = static_cast<unsigned char>(name[i]);
  wide[i] = L'\0';
}

}  // namespace

file_status list_entries(game_dir& dir) {
  clear_entries(dir);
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
    if (ascii) note_entry(dir, name);
  } while (FindNextFileW(search, &found));
  DWORD error = GetLastError();
  FindClose(search);
  if (error == ERROR_NO_MORE_FILES) return file_status::ok;
  // Part of a listing would make files that are there look missing.
  clear_entries(dir);
  return status_of(error);
}

namespace {

bool is_folder(const wchar_t* name) {
  DWORD attributes = GetFileAttributesW(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

namespace {

// A mutex of the session's, named for the folder's volume and file number,
// so that every run in this folder, by whatever path or spelling it came,
// asks for the same one; nothing is written to the folder for it.
file_status lock_dir(game_dir& dir, int wait_ms) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle_of(dir.handle), &info)) return file_status::ok;
  wchar_t name[64];
  std::swprintf(name, std::size(name), L"Local\\KORVANE-%08lx-%08lx%08lx",
                static_cast<unsigned long>(info.dwVolumeSerialNumber),
                static_cast<unsigned long>(info.nFileIndexHigh),
                static_cast<unsigned long>(info.nFileIndexLow));
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (!mutex) return file_status::ok;  // no lock to be had: go on, as without one
  // WAIT_ABANDONED: a run that held it ended without letting go; it is this run's now.
  DWORD waited = WaitForSingleObject(mutex, static_cast<DWORD>(wait_ms));
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return waited == WAIT_TIMEOUT ? file_status::other_run : status_of(GetLastError());
  }
  dir.lock = reinterpret_cast<std::intptr_t>(mutex);
  return file_status::ok;
}

}  // namespace

file_status read_game_dir(game_dir& dir, int lock_wait_ms) {
  close_game_dir(dir);
  clear_entries(dir);
  HANDLE h = CreateFileW(L".", FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return status_of(GetLastError());
  dir.handle = reinterpret_cast<std::intptr_t>(h);
  file_status locked = lock_dir(dir, lock_wait_ms);
  if (locked != file_status::ok) return locked;
  return list_entries(dir);
}

// Windows offers no flush of a folder's entries to an ordinary program; NTFS
// journals them itself.
file_status sync_game_dir(game_dir& dir) {
  return dir.handle < 0 ? file_status::failed : file_status::ok;
}

void release_claims(game_dir& dir) {
  for (int i = 0; i < dir.count; ++i) {
    if (dir.names[i].claim != -1) CloseHandle(handle_of(dir.names[i].claim));
    dir.names[i].claim = -1;
  }
}

void close_game_dir(game_dir& dir) {
  release_claims(dir);
  if (dir.lock != -1) {
    ReleaseMutex(handle_of(dir.lock));
    CloseHandle(handle_of(dir.lock));
  }
  if (dir.handle != -1) CloseHandle(handle_of(dir.handle));
  dir.lock = dir.handle = -1;
}

namespace {

// Renames a claimed file through its handle, in its own folder.
bool rename_claimed(std::intptr_t claim, const wchar_t* new_wide, bool replace) {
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

file_status rename_file(game_dir& dir, const char* old_name, const char* new_name) {
  int from, to;
  const char* on_disk;
  file_status found = locate_rename(dir, old_name, new_name, from, to, on_disk);
  if (found != file_status::ok) return found;
  wchar_t old_wide[file_name_size], new_wide[file_name_size];
  widen(on_disk, old_wide);
  widen(new_name, new_wide);
  // Without MOVEFILE_REPLACE_EXISTING (ReplaceIfExists) an existing file is
  // never replaced; MOVEFILE_WRITE_THROUGH returns once the new name is on the disk.
  std::intptr_t claim = dir.names[from].claim;
  bool moved = claim != -1 ? rename_claimed(claim, new_wide, false)
                           : MoveFileExW(old_wide, new_wide, MOVEFILE_WRITE_THROUGH);
  if (!moved) return status_of(GetLastError());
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
  wchar_t old_wide[file_name_size], new_wide[file_name_size];
  widen(on_disk, old_wide);
  widen(target, new_wide);
  if (replacing && is_folder(new_wide)) return file_status::not_a_file;
  // The run's own hold on the file to be replaced would stand in the way.
  if (dir.names[to].claim != -1) {
    CloseHandle(handle_of(dir.names[to].claim));
    dir.names[to].claim = -1;
  }
  // One call, so that the backup never goes without the newer roster taking its place.
  std::intptr_t claim = dir.names[from].claim;
  bool moved = claim != -1 ? rename_claimed(claim, new_wide, true)
                           : MoveFileExW(old_wide, new_wide,
                                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!moved) return status_of(GetLastError());
  note_gone(dir, from, on_disk);
  if (!replacing) note_created(dir, to, new_name);
  move_claim(dir, from, to);
  return file_status::ok;
}

file_status check_file(game_dir& dir, const char* name) {
  const char* on_disk;
  file_status found = locate_single(dir, name, on_disk);
  if (found != file_status::ok) return found;
  wchar_t wide[file_name_size];
  widen(on_disk, wide);
  DWORD attributes = GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) return status_of(GetLastError());
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? file_status::not_a_file : file_status::ok;
}

file_status claim_file(game_dir& dir, const char* name) {
  file_status checked = check_file(dir, name);
  if (checked != file_status::ok) return checked;
  int i;
  const char* on_disk;
  locate(dir, name, i, on_disk);
  if (dir.names[i].claim != -1) return file_status::ok;
  wchar_t wide[file_name_size];
  widen(on_disk, wide);
  // Others may still read and write it, as the game does, but not move or delete it.
  HANDLE h = CreateFileW(wide, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return status_of(GetLastError());
  dir.names[i].claim = reinterpret_cast<std::intptr_t>(h);
  return file_status::ok;
}

// MoveFileExW renames in one step: it never leaves a file under two names.
bool same_file(game_dir&, const char*, const char*) {
  return false;
}

file_status remove_file(game_dir& dir, const char* name) {
  int i;
  const char* on_disk;
  file_status found = locate(dir, name, i, on_disk);
  if (found != file_status::ok) return found;
  wchar_t wide[file_name_size];
  widen(on_disk, wide);
  if (is_folder(wide)) return file_status::not_a_file;
  if (!DeleteFileW(wide)) return status_of(GetLastError());
  note_gone(dir, i, on_disk);
  return file_status::ok;
}

file_status open_for_update(game_dir& dir, const char* name, game_file& file) {
  file.handle = -1;
  int i;
  const char* on_disk;
  file_status found = locate(dir, name, i, on_disk);
  if (found != file_status::ok) return found;
  wchar_t wide[file_name_size];
  widen(on_disk, wide);
  if (is_folder(wide)) return file_status::not_a_file;
  // Binary and unbuffered by the program: bytes go to the file as they are.
  HANDLE h = CreateFileW(wide, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    DWORD attributes = GetFileAttributesW(wide);
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_READONLY))
      return file_status::read_only;
    return status_of(error);
  }
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return file_status::not_a_file;
  }
  file.handle = reinterpret_cast<std::intptr_t>(h);
  return file_status::ok;
}

file_status write_bytes(game_file& file, long offset, const unsigned char* bytes, int count) {
  if (file.handle == -1 || offset < 0 || count < 0) return file_status::failed;
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  DWORD written = 0;
  if (!WriteFile(handle_of(file), bytes, static_cast<DWORD>(count), &written, &at))
    return status_of(GetLastError());
  return written == static_cast<DWORD>(count) ? file_status::ok : file_status::failed;
}

file_status write_byte(game_file& file, long offset, unsigned value) {
  unsigned char byte = static_cast<unsigned char>(value & 0xFF);
  return write_bytes(file, offset, &byte, 1);
}

file_status read_byte(game_file& file, long offset, unsigned char& value) {
  if (file.handle == -1 || offset < 0) return file_status::failed;
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  DWORD read = 0;
  unsigned char byte;
  if (!ReadFile(handle_of(file), &byte, 1, &read, &at)) {
    DWORD error = GetLastError();
    return error == ERROR_HANDLE_EOF ? file_status::too_short : status_of(error);
  }
  if (read == 0) return file_status::too_short;
  value = byte;
  return file_status::ok;
}

file_status flush_file(game_file& file) {
  if (file.handle == -1) return file_status::failed;
  return FlushFileBuffers(handle_of(file)) ? file_status::ok : status_of(GetLastError());
}

file_status close_file(game_file& file) {
  if (file.handle == -1) return file_status::failed;
  BOOL closed = CloseHandle(handle_of(file));
  file.handle = -1;
  return closed ? file_status::ok : status_of(GetLastError());
}
