/* SPDX-FileCopyrightText: 2026 the KORVANE authors
   SPDX-License-Identifier: MIT */
/* A DOS .COM: one segment, the file loaded at offset 100h, then the
   cleared data and the stack, all below 64 KiB. */
ENTRY(_start)
SECTIONS
{
  . = 0x100;
  .text : { *(.text.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* Nothing may need running before main: there is nothing to run it. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  ASSERT(SIZEOF(.init_array) == 0, "static constructors cannot run in the DOS program")
  .bss (NOLOAD) : ALIGN(2) {
    korvane_bss_start = .;
    *(.bss .bss.* COMMON)
    korvane_bss_end = .;
  }
  . = ALIGN(16);
  . += 16384;
  korvane_stack_top = .;
  korvane_paragraphs = (korvane_stack_top + 15) / 16;
  ASSERT(korvane_stack_top <= 0xFFF0, "the DOS program does not fit its 64 KiB segment")
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.got .got.plt) }
}
