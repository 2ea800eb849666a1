# SPDX-FileCopyrightText: 2026 the KORVANE authors
# SPDX-License-Identifier: MIT
# Cross build of the macOS program with zig, which carries macOS's own C
# headers and libSystem stubs (tools/zig.sh fetches it). Give the zig program
# and the processor:
#   -DCMAKE_TOOLCHAIN_FILE=cmake/zig-macos.cmake -DKORVANE_ZIG=/path/to/zig
#   -DKORVANE_MACOS_ARCH=x86_64 (or aarch64)
# The program is for macOS 11 and later, the first release for Apple silicon.
# It is built and linked here, not run: there is no Mac to run it on.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR ${KORVANE_MACOS_ARCH})
# Toolchain files are read again for each check: pass the settings on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVANE_ZIG KORVANE_MACOS_ARCH)

if(NOT KORVANE_ZIG OR NOT KORVANE_MACOS_ARCH)
  message(FATAL_ERROR "set KORVANE_ZIG and KORVANE_MACOS_ARCH (x86_64 or aarch64)")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/zig-tools.cmake)
korvane_zig_tools(${KORVANE_MACOS_ARCH}-macos.11.0 "")
