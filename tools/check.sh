#!/usr/bin/env bash
# Installs what the tests need when it is missing, then builds KORVANE and runs
# every test: as built normally, under AddressSanitizer and
# UndefinedBehaviorSanitizer, with the system's own exclusive rename left out
# (the POSIX code as it builds beyond Linux), and as a Windows program under
# Wine, with the Windows program's whole runs compared with the Linux one's;
# last, it makes the release packages and installs and runs them. Compiler
# warnings are errors throughout, and the code must be formatted.
#
#   tools/check.sh           everything, as CI runs it
#   tools/check.sh --quick   the Linux build and its tests alone: no Wine, no
#                            sanitizers, no packages, nothing installed
set -euo pipefail
cd "$(dirname "$0")/.."

quick=false
[ "${1:-}" = --quick ] && quick=true
jobs=$(nproc)
out=build-check
mkdir -p "$out"

run_variant() {  # NAME CMAKE-OPTION...
  local variant=$1
  shift
  echo "== $variant build"
  cmake -S . -B "$out/$variant" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_WERROR=ON "$@" >/dev/null
  cmake --build "$out/$variant" -j "$jobs"
  ctest --test-dir "$out/$variant" --output-on-failure -j "$jobs"
}

if $quick; then
  run_variant quick -DKORVANE_SANITIZE=OFF -DKORVANE_GENERIC_POSIX=OFF -DKORVANE_WINDOWS_EXE=
  exit 0
fi

source tools/need.sh
need cmake g++ clang-format libgtest-dev googletest libvterm-dev g++-mingw-w64-x86-64 wine \
  wine64 ntfs-3g exfat-fuse exfatprogs dpkg-dev lintian zip unzip man-db binutils strace

echo "== formatting"
find app aircraft switches platform tests tools \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run --Werror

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

run_variant plain -DKORVANE_SANITIZE=OFF -DKORVANE_GENERIC_POSIX=OFF \
  -DKORVANE_WINDOWS_EXE="$PWD/$out/windows/korvane.exe"
run_variant sanitized -DKORVANE_SANITIZE=ON -DKORVANE_GENERIC_POSIX=OFF -DKORVANE_WINDOWS_EXE=
run_variant generic-posix -DKORVANE_SANITIZE=OFF -DKORVANE_GENERIC_POSIX=ON -DKORVANE_WINDOWS_EXE=

echo "== windows tests under Wine"
ctest --test-dir "$out/windows" --output-on-failure

echo "== release packages"
tools/release.sh "$out/dist"
tools/release_test.sh "$out/dist"
