# SPDX-FileCopyrightText: 2026 the KORVANE authors
# SPDX-License-Identifier: MIT
# cmake -DVERSION=X.Y -DSOURCE=DIR -P tools/check_version.cmake
# The project's version is written in CMakeLists.txt alone; every other
# place that a player or a packager reads it must say the same, and this
# names each one that does not. The menu's "Version 1.0" is part of the
# screen as it stands: a new version must change it knowingly.
string(REPLACE "." "," commas "${VERSION}")
set(places
  "app/choose_side.cpp|put_text(\"Version ${VERSION}\")"
  "app/korvane_win32.rc|FILEVERSION ${commas},0,0"
  "app/korvane_win32.rc|PRODUCTVERSION ${commas},0,0"
  "app/korvane_win32.rc|VALUE \"FileVersion\", \"${VERSION}\""
  "app/korvane_win32.rc|VALUE \"ProductVersion\", \"${VERSION}\""
  "doc/README.txt|KORVANE ${VERSION}\n"
  "doc/README-DOS.txt|KORVANE ${VERSION} for DOS"
  "doc/FILE_ID.DIZ|KORVANE ${VERSION}:"
  "doc/korvane.6|\"KORVANE ${VERSION}\""
  "doc/changelog|korvane (${VERSION})"
  "NEWS|KORVANE ${VERSION}")
set(wrong "")
foreach(place IN LISTS places)
  string(FIND "${place}" "|" bar)
  string(SUBSTRING "${place}" 0 ${bar} file)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${place}" ${from} -1 text)
  string(REPLACE "\\n" "\n" text "${text}")
  file(READ "${SOURCE}/${file}" contents)
  string(FIND "${contents}" "${text}" at)
  # A changelog's and NEWS's top entry is the current one.
  if(at LESS 0 OR (at GREATER 0 AND file MATCHES "changelog|NEWS"))
    string(STRIP "${text}" shown)
    list(APPEND wrong "${file} (wants ${shown})")
  endif()
endforeach()
if(wrong)
  string(REPLACE ";" "\n  " wrong "${wrong}")
  message(FATAL_ERROR "not version ${VERSION}:\n  ${wrong}")
endif()
