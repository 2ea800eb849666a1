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

# CMake wants one program for each tool: small scripts that call zig.
set(wrappers ${CMAKE_BINARY_DIR}/zig-tools)
file(MAKE_DIRECTORY ${wrappers})
# The compiler's hardening goes in the wrapper, so that no CMAKE_CXX_FLAGS
# given on the command line leaves it out.
file(WRITE ${wrappers}/c++
  "#!/bin/sh\nexec '${KORVANE_ZIG}' c++ -target ${KORVANE_LINUX_ARCH}-linux-musl -fPIE -fstack-protector-strong \"$@\"\n")
file(WRITE ${wrappers}/ar "#!/bin/sh\nexec '${KORVANE_ZIG}' ar \"$@\"\n")
file(WRITE ${wrappers}/ranlib "#!/bin/sh\nexec '${KORVANE_ZIG}' ranlib \"$@\"\n")
file(CHMOD ${wrappers}/c++ ${wrappers}/ar ${wrappers}/ranlib
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CMAKE_CXX_COMPILER ${wrappers}/c++)
set(CMAKE_AR ${wrappers}/ar CACHE FILEPATH "" FORCE)
set(CMAKE_RANLIB ${wrappers}/ranlib CACHE FILEPATH "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -pie -Wl,-z,relro,-z,now")
