#!/usr/bin/env bash
# Sets up, builds and runs every test: the release build with its end-to-end
# tests in a real X server, its memory check, its install and Debian package,
# the unit tests and the random-input soak under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the Windows programs, cross-built: the x64
# one with its unit and end-to-end tests under Wine, the x86 one checked as a file.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh linux windows wine
jobs="$(nproc)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMIRANDELLE_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" -LE "soak|memory")
# The soaks show their seed and what they did even when they pass.
(cd build && ctest --output-on-failure -V -L memory)
tools/check_package.sh build
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMIRANDELLE_SANITIZE=ON -DMIRANDELLE_TESTS=ON >/dev/null
cmake --build build-asan -j"$jobs" --target mirandelle_tests mirandelle_soak
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The unit tests in one process: under the sanitizers, a process per
# test would cost most of this step in start-ups.
build-asan/mirandelle_tests --gtest_brief=1
(cd build-asan && ctest --output-on-failure -V -L soak)

# The Windows program and its tests, in a Wine prefix of this run's own, made
# before the tests with the server and Wine's helpers started outside ctest's
# pipes; they all end with the run.
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DMIRANDELLE_TESTS=ON >/dev/null
cmake --build build-win -j"$jobs"
export WINEPREFIX="$PWD/build-win/wine"
(wineserver -k && wineserver -w) 2>/dev/null || true
rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
trap 'wineserver -k 2>/dev/null || true' EXIT
tools/wine-run.sh "$WINEPREFIX" cmd /c exit </dev/null >/dev/null 2>&1
tools/wine-run.sh "$WINEPREFIX" build-win/mirandelle_tests.exe --gtest_brief=1
(cd build-win && ctest --output-on-failure -j"$jobs" -R '^program_file$')
# The x86 program: this machine cannot run 32-bit code (nor Wine's, which would
# break the x64 tests), so it is built, every 32-bit mistake an error, and
# checked as a file; the x64 tests run the same source.
cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DCMAKE_BUILD_TYPE=Release \
  -DMIRANDELLE_TESTS=OFF >/dev/null
cmake --build build-win32 -j"$jobs" --target mirandelle
python3 tests/win32/check_program.py --arch x86 build-win32/mirandelle.exe
(cd build-win && ctest --output-on-failure -j"$jobs" -L e2e)
