#!/usr/bin/env bash
# tools/release.sh [FOLDER]
# Makes the release packages into FOLDER (./dist in the repository by default;
# a relative FOLDER is taken from where the script is run), in one go:
#   korvane-VERSION-linux-x86_64.tar.gz   korvane (glibc 2.34 or later), the players' README.txt,
#                                         korvane.6, LICENSE
#   korvane-VERSION-linux-arm64.tar.gz    the same for 64-bit ARM
#   korvane-VERSION-macos.tar.gz          one korvane for Intel and Apple silicon Macs
#                                         (macOS 11 and later), README.txt, korvane.6, LICENSE
#   korvane_VERSION_amd64.deb             /usr/games/korvane, its man page, the licence
#   korvane-VERSION-windows-x64.zip       korvane.exe, the players' README.txt, LICENSE and the
#                                         runtime's NOTICES.txt (CR LF)
#   korvane-VERSION-dos.zip               KORVANE\KORVANE.COM, README.TXT and LICENSE.TXT (CR LF)
#   korvane-VERSION.tar.gz                the source as committed
#   SHA256SUMS                            of the seven
# FOLDER is made when it is missing; in one that exists only these eight files
# are replaced, and nothing else in it is touched. Every time stamp is the last
# commit's (SOURCE_DATE_EPOCH), so two runs on one commit make the same bytes.
# KORVANE_RELEASE_BUILD names the build folder (build-release by default), and
# KORVANE_ZIG_DIR where zig is kept (the build folder by default).
set -euo pipefail
called_from=$PWD
cd "$(dirname "$0")/.."
top=$PWD
source tools/need.sh
need cmake g++ g++-mingw-w64-x86-64 g++-aarch64-linux-gnu dpkg-dev zip llvm binutils clang lld git \
  libc6-dev-i386 lib32stdc++-12-dev

version=$(sed -n 's/^project(korvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist=${1:-$top/dist}
case $dist in /*) ;; *) dist=$called_from/$dist ;; esac
build=${KORVANE_RELEASE_BUILD:-build-release}
case $build in /*) ;; *) build=$top/$build ;; esac
jobs=${KORVANE_JOBS:-$(nproc)}

tarball="korvane-$version-linux-x86_64"
arm="korvane-$version-linux-arm64"
mac="korvane-$version-macos"
debfile="korvane_${version}_amd64.deb"
zipdir="korvane-$version-windows-x64"
doszip="korvane-$version-dos"
source="korvane-$version"
artefacts=("$tarball.tar.gz" "$arm.tar.gz" "$mac.tar.gz" "$debfile" "$zipdir.zip" "$doszip.zip"
  "$source.tar.gz" SHA256SUMS)

# Every time stamp in the packages: the last commit's, or without git (a
# source tarball) the date of the last entry of doc/changelog; never the clock.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || true)
  if [ -z "$SOURCE_DATE_EPOCH" ]; then
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l doc/changelog -STimestamp 2>/dev/null || true)
    [ -n "$SOURCE_DATE_EPOCH" ] && echo "release.sh: no git here; time stamps from doc/changelog" >&2
  fi
  if [ -z "$SOURCE_DATE_EPOCH" ]; then
    echo "release.sh: neither git nor doc/changelog gives a date for the time stamps" >&2
    exit 1
  fi
fi
export SOURCE_DATE_EPOCH
# The same modes whatever the builder's umask: folders and programs 0755,
# other files 0644.
umask 022
normalize_modes() {  # FOLDER...
  find "$@" -type d -exec chmod 0755 {} +
  find "$@" -type f -perm /0111 -exec chmod 0755 {} +
  find "$@" -type f ! -perm /0111 -exec chmod 0644 {} +
}
# Debian's hardening for the Linux programs: stack protector, fortified
# calls, read-only relocations bound at start (-z relro -z now).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
hardened() {  # ARCH: the CMake options of a hardened build for that Debian architecture, a line each
  local flags
  flags="$(DEB_HOST_ARCH=$1 dpkg-buildflags --get CXXFLAGS) $(DEB_HOST_ARCH=$1 dpkg-buildflags --get CPPFLAGS)"
  echo "-DCMAKE_BUILD_TYPE=None"
  # dpkg-buildflags maps the source's path out of the program; the build
  # folder's goes too, for the build ID, which is a hash of all of it.
  echo "-DCMAKE_CXX_FLAGS=$flags -ffile-prefix-map=$build=build"
  echo "-DCMAKE_EXE_LINKER_FLAGS=$(DEB_HOST_ARCH=$1 dpkg-buildflags --get LDFLAGS)"
}
configure() {  # NAME CMAKE-OPTION...: configures and builds the program in $build/NAME
  local name=$1
  shift
  cmake -S . -B "$build/$name" -DKORVANE_TESTS=OFF -DKORVANE_WERROR=ON "$@" >/dev/null
  cmake --build "$build/$name" -j "$jobs" --target korvane
}

mapfile -t amd64_flags < <(hardened amd64)
mapfile -t arm64_flags < <(hardened arm64)

# The tarballs' programs link the system's C library and carry GCC's C++
# runtime: nothing of glibc (LGPL) is inside them, and they are PIE with
# every relocation bound at start, as Debian hardens its own.
configure linux -DKORVANE_STATIC_RUNTIME=ON "${amd64_flags[@]}"
# Linked as Debian's own packages are, against its C and C++ libraries.
configure debian "${amd64_flags[@]}"
configure arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DKORVANE_STATIC_RUNTIME=ON \
  "${arm64_flags[@]}"
configure windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
configure dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos.cmake -DCMAKE_BUILD_TYPE=MinSizeRel
zig=$(KORVANE_ZIG_DIR="${KORVANE_ZIG_DIR:-$build}" tools/zig.sh)
for cpu in x86_64 aarch64; do
  configure "macos-$cpu" -DCMAKE_TOOLCHAIN_FILE=cmake/zig-macos.cmake -DKORVANE_ZIG="$zig" \
    -DKORVANE_MACOS_ARCH="$cpu" -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXE_LINKER_FLAGS=-s
done

stage="$build/stage"
rm -rf "$stage"
mkdir -p "$stage" "$dist"
dist=$(cd "$dist" && pwd)
for a in "${artefacts[@]}"; do rm -f "$dist/$a"; done

# A program as Debian's dh_strip leaves it: no symbols, no compiler notes.
strip_elf() {  # STRIP FILE
  "$1" --remove-section=.comment --remove-section=.note "$2"
}
crlf() {  # FROM TO: a text file with Windows line ends
  sed 's/$/\r/' "$1" >"$2"
}
pack_tar() {  # NAME: $stage/NAME into $dist/NAME.tar.gz
  normalize_modes "$stage/$1"
  find "$stage/$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  tar -C "$stage" --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" --sort=name \
    -cf - "$1" | gzip -9n >"$dist/$1.tar.gz"
}

# The Linux tarballs.
for t in "$tarball:linux:strip" "$arm:arm64:aarch64-linux-gnu-strip"; do
  IFS=: read -r name from strip <<<"$t"
  mkdir "$stage/$name"
  install -m 0755 "$build/$from/korvane" "$stage/$name/korvane"
  strip_elf "$strip" "$stage/$name/korvane"
  install -m 0644 doc/README.txt doc/korvane.6 LICENSE "$stage/$name/"
  pack_tar "$name"
done

# The macOS tarball: one program with both processors' code, linked without
# symbols (-s: a stripped Mach-O would need signing again). zig signs the
# arm64 code ad hoc, as Apple silicon requires of every program.
mkdir "$stage/$mac"
llvm-lipo-14 -create "$build/macos-x86_64/korvane" "$build/macos-aarch64/korvane" \
  -output "$stage/$mac/korvane"
chmod 0755 "$stage/$mac/korvane"
install -m 0644 doc/README.txt doc/korvane.6 LICENSE "$stage/$mac/"
pack_tar "$mac"

# The Debian package: a game's program goes in /usr/games.
deb="$stage/deb"
mkdir -p "$deb/DEBIAN" "$deb/usr/games" "$deb/usr/share/man/man6" "$deb/usr/share/doc/korvane"
install -m 0755 "$build/debian/korvane" "$deb/usr/games/korvane"
strip_elf strip "$deb/usr/games/korvane"
gzip -9n <doc/korvane.6 >"$deb/usr/share/man/man6/korvane.6.gz"
install -m 0644 doc/copyright "$deb/usr/share/doc/korvane/copyright"
gzip -9n <doc/changelog >"$deb/usr/share/doc/korvane/changelog.gz"
chmod 0644 "$deb/usr/share/man/man6/korvane.6.gz" "$deb/usr/share/doc/korvane/changelog.gz"
size=$(du -k -s "$deb/usr" | cut -f1)
# The libraries the program needs, and their versions, as dpkg-shlibdeps
# works them out for any Debian package (it wants a debian/control to read).
mkdir -p "$stage/shlibs/debian"
printf 'Source: korvane\n\nPackage: korvane\nArchitecture: amd64\n' >"$stage/shlibs/debian/control"
depends=$(cd "$stage/shlibs" && dpkg-shlibdeps -O "$deb/usr/games/korvane" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "release.sh: dpkg-shlibdeps found no libraries" >&2; exit 1; }
cat >"$deb/DEBIAN/control" <<CONTROL
Package: korvane
Version: $version
Architecture: amd64
Maintainer: KORVANE maintainers <maintainers@users.noreply.c-seed-5fe614f2.example>
Installed-Size: $size
Depends: $depends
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
(cd "$deb" && find usr -type f | LC_ALL=C sort | xargs md5sum >DEBIAN/md5sums)
normalize_modes "$deb"
find "$deb" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
dpkg-deb --root-owner-group -Zxz --build "$deb" "$dist/$debfile" >/dev/null

# The Windows zip.
mkdir "$stage/$zipdir"
install -m 0644 "$build/windows/korvane.exe" "$stage/$zipdir/korvane.exe"
x86_64-w64-mingw32-strip "$stage/$zipdir/korvane.exe"
crlf doc/README.txt "$stage/$zipdir/README.txt"
crlf LICENSE "$stage/$zipdir/LICENSE"
# korvane.exe holds the mingw-w64 runtime and winpthreads, whose licences
# ask that their notices go with it: Debian's record of them.
{
  printf '%s\n\n' "korvane.exe is linked with the mingw-w64 runtime, winpthreads and GCC's runtime
libraries. Their copyright and licence notices follow, as Debian records them
(package mingw-w64-common); GCC's runtime libraries come under the GCC Runtime
Library Exception, which asks for no notice."
  cat /usr/share/doc/mingw-w64-common/copyright
} >"$stage/notices.txt"
crlf "$stage/notices.txt" "$stage/$zipdir/NOTICES.txt"
normalize_modes "$stage/$zipdir"
find "$stage/$zipdir" -exec touch -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$stage" && TZ=UTC zip -qX -r "$dist/$zipdir.zip" "$zipdir")

# The DOS zip: short names inside, for DOS's unzip programs, in a folder
# that keeps its README.TXT from the game's own.
mkdir -p "$stage/dos/KORVANE"
install -m 0644 "$build/dos/korvane.com" "$stage/dos/KORVANE/KORVANE.COM"
crlf doc/README-DOS.txt "$stage/dos/KORVANE/README.TXT"
crlf LICENSE "$stage/dos/KORVANE/LICENSE.TXT"
normalize_modes "$stage/dos"
find "$stage/dos" -exec touch -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$stage/dos" && TZ=UTC zip -qX -r "$dist/$doszip.zip" KORVANE)

# The source as committed, for building elsewhere; without git, the tree
# as it is here, less what builds make.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git archive --format=tar --prefix="$source/" HEAD | gzip -9n >"$dist/$source.tar.gz"
else
  echo "release.sh: no git here; the source tarball is made from the tree as it is" >&2
  mkdir "$stage/$source"
  tar -C "$top" --exclude='./build*' --exclude=./dist --exclude=./.git -cf - . |
    tar -C "$stage/$source" -xf -
  pack_tar "$source"
fi

(cd "$dist" && sha256sum "${artefacts[@]:0:7}" >SHA256SUMS)
echo "Release packages of KORVANE $version in $dist:"
(cd "$dist" && ls -l "${artefacts[@]}")
