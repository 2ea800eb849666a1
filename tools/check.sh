#!/usr/bin/env bash
# Installs what the tests need when it is missing, then builds KORVANE and runs
# every test: as built normally, under AddressSanitizer and
# UndefinedBehaviorSanitizer, and as a Windows program under Wine, with the
# Windows program's whole runs compared with the Linux one's. Compiler
# warnings are errors throughout, and the code must be formatted.
set -euo pipefail
cd "$(dirname "$0")/.."

source tools/need.sh
need cmake g++ clang-format libgtest-dev googletest libvterm-dev g++-mingw-w64-x86-64 wine \
  wine64 ntfs-3g exfat-fuse exfatprogs

echo "== formatting"
find app aircraft switches platform tests tools \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run --Werror

jobs=$(nproc)
out=build-check
mkdir -p "$out"

# Wine keeps its Windows in a prefix of the build tree's own, made afresh.
export WINEPREFIX="$PWD/$out/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
rm -rf "$WINEPREFIX"
trap 'wineserver -k 2>/dev/null || true' EXIT
# Made once, before tests start Wine side by side.
wineboot --init 2>/dev/null
wineserver -w

echo "== windows build"
cmake -S . -B "$out/windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKORVANE_WERROR=ON >/dev/null
cmake --build "$out/windows" -j "$jobs"

for variant in plain sanitized; do
  echo "== $variant build"
  options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_WERROR=ON)
  if [ $variant = sanitized ]; then
    options+=(-DKORVANE_SANITIZE=ON -DKORVANE_WINDOWS_EXE=)
  else
    options+=(-DKORVANE_SANITIZE=OFF -DKORVANE_WINDOWS_EXE="$PWD/$out/windows/korvane.exe")
  fi
  cmake -S . -B "$out/$variant" "${options[@]}" >/dev/null
  cmake --build "$out/$variant" -j "$jobs"
  ctest --test-dir "$out/$variant" --output-on-failure -j "$jobs"
done

echo "== windows tests under Wine"
ctest --test-dir "$out/windows" --output-on-failure
