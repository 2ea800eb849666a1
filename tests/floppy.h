// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#ifndef KORVANE_TESTS_FLOPPY_H
#define KORVANE_TESTS_FLOPPY_H

// FAT floppy images for the DOS tests, made and read with mtools and
// mkfs.fat, and the other programs they run.

#include <sys/types.h>

#include <string>
#include <vector>

// Starts `argv` (looked for on the PATH), with no input and its output
// added to `log`; -1 when it cannot.
pid_t start_tool(const std::vector<std::string>& argv, const std::string& log = "/dev/null");
// Runs `argv` as start_tool does, and waits; true when it ended with 0.
bool run_tool(const std::vector<std::string>& argv, const std::string& log = "/dev/null");
// The same, and throws when it did not end with 0.
void must_run(const std::vector<std::string>& argv);
// Whether mtools and mkfs.fat are here.
bool floppy_tools_here();

// The bytes free on the floppy at `image`.
long free_bytes(const std::string& image, const std::string& scratch);
// Fills the floppy's free space with a file `name` of the byte `fill`.
void fill_floppy(const std::string& image, const std::string& name, char fill,
                 const std::string& scratch);
// A blank 1.44 MB floppy at `image` whose free clusters hold the byte 0xA5,
// as a floppy's do after files were deleted, holding what `dir` holds.
void make_floppy(const std::string& image, const std::string& dir, const std::string& scratch);
// Copies the folder `name` of the floppy at `image` out to `to`.
void copy_out(const std::string& image, const std::string& name, const std::string& to);
// The file `name` of the floppy, or "(none)".
std::string file_on(const std::string& image, const std::string& name, const std::string& scratch);

#endif
