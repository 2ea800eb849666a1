#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the KORVANE authors
# SPDX-License-Identifier: MIT
# Builds KORVANE, runs it in a fresh stand-in game directory inside the build
# tree, and then shows what the run changed there.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/need.sh
need cmake g++
cmake -S . -B build-try -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF >/dev/null
cmake --build build-try -j "${KORVANE_JOBS:-$(nproc)}" --target korvane korvane-standin >/dev/null
game=build-try/standin-game
rm -rf "$game" "$game.before"
build-try/korvane-standin make "$game"
cp -a "$game" "$game.before"
status=0
(cd "$game" && ../korvane) || status=$?
echo
echo "KORVANE ended with status $status. What it changed in $game:"
echo
build-try/korvane-standin changes "$game.before" "$game"
