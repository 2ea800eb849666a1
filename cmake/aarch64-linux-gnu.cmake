# SPDX-FileCopyrightText: 2026 the KORVANE authors
# SPDX-License-Identifier: MIT
# Cross build for 64-bit ARM Linux (Raspberry Pi and other boards) with
# Debian's g++-aarch64-linux-gnu. Where qemu-user is installed, the tests run
# under qemu-aarch64. What they need at run time and link besides, the C and
# C++ libraries, GoogleTest and libvterm, are Debian's arm64 packages
# installed beside the machine's own (multiarch, /usr/lib/aarch64-linux-gnu).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

find_program(KORVANE_QEMU qemu-aarch64)
if(KORVANE_QEMU)
  # Not -L: the programs a test starts run under a qemu of their own, which
  # would see other paths than the test's.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVANE_QEMU})
endif()
