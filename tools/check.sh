#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the KORVANE authors
# SPDX-License-Identifier: MIT
# Installs what the tests need when it is missing, then builds KORVANE and runs
# every test: as built normally, under AddressSanitizer and
# UndefinedBehaviorSanitizer, with the system's own exclusive rename left out
# (the POSIX code as it builds beyond Linux), as a Windows program under
# Wine, with the Windows program's whole runs compared with the Linux one's,
# as a DOS program in DOSBox, compared the same way, and on the FreeDOS
# kernel in QEMU when KORVANE_FREEDOS_IMAGE names a FreeDOS boot floppy
# (it says it skips that otherwise), and as a 64-bit ARM
# program under qemu-aarch64; last, it makes the release
# packages (the macOS one among them), installs and runs them, and runs the
# whole-program tests against the Linux tarball's static program. Compiler
# warnings are errors throughout, and the code must be formatted.
#
#   tools/check.sh           everything, as CI runs it
#   tools/check.sh --quick   a small copy of it that installs nothing: the
#                            formatting where clang-format is installed, the
#                            Linux build and its tests, and the Windows and
#                            DOS programs where their cross compilers are,
#                            with their tests where Wine and DOSBox are
#                            (and QEMU, for KORVANE_FREEDOS_IMAGE); no
#                            sanitizers, no other builds, no packages. It
#                            says what it skipped.
# KORVANE_JOBS sets how many jobs build and test at once (all processors by
# default). KORVANE_FREEDOS_IMAGE: the FreeDOS boot floppy that the DOS
# program's tests boot in QEMU; it is test data, in no package.
set -Eeuo pipefail
cd "$(dirname "$0")/.."

quick=false
[ "${1:-}" = --quick ] && quick=true
jobs=${KORVANE_JOBS:-$(nproc)}
out=build-check
mkdir -p "$out"
freedos_image=""
if [ -n "${KORVANE_FREEDOS_IMAGE:-}" ]; then
  if [ ! -f "$KORVANE_FREEDOS_IMAGE" ]; then
    echo "check.sh: KORVANE_FREEDOS_IMAGE names no file: $KORVANE_FREEDOS_IMAGE" >&2
    exit 1
  fi
  freedos_image=$(realpath "$KORVANE_FREEDOS_IMAGE")
fi

# The stage under way, named when it fails.
stage="setting up"
trap 'echo "check.sh: the $stage stage failed" >&2' ERR
begin() {  # NAME: a stage begins
  stage=$1
  echo "== $1"
}

run_variant() {  # NAME CMAKE-OPTION...
  local variant=$1
  shift
  begin "$variant build"
  cmake -S . -B "$out/$variant" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_WERROR=ON "$@" >/dev/null
  cmake --build "$out/$variant" -j "$jobs"
  ctest --test-dir "$out/$variant" --output-on-failure -j "$jobs"
}

# Every file says its licence and copyright, or .reuse/dep5 says them for it.
check_licences() {
  begin "licences by file"
  reuse lint >"$out/reuse.log" 2>&1 || { tail -30 "$out/reuse.log" >&2; return 1; }
}

check_formatting() {
  begin formatting
  find app aircraft switches platform tests tools \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror
}

# Wine keeps its Windows in a prefix of the build tree's own, made afresh.
export WINEPREFIX="$PWD/$out/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
make_wine_prefix() {
  stage="making the Wine prefix"
  rm -rf "$WINEPREFIX"
  if ! wineboot --init >"$out/wineboot.log" 2>&1; then
    echo "check.sh: Wine could not make its prefix in $WINEPREFIX:" >&2
    tail -5 "$out/wineboot.log" >&2
    exit 1
  fi
  # Made once, before tests start Wine side by side.
  wineserver -w
}

build_windows() {  # FOLDER
  begin "windows build"
  cmake -S . -B "$out/$1" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DKORVANE_WERROR=ON >/dev/null
  cmake --build "$out/$1" -j "$jobs"
}

build_dos() {  # FOLDER
  begin "dos build"
  cmake -S . -B "$out/$1" -DCMAKE_TOOLCHAIN_FILE=cmake/dos.cmake -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DKORVANE_WERROR=ON >/dev/null
  cmake --build "$out/$1" -j "$jobs"
}

if $quick; then
  if command -v clang-format >/dev/null; then
    check_formatting
  else
    echo "== formatting skipped: no clang-format here"
  fi
  if command -v reuse >/dev/null; then
    check_licences
  else
    echo "== licences by file skipped: no reuse here"
  fi
  windows_exe="" dos_com=""
  if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    build_windows windows-quick
    if command -v wine >/dev/null; then
      windows_exe="$PWD/$out/windows-quick/korvane.exe"
      [ -d "$WINEPREFIX" ] || make_wine_prefix
      trap 'wineserver -k 2>/dev/null || true' EXIT
    else
      echo "== windows tests skipped: no Wine here"
    fi
  else
    echo "== windows build skipped: no x86_64-w64-mingw32-g++-posix here"
  fi
  if command -v clang++ >/dev/null && command -v ld.lld >/dev/null &&
    dpkg-query -W -f='${Status}' lib32stdc++-12-dev 2>/dev/null | grep -q 'install ok installed'; then
    build_dos dos-quick
    if command -v dosbox >/dev/null; then
      dos_com="$PWD/$out/dos-quick/korvane.com"
    else
      echo "== dos tests skipped: no DOSBox here"
    fi
    if [ -z "$freedos_image" ]; then
      echo "== freedos tests skipped: KORVANE_FREEDOS_IMAGE names no FreeDOS boot floppy"
    elif [ -z "$dos_com" ] || ! command -v qemu-system-i386 >/dev/null || ! command -v mcopy >/dev/null ||
      ! command -v mkfs.fat >/dev/null; then
      echo "== freedos tests skipped: they need DOSBox's tests, qemu-system-i386, mtools and mkfs.fat"
      freedos_image=""
    fi
  else
    echo "== dos build skipped: no clang++, ld.lld or lib32stdc++-12-dev here"
  fi
  run_variant quick -DKORVANE_SANITIZE=OFF -DKORVANE_GENERIC_POSIX=OFF \
    -DKORVANE_WINDOWS_EXE="$windows_exe" -DKORVANE_DOS_COM="$dos_com" \
    -DKORVANE_FREEDOS_IMAGE="$freedos_image"
  if [ -n "$windows_exe" ]; then
    begin "windows tests under Wine"
    ctest --test-dir "$out/windows-quick" --output-on-failure
  fi
  echo "== skipped by --quick: the sanitizers, the generic POSIX and arm64 builds, the packages"
  exit 0
fi

# Wine, qemu and the tests read /proc; a chroot may lack it.
if [ ! -e /proc/self/exe ]; then
  echo "check.sh: /proc is not mounted, and Wine, qemu-aarch64 and the tests need it" >&2
  echo "  (in a chroot: mount -t proc proc /proc; mount --rbind /sys /sys; mount --rbind /dev /dev)" >&2
  exit 1
fi
source tools/need.sh
stage="installing what the tests need"
need cmake g++ clang-format libgtest-dev googletest libvterm-dev g++-mingw-w64-x86-64 wine \
  wine64 ntfs-3g exfat-fuse exfatprogs python3-fusepy dpkg-dev lintian zip unzip man-db binutils strace \
  g++-aarch64-linux-gnu qemu-user llvm clang lld libc6-dev-i386 lib32stdc++-12-dev dosbox \
  mtools dosfstools xvfb xdotool
if [ -n "$freedos_image" ]; then
  # FreeDOS boots in QEMU's PC.
  need --no-recommends qemu-system-x86
else
  echo "== freedos tests skipped: KORVANE_FREEDOS_IMAGE names no FreeDOS boot floppy"
fi
# hardening-check, for the release test, without devscripts' many suggestions;
# a static qemu-aarch64 for the release test's chroots, without the binfmt
# tools it suggests; debootstrap for its Debian 11 chroot.
need --no-recommends devscripts qemu-user-static
need debootstrap git reuse

check_formatting
check_licences

undo_binfmt=""
cleanup() {
  wineserver -k 2>/dev/null || true
  if [ -n "$undo_binfmt" ]; then eval "$undo_binfmt" || true; fi
}
trap cleanup EXIT
make_wine_prefix

build_windows windows
build_dos dos

run_variant plain -DKORVANE_SANITIZE=OFF -DKORVANE_GENERIC_POSIX=OFF \
  -DKORVANE_WINDOWS_EXE="$PWD/$out/windows/korvane.exe" -DKORVANE_DOS_COM="$PWD/$out/dos/korvane.com" \
  -DKORVANE_FREEDOS_IMAGE="$freedos_image"
run_variant sanitized -DKORVANE_SANITIZE=ON -DKORVANE_GENERIC_POSIX=OFF -DKORVANE_WINDOWS_EXE= \
  -DKORVANE_DOS_COM=
run_variant generic-posix -DKORVANE_SANITIZE=OFF -DKORVANE_GENERIC_POSIX=ON -DKORVANE_WINDOWS_EXE= \
  -DKORVANE_DOS_COM=
# The comparison a port's program gets (README: a port), here of the generic
# POSIX program against the Linux one.
begin "the generic POSIX program run as a port"
port_log=$(KORVANE_PORT="'$PWD/$out/generic-posix/korvane'" "$out/plain/tests/program_tests" \
  --gtest_filter='PortRun.*' 2>&1) || { tail -40 <<<"$port_log" >&2; false; }
grep -q '^\[  PASSED  \] 1 test' <<<"$port_log" || { tail -40 <<<"$port_log" >&2; false; }

begin "windows tests under Wine"
ctest --test-dir "$out/windows" --output-on-failure

# The arm64 tests link Debian's arm64 GoogleTest and libvterm, installed beside
# the machine's own; the programs they start run under qemu-aarch64 by way of
# the kernel's binfmt_misc, as Debian's qemu-user-binfmt would set it up.
begin "arm64 build, its tests under qemu-aarch64"
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "check.sh: adding Debian's arm64 architecture to dpkg, for the arm64 test libraries" >&2
  as_root dpkg --add-architecture arm64
  as_root apt-get update >&2
fi
need libgtest-dev:arm64 libvterm-dev:arm64 libstdc++6:arm64
# The kernel's binfmt_misc runs arm64 programs under qemu-aarch64 for the
# tests; what is set up here for them is taken down again at the end.
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/register" ]; then
  echo "check.sh: mounting binfmt_misc on $binfmt until the tests are done" >&2
  as_root mount -t binfmt_misc binfmt_misc "$binfmt"
  undo_binfmt="as_root umount $binfmt"
fi
if [ ! -e "$binfmt/qemu-aarch64" ]; then
  echo "check.sh: registering qemu-aarch64 with binfmt_misc until the tests are done" >&2
  printf '%s' ':qemu-aarch64:M::\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00:\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-aarch64:' |
    as_root tee "$binfmt/register" >/dev/null
  undo_binfmt="echo -1 | as_root tee $binfmt/qemu-aarch64 >/dev/null${undo_binfmt:+; $undo_binfmt}"
fi
run_variant arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DKORVANE_SANITIZE=OFF \
  -DKORVANE_GENERIC_POSIX=OFF -DKORVANE_WINDOWS_EXE= -DKORVANE_DOS_COM=
if [ -n "$undo_binfmt" ]; then
  eval "$undo_binfmt"
  undo_binfmt=""
fi

begin "release packages"
# The release script installs what it lacks only when asked, as here.
export KORVANE_INSTALL=yes
tools/release.sh "$out/dist"
tools/release_test.sh "$out/dist"

# The tarball's static program under the whole-program tests, those that
# preload a library into it skipping.
static_program="$PWD/$out/static-program"
rm -rf "$static_program"
mkdir -p "$static_program"
tar -C "$static_program" --strip-components=1 -xzf "$out"/dist/korvane-*-linux-x86_64.tar.gz
run_variant static-program -DKORVANE_SANITIZE=OFF -DKORVANE_GENERIC_POSIX=OFF \
  -DKORVANE_WINDOWS_EXE= -DKORVANE_DOS_COM= -DKORVANE_TEST_PROGRAM="$static_program/korvane"
