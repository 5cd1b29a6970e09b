#!/usr/bin/env bash
# Sets up, builds and runs every test: the release build with its end-to-end
# tests in a real X server, its memory check, its install and Debian package,
# the unit tests and the random-input soak under AddressSanitizer and
# UndefinedBehaviorSanitizer, the Windows programs, cross-built (the x64 one
# with its unit and end-to-end tests under Wine, the x86 one checked as a
# file, its test programs compiled and, when the emulated x86 machine's image
# is already kept, its unit tests run there), the page for the browser with
# its tests in headless chromium and its unit tests (under node, and in
# chromium those that draw text), and a second build of the release
# artefacts elsewhere, which must be the same bytes.
# A stage alone: tools/test.sh x86 runs every test of the 32-bit program in
# the emulated machine, making its image first if need be (tools/x86/run.sh).
#
# Work that needs the processor runs in the background, at a low priority,
# beside the foreground's, which mostly waits for an X server: the Windows
# and browser packages, the Windows build and Wine prefix while the release
# build and its tests run; the sanitizer build and tests at a lower priority
# still, so that they take what is left then; the x86 program, the page and
# the second build of the artefacts while the Windows end-to-end tests run. A background job's output goes to build-logs/NAME.log, shown
# when it ends; its failure fails the run.
#
# The soaks play MIRANDELLE_SOAK_SECONDS (20 unless set) with a new seed each
# run, which they print; the README's Soaks section has the long forms.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  x86) exec tools/x86/run.sh ;;
  "") ;;
  *) echo "usage: tools/test.sh [x86]" >&2; exit 2 ;;
esac
jobs="$(nproc)"
soak_seconds="${MIRANDELLE_SOAK_SECONDS:-20}"

# ---- phases, timed, with a summary at the end (of a failed run too)
phase_name="" phase_start=0 summary=""
phase() {
  end_phase
  phase_name="$1" phase_start=$SECONDS
  echo "==== $1"
}
end_phase() {
  if [ -n "$phase_name" ]; then
    summary+="$(printf '%5d s  %s' $((SECONDS - phase_start)) "$phase_name")"$'\n'
  fi
  phase_name=""
}

# ---- background jobs, each in a process group of its own (so that a failed
# run can end it whole) at a low priority: background NAME NICENESS COMMAND...
declare -A job_pid=() job_start=()
background() {
  local name="$1" niceness="$2"
  shift 2
  mkdir -p build-logs
  job_start[$name]=$SECONDS
  setsid nice -n "$niceness" "$@" >"build-logs/$name.log" 2>&1 </dev/null &
  job_pid[$name]=$!
  echo "==== $name: in the background (build-logs/$name.log)"
}
# Waits for a background job and shows its log, without a build's progress lines.
await() {
  local name="$1" pid="${job_pid[$1]}" status=0
  phase "waiting for $name"
  wait "$pid" || status=$?
  unset "job_pid[$name]"
  echo "==== $name (build-logs/$name.log):"
  grep -vE '^\[ *[0-9]+%\] (Building|Linking|Built target|Embedding)' "build-logs/$name.log" || true
  summary+="$(printf '%5d s  %s, in the background' $((SECONDS - job_start[$name])) "$name")"$'\n'
  if [ "$status" -ne 0 ]; then
    echo "==== $name FAILED (exit code $status)" >&2
    exit 1
  fi
}

finish() {
  local status=$?
  end_phase
  for pid in "${job_pid[@]}"; do
    kill -- "-$pid" 2>/dev/null || true
  done
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k 2>/dev/null || true
  fi
  printf '\n==== phases\n%s%5d s  in all%s\n' "$summary" "$SECONDS" "$([ "$status" -eq 0 ] || echo ", FAILED")"
}
trap finish EXIT

phase "setup (Linux)"
tools/setup.sh linux
# The Windows program's tests run in a Wine prefix of this run's own, made
# before them with the server and Wine's helpers started outside ctest's
# pipes; they all end with the run.
export WINEPREFIX="$PWD/build-win/wine"

# One job installs the other systems' packages: apt takes one at a time.
background windows 10 bash -c "
  set -euo pipefail
  tools/setup.sh windows wine web
  cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DMIRANDELLE_TESTS=ON >/dev/null
  cmake --build build-win -j$jobs
  (wineserver -k && wineserver -w) 2>/dev/null || true
  rm -rf build-win/wine build-win/wine.lock
  tools/wine-run.sh build-win/wine cmd /c exit </dev/null >/dev/null 2>&1"

# Under the sanitizers only the unit tests and the soak; the unit tests in
# one process: a process per test would cost most of this job in start-ups.
background sanitizers 15 env \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  bash -c "
  set -euo pipefail
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMIRANDELLE_SANITIZE=ON -DMIRANDELLE_TESTS=ON \
    -DMIRANDELLE_SOAK_SECONDS=$soak_seconds >/dev/null
  cmake --build build-asan -j$jobs --target mirandelle_tests mirandelle_soak
  build-asan/mirandelle_tests --gtest_brief=1
  cd build-asan
  # The soak shows its seed and what it did even when it passes.
  ctest --output-on-failure -V -L soak"

phase "release: build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMIRANDELLE_TESTS=ON \
  -DMIRANDELLE_SOAK_SECONDS="$soak_seconds" >/dev/null
cmake --build build -j"$jobs"
phase "release: unit and end-to-end tests"
(cd build && ctest --output-on-failure -j"$jobs" -LE "soak|memory")
phase "release: memory check"
(cd build && ctest --output-on-failure -V -L memory)
phase "release: install and package"
# Under the umask many desktops set (0002, group-writable): the package must
# still hold nothing writable by others.
(umask 0002 && tools/check_package.sh build)
phase "skeleton back end: its program builds without fontconfig, and starts"
# The back end the guide starts from (platform/drivers/README.md): unoptimised
# and without its tests, it costs little and keeps the guide honest.
PKG_CONFIG_PATH= PKG_CONFIG_LIBDIR=/nonexistent cmake -S . -B build-skeleton -DMIRANDELLE_DRIVER=skeleton \
  -DMIRANDELLE_TESTS=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 >/dev/null
cmake --build build-skeleton -j"$jobs" --target mirandelle
timeout 60 build-skeleton/mirandelle

await windows
# The x86 program: this machine cannot run 32-bit code (nor Wine's, which would
# break the x64 tests), so it is built with its test programs, every 32-bit
# mistake an error, and checked as a file; then, only where the emulated
# machine's image is already kept (tools/test.sh x86 makes it), its unit
# tests run there at the lowest priority, on one processor, for at most 5
# minutes: a failed test fails the run, time running out does not.
background x86 10 bash -c "
  set -euo pipefail
  cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DCMAKE_BUILD_TYPE=Release \
    -DMIRANDELLE_TESTS=ON >/dev/null
  cmake --build build-win32 -j$jobs --target mirandelle mirandelle_tests mirandelle_rules_tests \
    mirandelle_alloc_tests mirandelle_win32_tests
  /usr/bin/python3 tests/win32/check_program.py --arch x86 build-win32/mirandelle.exe
  nice -n 9 tools/x86/run.sh --kept-image-only"
# The page, and the release artefacts built again elsewhere, which must be the
# same bytes (the Linux program is compiled a second time).
background others 10 bash -c "
  set -euo pipefail
  MIRANDELLE_TESTS=ON tools/build-web.sh
  tools/check_reproducible.sh build build-win"

phase "Windows: unit tests under Wine"
tools/wine-run.sh "$WINEPREFIX" build-win/mirandelle_tests.exe --gtest_brief=1
tools/wine-run.sh "$WINEPREFIX" build-win/mirandelle_alloc_tests.exe --gtest_brief=1
tools/wine-run.sh "$WINEPREFIX" build-win/mirandelle_rules_tests.exe --gtest_brief=1
(cd build-win && ctest --output-on-failure -j"$jobs" -R '^program_file$')
phase "Windows: end-to-end tests under Wine"
(cd build-win && ctest --output-on-failure -j"$jobs" -L e2e)
phase "Windows: the random soak under Wine"
MIRANDELLE_BIN=build-win/mirandelle.exe /usr/bin/python3 tests/e2e/soak.py --seconds "$soak_seconds"

await sanitizers
await others
phase "browser: the unit tests under node and in headless chromium, the page in headless chromium"
(cd build-web && ctest --output-on-failure -R '^web_unit_')
MIRANDELLE_WEB=build-web/site /usr/bin/python3 tests/web/test_page.py
MIRANDELLE_WEB=build-web/site /usr/bin/python3 tests/web/test_start.py
MIRANDELLE_WEB=build-web/site /usr/bin/python3 tests/web/test_offline.py
MIRANDELLE_WEB=build-web/site /usr/bin/python3 tests/web/soak.py --seconds "$soak_seconds"
await x86
