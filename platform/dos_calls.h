// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_PLATFORM_DOS_CALLS_H
#define KORVANE_PLATFORM_DOS_CALLS_H

// Calls to DOS (int 21h) and the BIOS (int 10h) from the DOS build's
// 16-bit code. A .COM has one 64 KiB segment for code, data and stack, so a
// pointer's low 16 bits are its offset in DS, as DOS wants it; ES is DS too.

#include <cstdint>

struct dos_registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  bool carry = false;  // DOS sets it on failure, with the error code in ax
};

// Some BIOSes lose BP in their video calls, so it is kept here.
#define KORVANE_DOS_INT(number)                                                     \
  inline void int_##number(dos_registers& r) {                                      \
    asm volatile("pushl %%ebp\n\tint $0x" #number "\n\tpopl %%ebp\n\tsetc %[carry]" \
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si),      \
                   "+D"(r.di), [carry] "=m"(r.carry)                                \
                 :                                                                  \
                 : "memory", "cc");                                                 \
  }
KORVANE_DOS_INT(21)
KORVANE_DOS_INT(10)
#undef KORVANE_DOS_INT

// The offset of an object in the program's segment.
inline std::uint16_t near_offset(const void* p) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

// The call of int 21h that `ax` names (its function in AH, and AL as that
// function takes it), with DS:DX at `p`.
inline dos_registers dos_call(std::uint16_t ax, const void* p = nullptr) {
  dos_registers r;
  r.ax = ax;
  r.dx = near_offset(p);
  int_21(r);
  return r;
}

#endif
