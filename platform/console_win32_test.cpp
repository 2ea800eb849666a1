// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// The Windows console's calls on a console larger than the screen, and its
// end-of-file key. They need a console of their own: the Linux build's tests
// run this on a terminal, under Wine.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"

namespace {

HANDLE out() {
  return GetStdHandle(STD_OUTPUT_HANDLE);
}

std::wstring cells(COORD from, DWORD count) {
  std::wstring text(count, L'?');
  DWORD read = 0;
  ReadConsoleOutputCharacterW(out(), text.data(), count, from, &read);
  text.resize(read);
  return text;
}

// The whole buffer is cleared, not only the 80x25 the program draws in, and
// an erase runs to the last column of a wider one.
TEST(ConsoleWin32, TheClearAndTheEraseReachEveryCellOfALargerBuffer) {
  DWORD mode;
  ASSERT_TRUE(GetConsoleMode(out(), &mode)) << "not on a console";
  const SHORT width = 120, height = 40;
  ASSERT_TRUE(SetConsoleScreenBufferSize(out(), {width, height}));
  const DWORD all = static_cast<DWORD>(width) * height;
  DWORD done;
  FillConsoleOutputCharacterW(out(), L'x', all, {0, 0}, &done);
  clrscr();
  EXPECT_EQ(cells({0, 0}, all), std::wstring(all, L' '));

  FillConsoleOutputCharacterW(out(), L'x', all, {0, 0}, &done);
  gotoxy(10, 5);
  clreol();
  EXPECT_EQ(cells({0, 4}, width), std::wstring(9, L'x') + std::wstring(width - 9, L' '));
  EXPECT_EQ(cells({0, 5}, width), std::wstring(width, L'x'));
}

INPUT_RECORD key(wchar_t c, bool down) {
  INPUT_RECORD r = {};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.uChar.UnicodeChar = c;
  r.Event.KeyEvent.wVirtualKeyCode = c == L'\r' ? VK_RETURN : static_cast<WORD>('Z');
  if (c == 0x1A) r.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
  return r;
}

// Ctrl-Z and Enter, the Windows console's end of input, end it for the program.
TEST(ConsoleWin32, CtrlZEndsTheInput) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode;
  ASSERT_TRUE(GetConsoleMode(in, &mode)) << "not on a console";
  INPUT_RECORD keys[] = {key(0x1A, true), key(0x1A, false), key(L'\r', true), key(L'\r', false)};
  DWORD written = 0;
  ASSERT_TRUE(WriteConsoleInputW(in, keys, 4, &written));
  EXPECT_EQ(read_char(), -1);
}

}  // namespace
