#!/usr/bin/env bash
# Builds every release artefact of the commit checked out into dist/, the same
# bytes on any machine: the Debian package, the Windows programs for x64 and
# x86 (zips), the web page (when the tree has one), the source and SHA256SUMS.
# The x86 program is released only once it has passed its tests in an emulated
# x86 machine (tools/x86/run.sh), and only the very file that passed them.
# Usage: tools/release.sh, from a clean checkout (README, "Releases").
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -n "$(git status --porcelain)" ]; then
  echo "release: the tree has changes or untracked files; commit them first (a release is made from a commit)" >&2
  exit 1
fi

# What may differ between machines and people is fixed here: every date is
# the last commit's, and the time zone, language and umask are the same.
export SOURCE_DATE_EPOCH="$(git log -1 --format=%ct)"
export TZ=UTC LC_ALL=C.UTF-8
unset LANG LANGUAGE
umask 022
version="$(cat VERSION)"
jobs="$(nproc)"
dist="$PWD/dist"

fail() { echo "release: $*" >&2; exit 1; }

tools/setup.sh linux windows
command -v i686-w64-mingw32-g++-posix >/dev/null ||
  fail "no i686-w64-mingw32-g++-posix for the 32-bit Windows program (apt-get install g++-mingw-w64-i686-posix)"

rm -rf "$dist"
mkdir -p "$dist"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT

# Without the tests: cpack builds every target before it packages.
configure() {  # build folder, then CMake options
  local dir="$1"
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DMIRANDELLE_SANITIZE=OFF -DMIRANDELLE_TESTS=OFF "$@" >/dev/null
}

# ---- Linux: the Debian package
configure build
cmake --build build -j"$jobs" --target mirandelle
rm -f build/mirandelle_*.deb
(cd build && cpack -G DEB >/dev/null)
cp "build/mirandelle_${version}_amd64.deb" "$dist/"

# ---- Windows: the program, its French read-me and the licence, for each processor
licence() {  # the licence's text from the Debian copyright file, in Windows' line ends
  awk '/^License: / { body = 1; next } body && /^ / { sub(/^ /, ""); if ($0 == ".") $0 = ""; print; next } { body = 0 }' \
    packaging/copyright | sed 's/$/\r/'
}
windows_zip() {  # build folder, toolchain, zip name's processor, the read-me's Windows
  local dir="$1" toolchain="$2" arch="$3" windows="$4"
  configure "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain"
  cmake --build "$dir" -j"$jobs" --target mirandelle ||
    fail "the Windows program for $arch does not build in $dir (see above); no release is made"
  if [ "$arch" = x86 ]; then
    [ "$(sha256sum <"$dir/mirandelle.exe" | cut -d' ' -f1)" = "$(cat "$dir/x86-passed.sha256" 2>/dev/null)" ] ||
      fail "$dir/mirandelle.exe is not the program that passed its tests in the x86 machine; no release is made"
  fi
  mkdir -p "$stage/$arch"
  # UTF-8 with its mark, so that every Notepad shows the accents.
  { printf '\357\273\277'; sed "s/@VERSION@/$version/; s/@WINDOWS@/$windows/; s/\$/\r/" packaging/LISEZMOI.txt.in; } \
    >"$stage/$arch/LISEZMOI.txt"
  licence >"$stage/$arch/LICENCE.txt"
  tools/make_zip.py "$dist/mirandelle-$version-windows-$arch.zip" "mirandelle.exe=$dir/mirandelle.exe" \
    "LISEZMOI.txt=$stage/$arch/LISEZMOI.txt" "LICENCE.txt=$stage/$arch/LICENCE.txt"
}
windows_zip build-win cmake/mingw-w64-x86_64.cmake x64 "64 bits"
# No 32-bit program leaves untested: this machine cannot run one, the emulated one can.
tools/x86/run.sh ||
  fail "the x86 program did not pass its tests in the emulated x86 machine, or they could not run (see above); no release is made"
windows_zip build-win32 cmake/mingw-w64-i686.cmake x86 "32 ou 64 bits"

# ---- the web page: the static files tools/build-web.sh leaves in build-web/site/
if [ -e tools/build-web.sh ]; then
  tools/build-web.sh
  [ -f build-web/site/index.html ] || fail "tools/build-web.sh made no build-web/site/index.html"
  mapfile -t page < <(cd build-web/site && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  args=()
  for f in "${page[@]}"; do args+=("$f=build-web/site/$f"); done
  tools/make_zip.py "$dist/mirandelle-$version-web.zip" "${args[@]}"
fi

# ---- the source, as committed
git -c tar.umask=0022 archive --format=tar --prefix="mirandelle-$version/" HEAD | gzip -9 -n >"$dist/mirandelle-$version-src.tar.gz"

# Every artefact must show the version before it is summed.
/usr/bin/python3 tools/check_version.py --dist "$dist"
(cd "$dist" && LC_ALL=C sha256sum -- mirandelle* >SHA256SUMS)
cat "$dist/SHA256SUMS"
