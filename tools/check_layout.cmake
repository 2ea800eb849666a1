# SPDX-FileCopyrightText: 2026 the KORVANE authors
# SPDX-License-Identifier: MIT
# cmake -DSOURCE_DIR=... -P check_layout.cmake
# Fails when an include runs up the layers: platform/ includes only itself;
# aircraft/ and switches/ include themselves, platform/, app/side.h (the
# record every step is handed) and app/failure_log.h (the log every step
# fills in); app/ includes any of them. Unit tests, which
# sit beside the code, may include the test helpers as well.
set(allowed_platform "platform/")
set(allowed_aircraft "platform/;aircraft/;app/side.h;app/failure_log.h")
set(allowed_switches "platform/;switches/;app/side.h;app/failure_log.h")
set(allowed_app "platform/;aircraft/;switches/;app/")

set(wrong "")
foreach(folder platform aircraft switches app)
  file(GLOB sources "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  foreach(source ${sources})
    file(STRINGS "${source}" includes REGEX "^#include \"(app|aircraft|switches|platform)/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
      set(ok FALSE)
      foreach(prefix ${allowed_${folder}})
        string(FIND "${included}" "${prefix}" at)
        if(at EQUAL 0)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
        list(APPEND wrong "${name} includes ${included}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "Includes that run up the layers:\n  ${text}")
endif()
