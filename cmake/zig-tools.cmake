# SPDX-FileCopyrightText: 2026 the KORVANE authors
# SPDX-License-Identifier: MIT
# For the zig toolchain files: CMake wants one program for each tool, so
# small scripts call zig, the compiler for TARGET with FLAGS of its own.
# They are the toolchain's compiler, archiver and indexer.
function(korvane_zig_tools target flags)
  set(wrappers ${CMAKE_BINARY_DIR}/zig-tools)
  file(MAKE_DIRECTORY ${wrappers})
  file(WRITE ${wrappers}/c++ "#!/bin/sh\nexec '${KORVANE_ZIG}' c++ -target ${target} ${flags} \"$@\"\n")
  file(WRITE ${wrappers}/ar "#!/bin/sh\nexec '${KORVANE_ZIG}' ar \"$@\"\n")
  file(WRITE ${wrappers}/ranlib "#!/bin/sh\nexec '${KORVANE_ZIG}' ranlib \"$@\"\n")
  file(CHMOD ${wrappers}/c++ ${wrappers}/ar ${wrappers}/ranlib
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CXX_COMPILER ${wrappers}/c++ PARENT_SCOPE)
  set(CMAKE_AR ${wrappers}/ar CACHE FILEPATH "" FORCE)
  set(CMAKE_RANLIB ${wrappers}/ranlib CACHE FILEPATH "" FORCE)
endfunction()
