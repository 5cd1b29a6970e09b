#!/usr/bin/env bash
# Sets up and cross-builds the Windows programs, each one file for Windows 7
# SP1 to 11 that needs no DLL beside it: build-win/mirandelle.exe (x64) and
# build-win32/mirandelle.exe (x86).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh windows
for target in "build-win x86_64" "build-win32 i686"; do
  set -- $target
  cmake -S . -B "$1" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-w64-$2.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DMIRANDELLE_TESTS=OFF >/dev/null
  cmake --build "$1" -j"$(nproc)" --target mirandelle
done
echo "build-win/mirandelle.exe (x64)"
echo "build-win32/mirandelle.exe (x86)"
