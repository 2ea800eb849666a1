#!/usr/bin/env bash
# Installs what the tests need when it is missing, then builds KORVANE and runs
# every test: as built normally, under AddressSanitizer and
# UndefinedBehaviorSanitizer, and as a Windows program under Wine, with the
# Windows program's whole runs compared with the Linux one's. Compiler
# warnings are errors throughout, and the code must be formatted.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v g++ >/dev/null || missing+=(g++)
command -v clang-format >/dev/null || missing+=(clang-format)
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
[ -f /usr/include/vterm.h ] || missing+=(libvterm-dev)
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64)
command -v wine >/dev/null || missing+=(wine wine64)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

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
