# SPDX-FileCopyrightText: 2026 the KORVANE authors
# SPDX-License-Identifier: MIT
# Cross build of the Linux tarballs' programs with zig against musl, which
# zig carries with a C++ library for it (tools/zig.sh fetches zig): one
# static executable that runs on any Linux of its processor, whatever its C
# library, position-independent (static-pie), with a stack protector and its
# relocations read-only and bound at start. Give the zig program and the
# processor:
#   -DCMAKE_TOOLCHAIN_FILE=cmake/zig-linux.cmake -DKORVANE_ZIG=/path/to/zig
#   -DKORVANE_LINUX_ARCH=x86_64 (or aarch64)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${KORVANE_LINUX_ARCH})
# Toolchain files are read again for each check: pass the settings on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVANE_ZIG KORVANE_LINUX_ARCH)

if(NOT KORVANE_ZIG OR NOT KORVANE_LINUX_ARCH)
  message(FATAL_ERROR "set KORVANE_ZIG and KORVANE_LINUX_ARCH (x86_64 or aarch64)")
endif()

# The compiler's hardening goes in its wrapper, so that no CMAKE_CXX_FLAGS
# given on the command line leaves it out.
include(${CMAKE_CURRENT_LIST_DIR}/zig-tools.cmake)
korvane_zig_tools(${KORVANE_LINUX_ARCH}-linux-musl "-fPIE -fstack-protector-strong")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -pie -Wl,-z,relro,-z,now")
