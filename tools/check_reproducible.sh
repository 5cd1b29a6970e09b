#!/usr/bin/env bash
# Checks that the release artefacts come out the same bytes when someone else
# builds them elsewhere: the Linux program and its Debian package are built
# again from a copy of the tree in a longer folder, under another umask, time
# zone and language, and compared with those of BUILD_DIR (tools/test.sh's
# release build); the zips and the source archive are made again the same way.
# Any difference fails, with diffoscope's account of it when it is installed.
# Usage: tools/check_reproducible.sh [BUILD_DIR] [WINDOWS_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
windows="${2:-build-win}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export SOURCE_DATE_EPOCH="$(git log -1 --format=%ct)"
version="$(cat VERSION)"
a="$scratch/a"
b="$scratch/a-much-longer-folder-for-the-second-build/mirandelle"
mkdir -p "$a" "$b/src"

# The first side: what tools/test.sh built, packaged as tools/release.sh does.
(umask 022 && TZ=UTC LC_ALL=C.UTF-8 cpack -G DEB -B "$a" --config "$build/CPackConfig.cmake" >/dev/null)
cp "$build/mirandelle" "$a/"

# The second side: the same tree (with any change not yet committed) copied
# elsewhere, configured and built by someone else, without ccache.
git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$b/src"
(
  umask 0002
  export TZ=Asia/Kathmandu LANG=fr_FR.UTF-8 LC_ALL=
  cmake -S "$b/src" -B "$b/build" -DCMAKE_BUILD_TYPE=Release -DMIRANDELLE_TESTS=OFF \
    -DCMAKE_CXX_COMPILER_LAUNCHER= >/dev/null
  cmake --build "$b/build" -j"$(nproc)" --target mirandelle >/dev/null
  (umask 022 && cpack -G DEB -B "$b" --config "$b/build/CPackConfig.cmake" >/dev/null)
  cp "$b/build/mirandelle" "$b/"
)

# The zip writer and the source archive, under both sides' settings.
zip() {  # where, umask, time zone
  (umask "$2" && TZ="$3" tools/make_zip.py "$1/mirandelle-$version-windows-x64.zip" \
    "mirandelle.exe=$windows/mirandelle.exe" "copyright=packaging/copyright")
}
if [ -f "$windows/mirandelle.exe" ]; then
  zip "$a" 022 UTC
  zip "$b" 0002 Asia/Kathmandu
fi
git -c tar.umask=0022 archive --format=tar --prefix="mirandelle-$version/" HEAD | gzip -9 -n >"$a/src.tar.gz"
git clone -q . "$b/clone"
(cd "$b/clone" && umask 0002 && git -c tar.umask=0022 archive --format=tar --prefix="mirandelle-$version/" HEAD |
  gzip -9 -n >"$b/src.tar.gz")

status=0
for file in mirandelle "mirandelle_${version}_amd64.deb" "mirandelle-$version-windows-x64.zip" src.tar.gz; do
  [ -f "$a/$file" ] || continue
  if cmp -s "$a/$file" "$b/$file"; then
    echo "check_reproducible: $file is the same ($(sha256sum <"$a/$file" | cut -c1-16))"
  else
    status=1
    echo "check_reproducible: $file differs between the two builds" >&2
    if command -v diffoscope >/dev/null; then
      diffoscope --text - --max-report-size 20000 "$a/$file" "$b/$file" 2>&1 | head -80 >&2 || true
    fi
  fi
done
exit "$status"
