#!/usr/bin/env bash
# Builds KORVANE and runs it in a fresh stand-in game directory inside the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
game=build/standin-game
rm -rf "$game"
mkdir -p "$game"
status=0
(cd "$game" && ../korvane) || status=$?
echo
echo "KORVANE ended with status $status in $game"
