// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// What a DOS .COM has instead of a C runtime: its entry, and the few
// functions of the C library that the program calls. Built without the
// compiler's own knowledge of them, so that a loop here is not turned into
// a call to itself.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

// DOS loads the file at offset 100h of a segment that it shares with the
// PSP, and jumps there with CS, DS, ES and SS set to it. The entry checks
// that DOS gave the program the whole segment it needs (the PSP's word at 2
// is the first paragraph beyond its memory), clears what the file does not
// hold, moves the stack to its own place below 64 KiB, and ends with the
// status that main returns, which DOS hands on as the ERRORLEVEL.
asm(R"(
  .section .text.start, "ax", @progbits
  .code16
  .globl _start
_start:
  movw %cs:2, %ax
  movw %cs, %bx
  subw %bx, %ax
  cmpw $korvane_paragraphs, %ax
  jb 1f
  cld
  movw $korvane_bss_start, %di
  movw $korvane_bss_end, %cx
  subw %di, %cx
  xorb %al, %al
  rep stosb
  movl $korvane_stack_top, %esp
  calll main
  movb $0x4c, %ah
  int $0x21
1:
  movw $2f, %dx
  movb $0x09, %ah
  int $0x21
  movw $0x4c01, %ax
  int $0x21
2:
  .ascii "Not enough memory for KORVANE.\r\n$"
  .code16gcc
  .text
)");

extern "C" {

void* memcpy(void* to, const void* from, std::size_t n) noexcept {
  auto* t = static_cast<unsigned char*>(to);
  auto* f = static_cast<const unsigned char*>(from);
  while (n--) *t++ = *f++;
  return to;
}

void* memmove(void* to, const void* from, std::size_t n) noexcept {
  auto* t = static_cast<unsigned char*>(to);
  auto* f = static_cast<const unsigned char*>(from);
  if (t < f) {
    while (n--) *t++ = *f++;
  } else {
    while (n--) t[n] = f[n];
  }
  return to;
}

void* memset(void* to, int c, std::size_t n) noexcept {
  auto* t = static_cast<unsigned char*>(to);
  while (n--) *t++ = static_cast<unsigned char>(c);
  return to;
}

// The compiler calls it for comparisons of its own when it builds for size.
int memcmp(const void* a, const void* b, std::size_t n) noexcept {
  auto* x = static_cast<const unsigned char*>(a);
  auto* y = static_cast<const unsigned char*>(b);
  for (; n--; ++x, ++y)
    if (*x != *y) return *x - *y;
  return 0;
}

std::size_t strlen(const char* s) noexcept {
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

char* strcpy(char* to, const char* from) noexcept {
  char* t = to;
  while ((*t++ = *from++)) {
  }
  return to;
}

char* strncpy(char* to, const char* from, std::size_t n) noexcept {
  std::size_t i = 0;
  for (; i < n && from[i]; ++i) to[i] = from[i];
  for (; i < n; ++i) to[i] = '\0';
  return to;
}

char* strcat(char* to, const char* from) noexcept {
  strcpy(to + strlen(to), from);
  return to;
}

int strcmp(const char* a, const char* b) noexcept {
  for (; *a && *a == *b; ++a, ++b) {
  }
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

std::size_t strcspn(const char* s, const char* reject) noexcept {
  std::size_t n = 0;
  for (; s[n]; ++n)
    for (const char* r = reject; *r; ++r)
      if (s[n] == *r) return n;
  return n;
}

// As much of printf's formatting as the program uses: "%d" and "%%".
int vsnprintf(char* out, std::size_t size, const char* format, va_list args) noexcept {
  std::size_t length = 0;
  auto put = [&](char c) {
    if (length + 1 < size) out[length] = c;
    ++length;
  };
  for (const char* f = format; *f; ++f) {
    if (f[0] != '%' || (f[1] != 'd' && f[1] != '%')) {
      put(*f);
      continue;
    }
    if (*++f == '%') {
      put('%');
      continue;
    }
    long value = va_arg(args, int);
    unsigned long magnitude =
        value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    if (value < 0) put('-');
    char digits[12];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude);
    while (n) put(digits[--n]);
  }
  if (size > 0) out[length < size ? length : size - 1] = '\0';
  return static_cast<int>(length);
}

int snprintf(char* out, std::size_t size, const char* format, ...) noexcept {
  va_list args;
  va_start(args, format);
  int n = vsnprintf(out, size, format, args);
  va_end(args);
  return n;
}
}
