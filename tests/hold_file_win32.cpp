// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// A Windows program for the tests under Wine: another program that holds a
// file of the game open, as the game itself or an editor can.
//   hold_file NAME none|read|all|reader|alone
// opens NAME sharing nothing, reading alone, or everything, or for reading
// alone, sharing everything ("reader") or nothing ("alone", which a
// read-only file allows); writes "held" and keeps it open until its
// standard input ends.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  DWORD share = 0;
  if (std::strcmp(argv[2], "read") == 0) share = FILE_SHARE_READ;
  bool alone = std::strcmp(argv[2], "alone") == 0;
  bool reader = std::strcmp(argv[2], "reader") == 0;
  if (std::strcmp(argv[2], "all") == 0 || reader)
    share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  DWORD access = reader || alone ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  HANDLE h =
      CreateFileA(argv[1], access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  std::printf("held\n");
  std::fflush(stdout);
  char buffer[64];
  while (std::fgets(buffer, sizeof buffer, stdin)) {
  }
  CloseHandle(h);
  return 0;
}
