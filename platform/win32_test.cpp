// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// The rules of the Windows calls that Wine cannot show at work, called
// directly: the name of the run's lock, what an error is taken for, and
// the console handler's waits.
#include "platform/win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <thread>

#include "game_folder.h"
#include "platform/signals.h"
#include "platform/system_files.h"

namespace {

std::wstring name_of(unsigned long volume, unsigned long high, unsigned long low) {
  wchar_t name[run_lock_name_size];
  run_lock_name(volume, high, low, name);
  return name;
}

// Wine's file numbers have no high half, and one volume: no folder there
// shows that the whole number is in the name.
TEST(Win32, TwoFoldersNeverShareARunLock) {
  const std::wstring names[] = {name_of(1, 0, 5),          name_of(1, 1, 5),
                                name_of(1, 0, 6),          name_of(2, 0, 5),
                                name_of(1, 0x80000000, 5), name_of(0xffffffff, 0xffffffff, 5)};
  std::set<std::wstring> distinct(std::begin(names), std::end(names));
  EXPECT_EQ(distinct.size(), std::size(names));
  EXPECT_EQ(names[0], name_of(1, 0, 5));
}

struct Win32Folder : testing::Test {
  game_dir dir;
  void SetUp() override {
    know_name(dir, "service0.dat");
    ASSERT_EQ(read_game_dir(dir), file_status::ok);
  }
  void TearDown() override { close_game_dir(dir); }
};

// A volume whose flags do not say read-only is not taken for one: a refused
// right there is a refused right.
TEST_F(Win32Folder, ErrorsAreTakenForTheirReasons) {
  EXPECT_FALSE(on_read_only_volume());
  const struct {
    unsigned long error;
    file_status status;
  } cases[] = {
      {ERROR_ACCESS_DENIED, file_status::not_permitted},
      {ERROR_WRITE_PROTECT, file_status::read_only},
      {ERROR_SHARING_VIOLATION, file_status::in_use},
      // Another program's byte-range lock on a load file, which Wine does not enforce.
      {ERROR_LOCK_VIOLATION, file_status::in_use},
      {ERROR_HANDLE_DISK_FULL, file_status::no_space},
      {ERROR_NOT_ENOUGH_MEMORY, file_status::failed},
  };
  for (const auto& c : cases) EXPECT_EQ(status_of_error(c.error), c.status) << c.error;
}

// Every reason that comes from the system, as Windows gives it to the
// program's calls: made to come here where a test can make it, and
// otherwise named where it is made. A reason with no row fails.
TEST_F(DiskGameTest, WindowsGivesEveryReason) {
  put("game.gl", "a load file");
  put("other.gl", "another");
  make_folder("folder.gl");
  const sys_handle dir = no_handle;  // Windows' calls work in the current folder
  auto opened = [&](const char* name) {
    sys_handle file = no_handle;
    file_status status = sys_open(dir, name, file);
    if (file != no_handle) sys_close(file);
    return status;
  };
  const struct {
    file_status status;
    std::function<file_status()> make;  // empty where it is made elsewhere
    const char* elsewhere;
  } cases[] = {
      {file_status::not_found, [&] { return opened("missing.gl"); }, ""},
      {file_status::taken, [&] { return sys_rename(dir, "game.gl", "other.gl", false, no_handle); },
       ""},
      {file_status::not_a_file, [&] { return opened("folder.gl"); }, ""},
      {file_status::in_use,
       [&] {
         HANDLE held = CreateFileW(L"game.gl", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
         file_status status = opened("game.gl");
         CloseHandle(held);
         return status;
       },
       ""},
      // Wine run as root writes any file.
      {file_status::read_only, {}, "WineRun.AReadOnlyFileAsAnOrdinaryUser"},
      {file_status::not_permitted, {}, "WineRun.AReadOnlyFileAsAnOrdinaryUser"},
      {file_status::no_space, {}, "WineRun.AFullDiskAsOnLinux"},
      // Wine gives no I/O error that a test can cause: Windows' own code for one.
      {file_status::io_error, [] { return status_of_error(ERROR_CRC); }, ""},
  };
  expect_a_row_for_each_reason_from_the_system(cases);
  for (const auto& c : cases) {
    if (!c.make) continue;
    EXPECT_EQ(c.make(), c.status) << testing::PrintToString(c.status);
  }
}

bool lock_free(HANDLE mutex) {
  // Asked from another thread, as another run would: the owner's own thread
  // could take a mutex it has not let go of.
  DWORD waited = WAIT_FAILED;
  std::thread other([&] {
    waited = WaitForSingleObject(mutex, 0);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) ReleaseMutex(mutex);
  });
  other.join();
  return waited == WAIT_OBJECT_0;
}

// The lock goes when the folder is closed, not when the process ends, even
// while another program has the mutex open.
TEST_F(Win32Folder, TheRunsLockGoesWhenTheFolderIsClosed) {
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(reinterpret_cast<HANDLE>(dir.handle), &info));
  wchar_t name[run_lock_name_size];
  run_lock_name(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, name);
  HANDLE mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name);
  ASSERT_NE(mutex, nullptr);
  EXPECT_FALSE(lock_free(mutex));
  close_game_dir(dir);
  EXPECT_TRUE(lock_free(mutex));
  CloseHandle(mutex);
}

// Closing the window, logging off or shutting down while the file steps run
// waits for them to be done, then lets the system end the program at once,
// not at the end of its wait; before they are held it waits for nothing.
TEST(Win32, ClosingWaitsForTheFileSteps) {
  for (unsigned long event : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    SCOPED_TRACE(event);
    hold_interrupts();
    int answer = -1;
    ULONGLONG returned = 0;
    std::thread system([&] {
      answer = on_console_event(event);
      returned = GetTickCount64();
    });
    Sleep(300);
    ULONGLONG released = GetTickCount64();
    release_interrupts();
    system.join();
    EXPECT_EQ(answer, FALSE);
    EXPECT_GE(returned, released);
    EXPECT_LT(returned - released, 1000u) << "the release did not wake the waiting handler";

    ULONGLONG asked = GetTickCount64();
    EXPECT_EQ(on_console_event(event), FALSE);
    EXPECT_LT(GetTickCount64() - asked, 200u);
  }
}

}  // namespace
