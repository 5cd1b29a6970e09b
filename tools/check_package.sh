#!/usr/bin/env bash
# Installs a built tree into a scratch DESTDIR and checks it, builds the Debian
# package and checks its contents, metadata and lintian's verdict, then (as
# root, when the game is not already installed) installs and purges it for real.
# Usage: tools/check_package.sh [BUILD_DIR], after the build (tools/test.sh runs it).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
deb="$build/mirandelle_${version}_amd64.deb"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() { echo "check_package: $*" >&2; exit 1; }

# Every file installed, relative to the prefix; the package holds the same under /usr.
expected() {
  cat <<'EOF'
games/mirandelle
share/applications/com.example.mirandelle.desktop
share/doc/mirandelle/changelog.gz
share/doc/mirandelle/copyright
share/icons/hicolor/128x128/apps/mirandelle.png
share/icons/hicolor/16x16/apps/mirandelle.png
share/icons/hicolor/22x22/apps/mirandelle.png
share/icons/hicolor/24x24/apps/mirandelle.png
share/icons/hicolor/256x256/apps/mirandelle.png
share/icons/hicolor/32x32/apps/mirandelle.png
share/icons/hicolor/48x48/apps/mirandelle.png
share/icons/hicolor/64x64/apps/mirandelle.png
share/man/man6/mirandelle.6.gz
share/metainfo/com.example.mirandelle.metainfo.xml
EOF
}

same_list() {  # label, then the actual list on stdin
  if ! diff -u <(expected) <(LC_ALL=C sort) >"$scratch/diff"; then
    cat "$scratch/diff" >&2
    fail "$1 differs from the expected files (- expected, + found)"
  fi
}

# ---- cmake --install into a DESTDIR, with the default prefix
prefix=/usr/local
DESTDIR="$scratch/dest" cmake --install "$build" >/dev/null
root="$scratch/dest$prefix"
(cd "$scratch/dest" && find . -type f -printf '/%P\n') | sed "s|^$prefix/||" | same_list "the installed tree"
[ -x "$root/games/mirandelle" ] || fail "the program is not executable"
desktop="$root/share/applications/com.example.mirandelle.desktop"
grep -qx "Exec=$prefix/games/mirandelle" "$desktop" || fail "the desktop entry does not start $prefix/games/mirandelle"
for size in 16 22 24 32 48 64 128 256; do
  file -b "$root/share/icons/hicolor/${size}x${size}/apps/mirandelle.png" | grep "^PNG image data, $size x $size," >/dev/null ||
    fail "the ${size}x${size} icon is not a $size-pixel PNG"
done
gzip -t "$root/share/man/man6/mirandelle.6.gz" "$root/share/doc/mirandelle/changelog.gz"
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$root/share/metainfo/com.example.mirandelle.metainfo.xml" >"$scratch/as" ||
  { cat "$scratch/as" >&2; fail "the AppStream metadata does not validate"; }

# ---- the Debian package
rm -f "$deb"
(cd "$build" && cpack -G DEB >"$scratch/cpack" 2>&1) || { cat "$scratch/cpack" >&2; fail "cpack cannot make the package"; }
[ -f "$deb" ] || fail "cpack made no $deb"
dpkg-deb -c "$deb" >"$scratch/contents"
awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' "$scratch/contents" | same_list "the package"
awk '$2 != "root/root" || $1 ~ /^.....w|^........w/ { bad = 1; print } END { exit bad }' "$scratch/contents" >&2 ||
  fail "the package holds files not owned by root or writable by others"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/com.example.mirandelle.desktop |
  grep -x "Exec=/usr/games/mirandelle" >/dev/null || fail "the package's desktop entry does not start /usr/games/mirandelle"
dpkg-deb -f "$deb" Depends | grep "fonts-liberation2" >/dev/null || fail "the package does not depend on fonts-liberation2"
dpkg-deb -f "$deb" Recommends | grep "libatk-bridge2.0-0" >/dev/null ||
  fail "the package does not recommend libatk-bridge2.0-0 (the screen readers' bridge)"
# Errors fail; warnings are shown (the README lists the ones kept).
status=0
lintian --fail-on error "$deb" >"$scratch/lintian" 2>&1 || status=$?
grep -v "running with root privileges" "$scratch/lintian" >&2 || true
[ "$status" -eq 0 ] || fail "lintian finds errors in $deb"

# ---- install and purge for real: only as root, and never over an installed copy
if [ "$(id -u)" -ne 0 ]; then
  echo "check_package: not root, so the package is not installed for real"
elif dpkg-query -W -f='${Status}' mirandelle 2>/dev/null | grep -q "ok installed"; then
  echo "check_package: mirandelle is already installed here, so the install round trip is skipped"
else
  apt=(apt-get -o DPkg::Lock::Timeout=300 -y -qq)
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install "$deb" >/dev/null 2>"$scratch/apt" ||
    { cat "$scratch/apt" >&2; fail "apt-get cannot install $deb"; }
  [ -x /usr/games/mirandelle ] || fail "the installed package has no /usr/games/mirandelle"
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" purge mirandelle >/dev/null
  ! dpkg-query -W mirandelle >/dev/null 2>&1 || fail "dpkg still knows mirandelle after the purge"
  while read -r path; do
    [ ! -e "/usr/$path" ] || fail "/usr/$path is left after the purge"
  done < <(expected)
fi
echo "check_package: the install, the package and its metadata are sound"
