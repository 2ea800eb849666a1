#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the KORVANE authors
# SPDX-License-Identifier: MIT
# tools/release_test.sh FOLDER
# Tries the release packages in FOLDER as a player would: the Debian package
# installed with dpkg and run from the PATH in a stand-in game directory, then
# removed; its man page rendered; lintian; the Linux tarballs' programs
# static, hardened, and run here, in a chroot that holds nothing but the
# program and the game's files, and in a Debian 11 chroot (the arm64 one
# under qemu-aarch64, a static one in the chroots); the macOS program's two halves,
# the arm64 one signed, and the macOS calls linked (no Mac is here to run it);
# the zip's korvane.exe run under Wine, in a Wine prefix of its own; the DOS
# zip's KORVANE.COM run in DOSBox. Then it makes the packages again: from the
# source tarball without git, in a fresh Debian 12 chroot with the same zig
# (as root; otherwise here), which must give the same binary packages; in a
# new build folder, beside a file of someone else's, which must give the same
# bytes and leave that file; and the .deb with no network at all. Needs root
# for the package and the chroots.
set -euo pipefail
cd "$(dirname "$0")/.."
dist=$(cd "$1" && pwd)
version=$(sed -n 's/^project(korvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
work=$(mktemp -d)
installed=false
chrooted_proc=""
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
cleanup() {
  if $installed; then dpkg -r korvane >/dev/null || true; fi
  if [ -n "$chrooted_proc" ]; then umount "$chrooted_proc" || true; fi
  # The Wine server this script started, and the programs it keeps.
  if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
# The stand-in, and the Linux program as the tests build it, whose runs the
# packages' programs must match.
standin=build-release/linux-tools/korvane-standin
reference="$PWD/build-release/linux-tools/korvane"
cmake -S . -B build-release/linux-tools -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF >/dev/null
cmake --build build-release/linux-tools --target korvane-standin korvane -j "${KORVANE_JOBS:-$(nproc)}" >/dev/null

fail() {
  echo "release test failed: $*" >&2
  exit 1
}
# What a failed build's LOG says: its first error with the lines after it
# (CMake ends with a call stack that names nothing), then its end; and the
# room left where it ran, for a full disk says nothing of itself.
log_says() {  # LOG
  local first
  first=$(grep -n -m1 -E 'CMake Error|error:|No space left' "$1" | cut -d: -f1 || true)
  echo
  if [ -n "$first" ]; then
    tail -n "+$first" "$1" | head -20
    if [ "$(wc -l <"$1")" -gt $((first + 19)) ]; then
      echo "..."
      tail -5 "$1"
    fi
  else
    tail -5 "$1"
  fi
  df -h "$work" "$PWD" | tail -n +2 | sort -u
}
# Runs PROGRAM... in a fresh stand-in with the RAF chosen, and the Linux
# test build in another: it must do all its work, record the RAF in the
# service file, and leave the same files as the test build.
run_in_standin() {
  local game="$work/game-$1" expected="$work/expected-$1"
  shift
  "$standin" make "$game"
  cp -a "$game" "$expected"
  (cd "$expected" && printf '2\n' | "$reference" >/dev/null)
  local status=0
  (cd "$game" && printf '2\n' | "$@" >/dev/null) || status=$?
  [ "$status" = 0 ] || fail "$* ended with status $status"
  [ "$(od -An -tu1 -j6 -N1 "$game/service0.dat" | tr -d ' ')" = 1 ] ||
    fail "$* did not record the Royal Air Force"
  diff -r "$expected" "$game" >/dev/null || fail "$* left other files than the test build"
}

# A page for players: it fits a console window, tells nobody how to build,
# opens with what the program needs, and has CR LF line ends where it is for
# Windows or DOS.
players_page() {  # FILE WHAT [crlf]
  [ "${3:-}" != crlf ] || grep -q $'\r$' "$1" || fail "$2 lacks CR LF"
  if tr -d '\r' <"$1" | awk 'length > 78 { exit 1 }'; then :; else
    fail "$2 has lines over 78 columns"
  fi
  if grep -n -i -E 'cmake|apt-get|sudo|tools/|\.sh\b|git |build-' "$1"; then
    fail "$2 holds build instructions"
  fi
  # It opens, below its title, with what the program needs.
  [ "$(tr -d '\r' <"$1" | sed -n 4p)" = "WHAT IT NEEDS" ] || fail "$2 does not open with what it needs"
}

echo "-- checksums, of every package"
(cd "$dist" && sha256sum --check --quiet SHA256SUMS)
for f in "korvane-$version-linux-x86_64.tar.gz" "korvane-$version-linux-arm64.tar.gz" \
  "korvane-$version-macos.tar.gz" "korvane_${version}_amd64.deb" "korvane-$version-windows-x64.zip" \
  "korvane-$version-dos.zip" "korvane-$version.tar.gz"; do
  grep -q "  $f\$" "$dist/SHA256SUMS" || fail "the release lacks $f: release.sh says why it skipped it"
done

# Debian's hardening of a program: PIE, stack protector, fortified calls,
# read-only relocations bound at start. Control-flow protection is not asked
# for: Debian 12's own start-up files (Scrt1.o, crti.o) carry no IBT or
# SHSTK property, so no program linked on Debian 12 has it.
hardened() {  # PROGRAM WHAT
  hardening-check --nocfprotection "$1" >"$work/hardening.txt" 2>&1 || {
    cat "$work/hardening.txt" >&2
    fail "$2 is not hardened"
  }
}

# Debian 11, with an older C library than any program here was linked on.
bullseye=build-release/bullseye
if [ "$(id -u)" = 0 ] && [ ! -x "$bullseye/bin/sh" ]; then
  rm -rf "$bullseye"
  debootstrap --variant=minbase bullseye "$bullseye" http://deb.debian.org/debian \
    >"$work/debootstrap.log" 2>&1 || fail "debootstrap: $(log_says "$work/debootstrap.log")"
fi
# Runs the static PROGRAM (under EMULATOR, static too, where one is given)
# in a chroot that is a fresh stand-in with nothing but the program beside
# it, and in the Debian 11 chroot, and checks each as run_in_standin does.
run_in_chroots() {  # KIND PROGRAM [EMULATOR]
  local kind=$1 program=$2 emulator=${3:-} game expected="$work/expected-chroot-$1" run
  "$standin" make "$expected"
  (cd "$expected" && printf '2\n' | "$reference" >/dev/null)
  run=/korvane
  for root in "$work/chroot-$kind" "$bullseye"; do
    game=$root
    [ "$root" = "$bullseye" ] && game="$bullseye/game-$kind"
    rm -rf "$game"
    "$standin" make "$game"
    install -m 0755 "$program" "$root/korvane"
    if [ -n "$emulator" ]; then
      install -m 0755 "$emulator" "$root/emulator"
      run="/emulator /korvane"
    fi
    if [ "$root" = "$bullseye" ]; then
      printf '2\n' | chroot "$root" /bin/sh -c "cd /game-$kind && $run" >/dev/null ||
        fail "the $kind korvane failed in Debian 11"
    else
      # chroot starts it in the chroot's root: the game's folder here.
      # shellcheck disable=SC2086
      printf '2\n' | chroot "$root" $run >/dev/null || fail "the $kind korvane failed in an empty chroot"
    fi
    rm -f "$root/korvane" "$root/emulator"
    diff -r "$expected" "$game" >/dev/null || fail "the $kind korvane left other files in $root"
  done
}

for t in "linux-x86_64:" "linux-arm64:qemu-aarch64"; do
  IFS=: read -r kind emulator <<<"$t"
  echo "-- the $kind tarball's program is static, hardened, and runs${emulator:+ under qemu}, alone in a chroot and in Debian 11"
  tar -C "$work" -xzf "$dist/korvane-$version-$kind.tar.gz"
  folder="$work/korvane-$version-$kind"
  if readelf -l "$folder/korvane" | grep -q INTERP; then fail "the $kind korvane has an interpreter"; fi
  if readelf -d "$folder/korvane" | grep -q NEEDED; then fail "the $kind korvane needs a library"; fi
  # Position-independent, read-only relocations bound at start. A stripped
  # static program shows hardening-check no stack protector (it looks for
  # glibc's __stack_chk_fail), and musl fortifies nothing: the stack
  # protector's canary is looked for in the code instead, on x86-64.
  hardening-check --nostackprotector --nofortify --nocfprotection \
    "$folder/korvane" >"$work/hardening.txt" 2>&1 || {
    cat "$work/hardening.txt" >&2
    fail "the $kind korvane is not hardened"
  }
  if [ "$kind" = linux-x86_64 ]; then
    objdump -d "$folder/korvane" >"$work/code.txt"
    grep -q '%fs:0x28' "$work/code.txt" || fail "the $kind korvane has no stack protector"
    # musl has no renameat2: the program makes the system call itself.
    "$standin" make "$work/game-renames"
    (cd "$work/game-renames" && printf '2\n' |
      strace -f -e trace=renameat2 -o "$work/renames.txt" "$folder/korvane" >/dev/null)
    grep -q RENAME_NOREPLACE "$work/renames.txt" || fail "the $kind korvane renames without RENAME_NOREPLACE"
  fi
  for f in README.txt korvane.6 LICENSE NOTICES.txt; do
    [ -f "$folder/$f" ] || fail "the $kind tarball lacks $f"
  done
  grep -q "musl" "$folder/NOTICES.txt" || fail "the $kind tarball lacks musl's notice"
  players_page "$folder/README.txt" "the $kind tarball's README.txt"
  run_in_standin "$kind" $emulator "$folder/korvane"
  if [ "$(id -u)" = 0 ]; then
    run_in_chroots "$kind" "$folder/korvane" ${emulator:+"$(command -v "$emulator-static")"}
  else
    echo "-- skipped the chroots: they need root"
  fi
done

echo "-- the macOS tarball: both processors, the arm64 code signed, the macOS calls linked"
tar -C "$work" -xzf "$dist/korvane-$version-macos.tar.gz"
mac="$work/korvane-$version-macos"
for f in korvane README.txt korvane.6 LICENSE; do [ -f "$mac/$f" ] || fail "the macOS tarball lacks $f"; done
[ "$(llvm-lipo-14 -archs "$mac/korvane" | xargs)" = "x86_64 arm64" ] || fail "the macOS program is not x86_64 and arm64"
for cpu in x86_64 arm64; do
  llvm-lipo-14 -thin "$cpu" "$mac/korvane" -output "$work/mac-$cpu"
  calls=$(llvm-nm-14 -u "$work/mac-$cpu")
  # The exclusive rename, the full flush (fcntl F_FULLFSYNC) and the lock.
  for call in _renameatx_np _fcntl _flock; do
    grep -qx "$call" <<<"$calls" || fail "the macOS $cpu program does not call $call"
  done
  llvm-otool-14 -l "$work/mac-$cpu" | grep -q "minos 11.0" || fail "the macOS $cpu program is not for macOS 11"
done
llvm-otool-14 -l "$work/mac-arm64" | grep -q LC_CODE_SIGNATURE || fail "the arm64 program is not signed"

echo "-- the Debian package's program is hardened"
dpkg-deb -x "$dist/korvane_${version}_amd64.deb" "$work/deb"
hardened "$work/deb/usr/games/korvane" "the Debian package's korvane"

echo "-- lintian"
lintian --pedantic --fail-on error,warning,info,pedantic "$dist/korvane_${version}_amd64.deb"

echo "-- the man page renders"
man_text=$(MANWIDTH=80 man -l "$work/korvane-$version-linux-x86_64/korvane.6" 2>"$work/man.err")
[ ! -s "$work/man.err" ] || fail "man: $(cat "$work/man.err")"
if awk 'length > 80 { exit 1 }' <<<"$man_text"; then :; else fail "the man page is wider than 80 columns"; fi
for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" DIAGNOSTICS NOTES; do
  grep -q "^$section" <<<"$man_text" || fail "the man page has no $section"
done

if [ "$(id -u)" = 0 ]; then
  echo "-- the Debian package installs, runs from the PATH, and goes again"
  dpkg -i "$dist/korvane_${version}_amd64.deb" >/dev/null
  installed=true
  # Debian puts /usr/games on ordinary users' PATH, not on root's.
  PATH="$PATH:/usr/games"
  [ "$(command -v korvane)" = /usr/games/korvane ] || fail "korvane is not on the PATH"
  run_in_standin deb korvane
  MANWIDTH=80 man 6 korvane | grep -q "^NAME" || fail "man 6 korvane shows no page"
  dpkg -r korvane >/dev/null
  installed=false
  [ ! -e /usr/games/korvane ] || fail "dpkg -r left /usr/games/korvane"
else
  echo "-- skipped installing the Debian package: that needs root"
fi

echo "-- the zip's korvane.exe runs under Wine"
unzip -q "$dist/korvane-$version-windows-x64.zip" -d "$work"
exe="$work/korvane-$version-windows-x64/korvane.exe"
[ -f "$work/korvane-$version-windows-x64/LICENSE.txt" ] || fail "the zip lacks LICENSE.txt"
grep -q "winpthreads" "$work/korvane-$version-windows-x64/NOTICES.txt" ||
  fail "the zip lacks the runtime's notices"
if objdump -h "$exe" | grep -q '\.debug'; then fail "korvane.exe carries debug sections"; fi
resources=$(x86_64-w64-mingw32-windres -i "$exe" -O rc)
for want in '"ProductName", "KORVANE"' '"ProductVersion", "1.0"' 'asInvoker' 'supportedOS'; do
  grep -qF "$want" <<<"$resources" || fail "korvane.exe's resources lack $want"
done
players_page "$work/korvane-$version-windows-x64/README.txt" "the zip's README.txt" crlf
wineboot --init 2>/dev/null
run_in_standin zip wine "$exe"

echo "-- the DOS zip: short names, a players' page, and KORVANE.COM runs in DOSBox"
unzip -q "$dist/korvane-$version-dos.zip" -d "$work/dos"
[ "$(cd "$work/dos" && find . -type f | LC_ALL=C sort | xargs)" = \
  "./FILE_ID.DIZ ./KORVANE/KORVANE.COM ./KORVANE/LICENSE.TXT ./KORVANE/README.TXT" ] ||
  fail "the DOS zip holds other files than FILE_ID.DIZ, KORVANE.COM, README.TXT and LICENSE.TXT"
# At most ten lines of 45 ASCII characters, CR LF.
diz="$work/dos/FILE_ID.DIZ"
grep -q $'\r$' "$diz" || fail "FILE_ID.DIZ lacks CR LF"
[ "$(wc -l <"$diz")" -le 10 ] || fail "FILE_ID.DIZ has more than ten lines"
tr -d '\r' <"$diz" | awk 'length > 45 { exit 1 }' || fail "FILE_ID.DIZ has lines over 45 characters"
if LC_ALL=C grep -q -P '[^\x0d\x20-\x7e]' "$diz"; then fail "FILE_ID.DIZ is not ASCII"; fi
com="$work/dos/KORVANE/KORVANE.COM"
[ "$(stat -c %s "$com")" -le 24576 ] || fail "KORVANE.COM is larger than 24 KiB"
players_page "$work/dos/KORVANE/README.TXT" "the DOS README.TXT" crlf
game="$work/game-dos"
"$standin" make "$game"
cp "$com" "$game/KORVANE.COM"
printf '2\r\n' >"$work/KEYS.TXT"
printf '@ECHO OFF\r\nD:\r\nKORVANE < C:\\KEYS.TXT\r\nIF ERRORLEVEL 1 GOTO BAD\r\nECHO 0 >C:\\RC.TXT\r\n:BAD\r\n' \
  >"$work/RUN.BAT"
printf '[sdl]\noutput=surface\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n[autoexec]\nmount c "%s"\nmount d "%s"\nc:\ncall RUN.BAT\nexit\n' \
  "$work" "$game" >"$work/dosbox.conf"
HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox -conf "$work/dosbox.conf" \
  -noconsole >"$work/dosbox.log" 2>&1 || fail "DOSBox: $(tail -3 "$work/dosbox.log")"
[ -f "$work/RC.TXT" ] || fail "KORVANE.COM did not end with ERRORLEVEL 0 in DOSBox"
rm "$game/KORVANE.COM"
[ "$(od -An -tu1 -j6 -N1 "$game"/[sS][eE][rR][vV][iI][cC][eE]0.[dD][aA][tT] | tr -d ' ')" = 1 ] ||
  fail "KORVANE.COM did not record the Royal Air Force"

echo "-- the source tarball: the packages' modes, the commit's time, and a program that does its work"
tar -C "$work" -xzf "$dist/korvane-$version.tar.gz"
src="$work/korvane-$version"
for f in CMakeLists.txt tools/check.sh tools/try.sh LICENSE README.md doc/changelog doc/commit-time; do
  [ -f "$src/$f" ] || fail "the source tarball lacks $f"
done
modes=$(tar -tvzf "$dist/korvane-$version.tar.gz" | cut -c1-10 | sort -u | xargs)
[ "$modes" = "-rw-r--r-- -rwxr-xr-x drwxr-xr-x" ] || fail "the source tarball's modes are $modes"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  [ "$(cat "$src/doc/commit-time")" = "$(git log -1 --format=%ct)" ] ||
    fail "doc/commit-time is not the commit's time"
fi
cmake -S "$src" -B "$work/from-source" -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF >/dev/null
cmake --build "$work/from-source" -j "${KORVANE_JOBS:-$(nproc)}" --target korvane >/dev/null
run_in_standin source "$work/from-source/korvane"

# The same zig as before: it is the compiler, not something built.
zig_dir="${KORVANE_ZIG_DIR:-$PWD/build-release}"
binary_sums() {  # SHA256SUMS: its lines but the source tarball's
  grep -v " korvane-$version.tar.gz\$" "$1"
}

if [ "$(id -u)" = 0 ]; then
  # A fresh Debian 12 with only the packages' tools, and the same zig.
  echo "-- the binary packages again from the source tarball, without git, in a fresh Debian 12 chroot: the same bytes"
  bookworm=build-release/bookworm
  if [ ! -x "$bookworm/usr/bin/cmake" ]; then
    rm -rf "$bookworm"
    { debootstrap --variant=minbase bookworm "$bookworm" http://deb.debian.org/debian &&
      chroot "$bookworm" env DEBIAN_FRONTEND=noninteractive apt-get install -y \
        --no-install-recommends cmake make g++ g++-mingw-w64-x86-64 clang lld llvm libc6-dev-i386 \
        lib32stdc++-12-dev dpkg-dev zip binutils mingw-w64-common; } >"$work/bookworm.log" 2>&1 ||
      fail "the Debian 12 chroot: $(log_says "$work/bookworm.log")"
  fi
  rm -rf "$bookworm/work"
  # In a folder whose path holds a space, which no build step may split.
  mkdir -p "$bookworm/work/a b"
  tar -C "$bookworm/work/a b" -xzf "$dist/korvane-$version.tar.gz"
  zig=$(KORVANE_ZIG_DIR="$zig_dir" tools/zig.sh)
  cp -a "$(dirname "$(dirname "$zig")")" "$bookworm/work/"
  # zig finds its own files through /proc.
  mount -t proc proc "$bookworm/proc"
  chrooted_proc="$bookworm/proc"
  # With a new login's environment: nothing of this machine's leaks in.
  chroot "$bookworm" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    KORVANE_ZIG_DIR=/work ${KORVANE_JOBS:+KORVANE_JOBS=$KORVANE_JOBS} \
    /bin/sh -c "cd '/work/a b/korvane-$version' && tools/release.sh /work/dist" \
    >"$work/from-source.log" 2>&1 || fail "release.sh in the chroot: $(log_says "$work/from-source.log")"
  umount "$chrooted_proc"
  chrooted_proc=""
  from_source="$bookworm/work/dist"
else
  echo "-- the binary packages again from the source tarball, without git: the same bytes"
  (cd "$src" && KORVANE_RELEASE_BUILD="$work/build-from-source" KORVANE_ZIG_DIR="$zig_dir" \
    tools/release.sh "$work/from-source-dist" >/dev/null 2>"$work/from-source.log") ||
    fail "release.sh in the source tarball: $(log_says "$work/from-source.log")"
  from_source="$work/from-source-dist"
fi
[ "$(binary_sums "$dist/SHA256SUMS")" = "$(binary_sums "$from_source/SHA256SUMS")" ] ||
  fail "the source tarball's packages differ: $(diff <(binary_sums "$dist/SHA256SUMS") \
    <(binary_sums "$from_source/SHA256SUMS") | tr '\n' ' ')"

echo "-- the same bytes again, from a new build folder whose path holds a space; nothing else in the folder touched"
again="$work/again here"
mkdir "$again"
echo mine >"$again/notes.txt"
# A relative folder is taken from where the script is run.
release="$PWD/tools/release.sh"
(cd "$work" && KORVANE_RELEASE_BUILD="$work/build here" KORVANE_ZIG_DIR="$zig_dir" \
  "$release" "again here" >/dev/null)
[ "$(cat "$again/notes.txt" 2>/dev/null)" = mine ] || fail "release.sh touched a file it did not make"
cmp -s "$dist/SHA256SUMS" "$again/SHA256SUMS" ||
  fail "two builds differ: $(diff "$dist/SHA256SUMS" "$again/SHA256SUMS" | tr '\n' ' ')"

if [ "$(id -u)" = 0 ]; then
  echo "-- the .deb alone, with no network: the same bytes"
  unshare -n env KORVANE_PACKAGES=deb KORVANE_RELEASE_BUILD="$work/build" "$release" \
    "$work/offline" >/dev/null 2>"$work/offline.log" || fail "release.sh offline: $(log_says "$work/offline.log")"
  [ "$(cat "$work/offline/SHA256SUMS")" = "$(grep " korvane_${version}_amd64.deb\$" "$dist/SHA256SUMS")" ] ||
    fail "the .deb made offline differs, or more was made"

  echo "-- a package asked for that cannot be made (no network, no zig, no npm cache): status 1, naming it"
  mkdir "$work/no-zig" "$work/no-npm-cache"
  if unshare -n env KORVANE_PACKAGES="linux-x86_64 dos" KORVANE_RELEASE_BUILD="$work/build" \
    KORVANE_ZIG_DIR="$work/no-zig" npm_config_cache="$work/no-npm-cache" "$release" \
    "$work/asked" >/dev/null 2>"$work/asked.log"; then
    fail "release.sh ended with 0 without linux-x86_64"
  fi
  grep -q "not made, though KORVANE_PACKAGES names them: linux-x86_64" "$work/asked.log" ||
    fail "release.sh did not name linux-x86_64: $(tail -3 "$work/asked.log")"
  [ -f "$work/asked/korvane-$version-dos.zip" ] || fail "the DOS zip was not made beside it"

  echo "-- zig from npm's cache, with no network: no wait"
  started=$(date +%s)
  unshare -n env KORVANE_ZIG_DIR="$work/zig-offline" tools/zig.sh >/dev/null 2>"$work/zig-offline.log" ||
    fail "zig.sh offline with a warm cache: $(tail -3 "$work/zig-offline.log")"
  waited=$(($(date +%s) - started))
  echo "   zig from the cache in ${waited} s"
  [ "$waited" -lt 30 ] || fail "zig.sh waited ${waited} s on the network"
else
  echo "-- skipped the offline .deb: a network namespace of its own needs root"
fi
echo "release packages: all checks passed"
