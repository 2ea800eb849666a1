#!/usr/bin/env bash
# tools/release.sh [FOLDER]
# Makes the release packages into FOLDER (dist by default), in one go:
#   korvane-VERSION-linux-x86_64.tar.gz   a static korvane, README.md, korvane.6
#   korvane_VERSION_amd64.deb             /usr/games/korvane and its man page
#   korvane-VERSION-windows-x64.zip       korvane.exe and the players' README.txt (CR LF)
#   SHA256SUMS                            of the three
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/need.sh
need cmake g++ g++-mingw-w64-x86-64 dpkg-dev zip

version=$(sed -n 's/^project(korvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist=${1:-dist}
build=build-release
jobs=$(nproc)

cmake -S . -B "$build/linux" -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF -DKORVANE_STATIC=ON \
  -DKORVANE_WERROR=ON >/dev/null
cmake --build "$build/linux" -j "$jobs" --target korvane
# Debian's own C library, and the C++ runtime within: the package needs libc6 alone.
cmake -S . -B "$build/debian" -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF \
  -DKORVANE_STATIC_RUNTIME=ON -DKORVANE_WERROR=ON >/dev/null
cmake --build "$build/debian" -j "$jobs" --target korvane
cmake -S . -B "$build/windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF -DKORVANE_WERROR=ON >/dev/null
cmake --build "$build/windows" -j "$jobs" --target korvane

stage="$build/stage"
rm -rf "$stage" "$dist"
mkdir -p "$stage" "$dist"
dist=$(cd "$dist" && pwd)
# Files in the packages carry the time of the last commit, not of the build.
epoch=$(git log -1 --format=%ct 2>/dev/null || date +%s)

# The Linux tarball.
tarball="korvane-$version-linux-x86_64"
mkdir "$stage/$tarball"
install -m 0755 -s "$build/linux/korvane" "$stage/$tarball/korvane"
install -m 0644 README.md doc/korvane.6 "$stage/$tarball/"
tar -C "$stage" --owner=0 --group=0 --numeric-owner --mtime="@$epoch" --sort=name \
  -czf "$dist/$tarball.tar.gz" "$tarball"

# The Debian package: a game's program goes in /usr/games.
deb="$stage/deb"
mkdir -p "$deb/DEBIAN" "$deb/usr/games" "$deb/usr/share/man/man6" "$deb/usr/share/doc/korvane"
install -m 0755 -s "$build/debian/korvane" "$deb/usr/games/korvane"
gzip -9n <doc/korvane.6 >"$deb/usr/share/man/man6/korvane.6.gz"
install -m 0644 doc/copyright "$deb/usr/share/doc/korvane/copyright"
gzip -9n <doc/changelog >"$deb/usr/share/doc/korvane/changelog.gz"
chmod 0644 "$deb/usr/share/man/man6/korvane.6.gz" "$deb/usr/share/doc/korvane/changelog.gz"
size=$(du -k -s "$deb/usr" | cut -f1)
# The newest C library version the program asks for.
glibc=$(objdump -T "$deb/usr/games/korvane" | sed -n 's/.*GLIBC_\([0-9.]*\).*/\1/p' |
  sort -V | tail -1)
cat >"$deb/DEBIAN/control" <<CONTROL
Package: korvane
Version: $version
Architecture: amd64
Maintainer: KORVANE maintainers <maintainers@users.noreply.c-seed-5fe614f2.example>
Installed-Size: $size
Depends: libc6 (>= $glibc)
Section: games
Priority: optional
Description: prepares a WWII air-combat game's directory for one air service
 Run in the directory of a Second World War air-combat flight simulator,
 korvane asks on an 80x25 text screen which air service to fly for (the
 Luftwaffe, the Royal Air Force or the United States Army Air Force), then
 rewrites the ammunition of 21 aircraft load files, switches the gauge set
 and swaps that service's roster in, without losing a roster to a failure
 or a crash.
CONTROL
find "$deb" -exec touch -h -d "@$epoch" {} +
dpkg-deb --root-owner-group -Zxz --build "$deb" "$dist/korvane_${version}_amd64.deb" >/dev/null

# The Windows zip.
zipdir="korvane-$version-windows-x64"
mkdir "$stage/$zipdir"
install -m 0644 "$build/windows/korvane.exe" "$stage/$zipdir/korvane.exe"
sed 's/$/\r/' doc/README.txt >"$stage/$zipdir/README.txt"
find "$stage/$zipdir" -exec touch -d "@$epoch" {} +
(cd "$stage" && zip -qX -r "$dist/$zipdir.zip" "$zipdir")

(cd "$dist" && sha256sum "$tarball.tar.gz" "korvane_${version}_amd64.deb" "$zipdir.zip" >SHA256SUMS)
echo "Release packages of KORVANE $version in $dist:"
ls -l "$dist"
