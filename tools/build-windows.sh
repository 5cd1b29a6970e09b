#!/usr/bin/env bash
# Sets up and cross-builds the Windows program: build-win/mirandelle.exe, one
# file for Windows 10 and 11 (x64) that needs no DLL beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh windows
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DMIRANDELLE_TESTS=OFF >/dev/null
cmake --build build-win -j"$(nproc)" --target mirandelle
echo "build-win/mirandelle.exe"
