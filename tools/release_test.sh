#!/usr/bin/env bash
# tools/release_test.sh FOLDER
# Tries the release packages in FOLDER as a player would: the Debian package
# installed with dpkg and run from the PATH in a stand-in game directory, then
# removed; its man page rendered; lintian; the tarball's program static and
# run; the zip's korvane.exe run under Wine. Needs root for the package.
set -euo pipefail
cd "$(dirname "$0")/.."
dist=$(cd "$1" && pwd)
version=$(sed -n 's/^project(korvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
work=$(mktemp -d)
installed=false
cleanup() {
  if $installed; then dpkg -r korvane >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
standin=build-release/linux-tools/korvane-standin
cmake -S . -B build-release/linux-tools -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF >/dev/null
cmake --build build-release/linux-tools --target korvane-standin -j "$(nproc)" >/dev/null

fail() {
  echo "release test failed: $*" >&2
  exit 1
}
# Runs PROGRAM... in a fresh stand-in with the RAF chosen; it must do all its
# work and record the RAF in the service file.
run_in_standin() {
  local game="$work/game-$1"
  shift
  "$standin" make "$game"
  local status=0
  (cd "$game" && printf '2\n' | "$@" >/dev/null) || status=$?
  [ "$status" = 0 ] || fail "$* ended with status $status"
  [ "$(od -An -tu1 -j6 -N1 "$game/service0.dat" | tr -d ' ')" = 1 ] ||
    fail "$* did not record the Royal Air Force"
}

echo "-- checksums"
(cd "$dist" && sha256sum --check --quiet SHA256SUMS)

echo "-- the tarball's program is static and runs"
tar -C "$work" -xzf "$dist/korvane-$version-linux-x86_64.tar.gz"
bin="$work/korvane-$version-linux-x86_64/korvane"
if readelf -l "$bin" | grep -q INTERP; then fail "the tarball's korvane is linked dynamically"; fi
for f in README.md korvane.6; do
  [ -f "$work/korvane-$version-linux-x86_64/$f" ] || fail "the tarball lacks $f"
done
run_in_standin tarball "$bin"

echo "-- lintian"
lintian --fail-on error,warning "$dist/korvane_${version}_amd64.deb"

echo "-- the man page renders"
man_text=$(MANWIDTH=80 man -l "$work/korvane-$version-linux-x86_64/korvane.6" 2>"$work/man.err")
[ ! -s "$work/man.err" ] || fail "man: $(cat "$work/man.err")"
for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" DIAGNOSTICS NOTES; do
  grep -q "^$section" <<<"$man_text" || fail "the man page has no $section"
done

if [ "$(id -u)" = 0 ]; then
  echo "-- the Debian package installs, runs from the PATH, and goes again"
  dpkg -i "$dist/korvane_${version}_amd64.deb" >/dev/null
  installed=true
  # Debian puts /usr/games on every user's PATH.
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
readme="$work/korvane-$version-windows-x64/README.txt"
grep -q $'\r$' "$readme" || fail "README.txt lacks CR LF"
# A page for players: it fits a console window and tells nobody how to build.
if tr -d '\r' <"$readme" | awk 'length > 78 { exit 1 }'; then :; else
  fail "README.txt has lines over 78 columns"
fi
if grep -n -i -E 'cmake|apt-get|sudo|tools/|\.sh\b|git |build-' "$readme"; then
  fail "README.txt holds build instructions"
fi
run_in_standin zip wine "$exe"
echo "release packages: all checks passed"
