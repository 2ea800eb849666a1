#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the KORVANE authors
# SPDX-License-Identifier: MIT
# Builds KORVANE and the bare yardsticks with the same flags, and times them:
# once on the disk of the build tree, where the service file and the directory
# are flushed for real, and once in memory (/dev/shm), where flushing is free.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF >/dev/null
cmake --build build-bench -j "${KORVANE_JOBS:-$(nproc)}" --target korvane korvane-bench bare-start bare-listing >/dev/null
bench() {
  build-bench/korvane-bench build-bench/korvane build-bench/bare-start build-bench/bare-listing "$1"
}
echo "== on disk ($(df --output=fstype build-bench | tail -1))"
bench build-bench/bench-work
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  echo "== in memory (tmpfs)"
  bench "/dev/shm/korvane-bench-$$"
fi
