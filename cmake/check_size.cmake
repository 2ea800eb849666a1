# SPDX-FileCopyrightText: 2026 the KORVANE authors
# SPDX-License-Identifier: MIT
# cmake -DFILE=... -DLIMIT=bytes -P check_size.cmake: fails when FILE is larger.
file(SIZE "${FILE}" size)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${FILE} is ${size} bytes, more than its ${LIMIT}")
endif()
message(STATUS "${FILE}: ${size} bytes")
