// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// INJECT PROGRAM [MEM PARAGRAPHS] [RULE...]: runs PROGRAM (a .COM, with an
// empty command tail and the standard handles it inherits) with int 21h
// hooked, so that chosen calls on chosen files fail as a failing disk or an
// older DOS would make them; ends with PROGRAM's ERRORLEVEL. With MEM, DOS
// has only that many paragraphs left for PROGRAM, and the memory just
// beyond them is filled with A5h and looked at once PROGRAM has ended: a
// program that wrote there (its stack beyond its memory) ends with 97.
//
// A RULE is seven words: FUNCTION NAME KIND ARGUMENT CODE PASSES TIMES.
//   FUNCTION  the call's AH, in hex (3D open, 40 write, 4E, 4F, 56, 68...)
//   NAME      the file: the name a call names (DS:DX), or for a call on a
//             handle, the name it was opened by; * for any
//   KIND      CRIT: a critical error, the cause ARGUMENT (hex: 00 write-
//             protected, 02 not ready, 0A write fault...), Fail allowed;
//             then, if the handler answers Fail, the call fails with CODE
//             (hex; 53 as DOS gives it, 12 as FreeDOS's Find First does)
//             CRITNF: the same with Fail not allowed; the handler's Abort
//             ends PROGRAM with ERRORLEVEL CODE
//             ERR: the call fails with error CODE, made by nothing
//             SHORT: a write writes only its first byte, and says so
//             LOSE: a write says it wrote everything, and writes nothing
//             SPACE: Get Free Space (36h) answers ARGUMENT sectors per
//             cluster (FF: the AX FFFFh of a drive that will not say) and
//             CODE free clusters, of 512 bytes a sector and 256 clusters
//   PASSES    how many matching calls go through first (decimal)
//   TIMES     how many then fail (-1 for all)
// For example: INJECT C:\KORVANE.COM 40 P51.GL CRIT 0A 53 0 1
#include <cstdint>

#include "dos_tool.h"
#include "platform/dos_calls.h"

extern "C" {

// The registers of the call under way: the hook keeps the program's here.
struct call_registers {
  std::uint16_t ax, bx, cx, dx, si, di, ds, es, flags;
};
call_registers korvane_inject_call;
volatile std::uint8_t korvane_inject_busy;
std::uint32_t korvane_inject_old21;  // DOS's int 21h, offset then segment
std::uint16_t korvane_inject_child_ss, korvane_inject_child_sp;
char korvane_inject_stack[2048];

// Decides the call held in korvane_inject_call: 0 lets DOS have it, 1
// returns it as korvane_inject_call now holds it.
int korvane_inject_decide();
}

// The hook. A call made while one is being decided (from the critical-error
// handler, or by DOS itself) goes to DOS as it is.
asm(R"(
  .text
  .code16
// The registers of korvane_inject_call, DS last.
.macro korvane_inject_load
  movw %cs:korvane_inject_call, %ax
  movw %cs:korvane_inject_call+2, %bx
  movw %cs:korvane_inject_call+4, %cx
  movw %cs:korvane_inject_call+6, %dx
  movw %cs:korvane_inject_call+8, %si
  movw %cs:korvane_inject_call+10, %di
  movw %cs:korvane_inject_call+14, %es
  movw %cs:korvane_inject_call+12, %ds
.endm
// The general registers into korvane_inject_call.
.macro korvane_inject_store
  movw %ax, %cs:korvane_inject_call
  movw %bx, %cs:korvane_inject_call+2
  movw %cx, %cs:korvane_inject_call+4
  movw %dx, %cs:korvane_inject_call+6
  movw %si, %cs:korvane_inject_call+8
  movw %di, %cs:korvane_inject_call+10
.endm
korvane_inject_hook:
  cmpb $0, %cs:korvane_inject_busy
  je 1f
  ljmpw *%cs:korvane_inject_old21
1:
  movb $1, %cs:korvane_inject_busy
  korvane_inject_store
  movw %ds, %cs:korvane_inject_call+12
  movw %es, %cs:korvane_inject_call+14
  movw %ss, %cs:korvane_inject_child_ss
  movw %sp, %cs:korvane_inject_child_sp
  movw %cs, %ax
  movw %ax, %ds
  movw %ax, %es
  movw %ax, %ss
  movl $korvane_inject_stack+2048, %esp
  pushal
  calll korvane_inject_decide
  movb %al, %cs:korvane_inject_answer
  popal
  movw %cs:korvane_inject_child_ss, %ss
  movw %cs:korvane_inject_child_sp, %sp
  korvane_inject_load
  movb $0, %cs:korvane_inject_busy
  cmpb $0, %cs:korvane_inject_answer
  jne 2f
  ljmpw *%cs:korvane_inject_old21
2:
  // The carry of the answer into the flags that iret takes back.
  pushw %bp
  movw %sp, %bp
  andw $0xfffe, 6(%bp)
  testb $1, %cs:korvane_inject_call+16
  jz 3f
  orw $1, 6(%bp)
3:
  popw %bp
  iret
korvane_inject_answer:
  .byte 0

// Calls DOS's own int 21h with korvane_inject_call's registers, its segments
// among them, and keeps what it gives back there.
korvane_inject_call_dos:
  pushal
  pushw %ds
  pushw %es
  korvane_inject_load
  pushfw
  lcallw *%cs:korvane_inject_old21
  pushfw
  popw %cs:korvane_inject_call+16
  korvane_inject_store
  popw %es
  popw %ds
  popal
  retl

// Raises int 24h as DOS does: AH its flags, AL the drive, DI the cause.
// The handler's answer comes back in AL.
korvane_inject_raise:
  pushal
  movw %cs:korvane_inject_raise_ax, %ax
  movw %cs:korvane_inject_raise_di, %di
  int $0x24
  movb %al, %cs:korvane_inject_raise_ax
  popal
  retl
korvane_inject_raise_ax:
  .word 0
korvane_inject_raise_di:
  .word 0

// Runs the program named at DS:korvane_inject_exec_dx with the parameter
// block at ES:korvane_inject_exec_bx; DOS may keep no register but CS and
// IP, so the others are put back here. The carry comes back in
// korvane_inject_exec_bx's low bit.
korvane_inject_exec:
  pushal
  pushw %ds
  pushw %es
  movw %ss, %cs:korvane_inject_exec_ss
  movw %sp, %cs:korvane_inject_exec_sp
  movw %cs:korvane_inject_exec_dx, %dx
  movw %cs:korvane_inject_exec_bx, %bx
  movw $0x4b00, %ax
  int $0x21
  movw %cs:korvane_inject_exec_ss, %ss
  movw %cs:korvane_inject_exec_sp, %sp
  setc %al
  movzbw %al, %ax
  movw %ax, %cs:korvane_inject_exec_bx
  popw %es
  popw %ds
  popal
  retl
korvane_inject_exec_ss:
  .word 0
korvane_inject_exec_sp:
  .word 0
korvane_inject_exec_dx:
  .word 0
korvane_inject_exec_bx:
  .word 0
  .code16gcc
)");

extern "C" {
void korvane_inject_hook();
void korvane_inject_call_dos();
void korvane_inject_raise();
void korvane_inject_exec();
extern std::uint16_t korvane_inject_raise_ax, korvane_inject_raise_di;
extern std::uint16_t korvane_inject_exec_dx, korvane_inject_exec_bx;
}

namespace {

enum class kind : std::uint8_t { crit, crit_no_fail, err, short_write, lose, space };

struct rule {
  std::uint8_t function;
  char name[13];
  kind what;
  std::uint8_t argument;
  std::uint8_t code;
  int passes;
  int times;
};

rule rules[4];
int rule_count = 0;

// The names of the handles that PROGRAM opened, by handle.
char handle_names[32][13];

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A byte of the program's memory.
char peek(std::uint16_t segment, std::uint16_t offset) {
  char c;
  asm volatile("pushw %%fs\n\tmovw %%dx, %%fs\n\tmovb %%fs:(%%bx), %%al\n\tpopw %%fs"
               : "=a"(c)
               : "d"(segment), "b"(offset));
  return c;
}

// The last part of the name at DS:DX of the call, in upper case.
void name_of_call(char (&name)[13]) {
  int n = 0;
  for (std::uint16_t at = korvane_inject_call.dx;; ++at) {
    char c = peek(korvane_inject_call.ds, at);
    if (c == '\0') break;
    if (c == '\\' || c == ':') {
      n = 0;
      continue;
    }
    if (n < 12) name[n++] = upper(c);
  }
  name[n] = '\0';
}

bool same(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

bool on_handle(std::uint8_t function) {
  return function == 0x3E || function == 0x3F || function == 0x40 || function == 0x42 ||
         function == 0x44 || function == 0x45 || function == 0x68;
}

void fail_with(std::uint16_t code) {
  korvane_inject_call.ax = code;
  korvane_inject_call.flags |= 1;
}

int apply(const rule& r) {
  std::uint8_t function = r.function;
  switch (r.what) {
    case kind::err:
      fail_with(r.code);
      return 1;
    case kind::crit:
    case kind::crit_no_fail: {
      std::uint16_t flags = 0x10 | 0x06;  // Retry allowed; the data area
      if (r.what == kind::crit) flags |= 0x08;
      if (function == 0x40 || function == 0x68 || function == 0x41 || function == 0x56) flags |= 1;
      dos_registers drive;
      drive.ax = 0x1900;  // the current drive: every call here is on it
      int_21(drive);
      korvane_inject_raise_ax = static_cast<std::uint16_t>((flags << 8) | (drive.ax & 0xFF));
      korvane_inject_raise_di = r.argument;
      korvane_inject_raise();
      std::uint8_t answer = static_cast<std::uint8_t>(korvane_inject_raise_ax);
      if (answer == 3 && r.what == kind::crit) {
        fail_with(r.code);
        return 1;
      }
      if (answer == 1) return 0;  // Retry: DOS makes the call after all
      // Abort (what DOS makes of Fail where it is not allowed), or Ignore,
      // which DOS would take as done: the program ends either way here.
      korvane_inject_busy = 0;
      korvane_inject_call = call_registers{};
      korvane_inject_call.ax = static_cast<std::uint16_t>(0x4C00 | r.code);
      korvane_inject_call_dos();
      return 1;  // not reached
    }
    case kind::short_write: {
      std::uint16_t asked = korvane_inject_call.cx;
      if (asked > 1) korvane_inject_call.cx = 1;
      korvane_inject_call_dos();
      korvane_inject_call.cx = asked;  // DOS keeps CX
      return 1;
    }
    case kind::lose:
      korvane_inject_call.ax = korvane_inject_call.cx;
      korvane_inject_call.flags &= static_cast<std::uint16_t>(~1u);
      return 1;
    case kind::space:
      korvane_inject_call.ax = r.argument == 0xFF ? 0xFFFF : r.argument;
      korvane_inject_call.bx = r.code;
      korvane_inject_call.cx = 512;
      korvane_inject_call.dx = 256;
      return 1;
  }
  return 0;
}

}  // namespace

// The injector's segment, and the program's, from its first call.
std::uint16_t own_segment, program_segment;

extern "C" int korvane_inject_decide() {
  std::uint8_t function = static_cast<std::uint8_t>(korvane_inject_call.ax >> 8);
  if (!program_segment && korvane_inject_call.ds != own_segment)
    program_segment = korvane_inject_call.ds;
  char name[13] = "*";
  if (on_handle(function)) {
    std::uint16_t handle = korvane_inject_call.bx;
    if (handle < 32 && handle_names[handle][0]) {
      for (int i = 0; i < 13; ++i) name[i] = handle_names[handle][i];
    }
  } else if (function != 0x4F) {
    name_of_call(name);
  }
  for (int i = 0; i < rule_count; ++i) {
    rule& r = rules[i];
    if (r.function != function || r.times == 0) continue;
    if (!same(r.name, "*") && !same(r.name, name)) continue;
    if (r.passes > 0) {
      --r.passes;
      continue;
    }
    if (r.times > 0) --r.times;
    return apply(r);
  }
  // An open: its handle's name is kept for the calls on it.
  if (function == 0x3D) {
    korvane_inject_call_dos();
    std::uint16_t handle = korvane_inject_call.ax;
    if (!(korvane_inject_call.flags & 1) && handle < 32)
      for (int i = 0; i < 13; ++i) handle_names[handle][i] = name[i];
    return 1;
  }
  return 0;
}

namespace {

int hex(const char* s) {
  int value = 0;
  for (; *s; ++s) {
    char c = upper(*s);
    value = value * 16 + (c >= 'A' ? c - 'A' + 10 : c - '0');
  }
  return value;
}

int decimal(const char* s) {
  bool negative = *s == '-';
  int value = 0;
  for (s += negative; *s; ++s) value = value * 10 + (*s - '0');
  return negative ? -value : value;
}

extern "C" char korvane_paragraphs[];

// A block of DOS's memory of `paragraphs`: its segment, 0 if none.
std::uint16_t allocate(std::uint16_t paragraphs) {
  dos_registers r;
  r.ax = 0x4800;
  r.bx = paragraphs;
  int_21(r);
  return r.carry ? 0 : r.ax;
}

// Fills the paragraphs from `segment` on with A5h.
void fill(std::uint16_t segment, std::uint16_t paragraphs) {
  for (std::uint16_t p = 0; p < paragraphs; ++p)
    asm volatile(
        "pushw %%es\n\tmovw %[at], %%es\n\txorl %%edi, %%edi\n\tmovl $16, %%ecx\n\t"
        "movb $0xA5, %%al\n\tcld\n\trep stosb\n\tpopw %%es"
        :
        : [at] "r"(static_cast<std::uint16_t>(segment + p))
        : "ax", "cx", "di", "memory", "cc");
}

// Whether they still hold nothing but A5h. The last paragraph of the
// program's 64 KiB is left out: DOS puts a .COM's first stack there
// (DOSBox whatever memory it gave), before the program can move it.
bool filled(std::uint16_t segment, std::uint16_t paragraphs) {
  for (std::uint16_t p = 0; p < paragraphs; ++p) {
    auto at_segment = static_cast<std::uint16_t>(segment + p);
    if (at_segment == static_cast<std::uint16_t>(program_segment + 0xFFF)) continue;
    for (std::uint16_t at = 0; at < 16; ++at)
      if (peek(at_segment, at) != '\xA5') return false;
  }
  return true;
}

struct exec_block {
  std::uint16_t environment;
  std::uint16_t tail_offset, tail_segment;
  std::uint16_t fcb1_offset, fcb1_segment;
  std::uint16_t fcb2_offset, fcb2_segment;
} __attribute__((packed));

exec_block block;
char empty_tail[2] = {0, '\r'};
char words[24][64];

}  // namespace

int main() {
  // The command tail, after its length at 80h of the PSP, split into words.
  const char* tail = reinterpret_cast<const char*>(0x81);
  int length = *reinterpret_cast<const unsigned char*>(0x80);
  int count = 0;
  for (int at = 0; at < length && count < 24;) {
    while (at < length && tail[at] == ' ') ++at;
    if (at >= length || tail[at] == '\r') break;
    int n = 0;
    while (at < length && tail[at] != ' ' && tail[at] != '\r') {
      if (n < 63) words[count][n++] = upper(tail[at]);
      ++at;
    }
    words[count++][n] = '\0';
  }
  if (count < 1) {
    say(2, "INJECT PROGRAM [MEM PARAGRAPHS] [RULE...]\r\n");
    return 99;
  }
  int next = 1, memory = -1;
  if (next + 1 < count && same(words[next], "MEM")) {
    memory = decimal(words[next + 1]);
    next += 2;
  }
  for (; next + 6 < count && rule_count < 4; next += 7) {
    rule& r = rules[rule_count++];
    r.function = static_cast<std::uint8_t>(hex(words[next]));
    for (int i = 0; i < 12; ++i) r.name[i] = words[next + 1][i];
    const char* k = words[next + 2];
    r.what = same(k, "CRIT")     ? kind::crit
             : same(k, "CRITNF") ? kind::crit_no_fail
             : same(k, "SHORT")  ? kind::short_write
             : same(k, "LOSE")   ? kind::lose
             : same(k, "SPACE")  ? kind::space
                                 : kind::err;
    r.argument = static_cast<std::uint8_t>(hex(words[next + 3]));
    r.code = static_cast<std::uint8_t>(hex(words[next + 4]));
    r.passes = decimal(words[next + 5]);
    r.times = decimal(words[next + 6]);
  }
  if (next != count) {
    say(2, "INJECT: a rule is FUNCTION NAME KIND ARGUMENT CODE PASSES TIMES\r\n");
    return 99;
  }

  std::uint16_t psp;
  asm("movw %%cs, %0" : "=r"(psp));
  own_segment = psp;
  // The injector keeps only its own memory, and with MEM, takes all but
  // that much of the rest.
  dos_registers r;
  r.ax = 0x4A00;
  r.bx = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(korvane_paragraphs));
  int_21(r);
  // Below the program's memory, what it may not have; above it, the guard.
  // Each block takes one paragraph more, for DOS's header of it.
  std::uint16_t guard = 0, guard_size = 0;
  if (memory >= 0) {
    r = dos_registers{};
    r.ax = 0x4800;
    r.bx = 0xFFFF;
    int_21(r);  // fails, and says how much there is
    long largest = r.bx;
    long wanted_guard = 4096;  // all of a 64 KiB segment beyond the program's start
    if (largest < memory + wanted_guard + 3) wanted_guard = largest - memory - 3;
    if (wanted_guard < 0) wanted_guard = 0;
    long below = largest - memory - wanted_guard - 3;
    if (below > 0) allocate(static_cast<std::uint16_t>(below));
    if (wanted_guard > 0) {
      std::uint16_t placeholder = allocate(static_cast<std::uint16_t>(memory));
      guard_size = static_cast<std::uint16_t>(wanted_guard);
      guard = allocate(guard_size);
      r = dos_registers{};
      r.ax = 0x4900;  // free: the program is loaded there
      asm volatile("pushw %%es\n\tmovw %[block], %%es\n\tint $0x21\n\tpopw %%es"
                   : "+a"(r.ax)
                   : [block] "r"(placeholder)
                   : "memory", "cc");
      if (guard) fill(guard, guard_size);
    }
  }

  r = dos_registers{};
  r.ax = 0x3521;
  int_21(r);  // ES:BX, DOS's own
  std::uint16_t old_segment;
  asm volatile("movw %%es, %0\n\tpushw %%ds\n\tpopw %%es" : "=r"(old_segment));
  korvane_inject_old21 = (static_cast<std::uint32_t>(old_segment) << 16) | r.bx;
  r = dos_registers{};
  r.ax = 0x2521;
  r.dx = near_offset(reinterpret_cast<const void*>(&korvane_inject_hook));
  int_21(r);

  block.environment = 0;
  block.tail_offset = near_offset(empty_tail);
  block.tail_segment = psp;
  block.fcb1_offset = 0x5C;
  block.fcb1_segment = psp;
  block.fcb2_offset = 0x6C;
  block.fcb2_segment = psp;
  korvane_inject_exec_dx = near_offset(words[0]);
  korvane_inject_exec_bx = near_offset(&block);
  korvane_inject_exec();
  bool ran = !(korvane_inject_exec_bx & 1);

  r = dos_registers{};
  r.ax = 0x2521;
  r.dx = static_cast<std::uint16_t>(korvane_inject_old21 & 0xFFFF);
  std::uint16_t old_offset = r.dx;
  asm volatile("pushw %%ds\n\tmovw %[segment], %%ds\n\tint $0x21\n\tpopw %%ds"
               : "+a"(r.ax)
               : "d"(old_offset), [segment] "r"(old_segment)
               : "memory", "cc");
  if (!ran) {
    say(2, "INJECT: the program could not be run\r\n");
    return 98;
  }
  if (guard && !filled(guard, guard_size)) {
    say(2, "INJECT: the program wrote beyond its memory\r\n");
    return 97;
  }
  r = dos_registers{};
  r.ax = 0x4D00;
  int_21(r);
  return r.ax & 0xFF;
}
