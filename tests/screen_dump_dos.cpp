// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// SCRDUMP FILE: writes the text screen, as it stands in video memory at
// B800:0000, and the cursor to FILE: 25 rows of 80 characters, each with
// CR LF, then "cursor COLUMN ROW" (1-based) with CR LF, then the 25 rows of
// the cells' colour bytes, each with CR LF. Run after KORVANE by the DOS
// tests, it writes nothing to the screen, and it writes DOS's buffers to
// the disks before it ends, so that the test may take them at once.
#include <cstdint>
#include <initializer_list>

#include "platform/dos_calls.h"

namespace {

char out[2 * 25 * 82 + 32];

// The byte at `offset` of video memory: a cell's character, its colours after it.
char video(int offset) {
  char c;
  asm volatile(
      "pushw %%fs\n\tmovw $0xb800, %%ax\n\tmovw %%ax, %%fs\n\tmovb %%fs:(%%bx), %%al\n\tpopw %%fs"
      : "=a"(c)
      : "b"(static_cast<std::uint16_t>(offset)));
  return c;
}

}  // namespace

int main() {
  // The command tail, after its length at 80h of the PSP.
  char* tail = reinterpret_cast<char*>(0x81);
  int length = *reinterpret_cast<unsigned char*>(0x80);
  tail[length] = '\0';
  while (*tail == ' ') ++tail;
  for (char* p = tail; *p; ++p)
    if (*p == ' ' || *p == '\r') *p = '\0';

  int n = 0;
  auto rows = [&](int part) {
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) out[n++] = video((row * 80 + column) * 2 + part);
      out[n++] = '\r';
      out[n++] = '\n';
    }
  };
  rows(0);
  dos_registers r;
  r.ax = 0x0300;
  int_10(r);
  int column = (r.dx & 0xFF) + 1, row = (r.dx >> 8) + 1;
  const char* word = "cursor ";
  while (*word) out[n++] = *word++;
  for (int value : {column, row}) {
    if (value >= 10) out[n++] = static_cast<char>('0' + value / 10);
    out[n++] = static_cast<char>('0' + value % 10);
    out[n++] = value == column ? ' ' : '\r';
  }
  out[n++] = '\n';
  rows(1);

  r = dos_registers{};
  r.ax = 0x3C00;  // create, or truncate
  r.dx = near_offset(tail);
  int_21(r);
  if (r.carry) return 1;
  std::uint16_t handle = r.ax;
  r = dos_registers{};
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = static_cast<std::uint16_t>(n);
  r.dx = near_offset(out);
  int_21(r);
  r = dos_registers{};
  r.ax = 0x3E00;
  r.bx = handle;
  int_21(r);
  dos_call(0x0D00);  // every buffer to its disk
  return 0;
}
