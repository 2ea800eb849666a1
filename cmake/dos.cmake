# SPDX-FileCopyrightText: 2026 the KORVANE authors
# SPDX-License-Identifier: MIT
# Cross build of korvane.com for DOS (a 386 or later) with Debian's clang
# and lld (packages clang, lld, llvm): 32-bit code for the processor's 16-bit
# mode (-m16), one 64 KiB segment, no C library but the few functions of
# platform/runtime_dos.cpp. The headers are the i386 ones of Debian's
# libc6-dev-i386 and lib32stdc++-12-dev, of which only declarations and
# templates are used.
#
#   cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos.cmake -DCMAKE_BUILD_TYPE=MinSizeRel
#   cmake --build build-dos --target korvane      # build-dos/korvane.com
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(KORVANE_PLATFORM dos CACHE STRING "posix, win32 or dos")

find_program(KORVANE_DOS_CLANG NAMES clang++ clang++-14 REQUIRED)
find_program(CMAKE_OBJCOPY NAMES llvm-objcopy llvm-objcopy-14 objcopy REQUIRED)
set(CMAKE_CXX_COMPILER ${KORVANE_DOS_CLANG})
set(CMAKE_CXX_COMPILER_TARGET i386-linux-gnu)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# No CMOV and the like: DOSBox's processor and a 386 have none. The
# processor's x86-64 headers of the kernel stand in for the i386 ones, which
# are the same.
set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386 -fno-pic -fno-exceptions -fno-rtti \
-fno-asynchronous-unwind-tables -fno-stack-protector -fno-threadsafe-statics \
-ffunction-sections -fdata-sections -idirafter /usr/include/x86_64-linux-gnu")
# For size above all: -Oz (the runtime gives the memcmp it calls).
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -DNDEBUG" CACHE STRING "Flags of the DOS build for size")
# The linker script (cmake/dos.ld) is added by CMakeLists.txt as one
# argument, so that a path with a space stays whole.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -static -fuse-ld=lld -Wl,--gc-sections \
-Wl,--build-id=none")
