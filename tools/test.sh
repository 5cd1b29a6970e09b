#!/usr/bin/env bash
# Sets up, builds and runs the tests, in stages:
#
#   tools/test.sh              every stage: what CI runs
#   tools/test.sh STAGE...     the stages named, each setting up and building
#                              what it needs
#
#   linux       the Linux program (Release build): its unit tests, end-to-end
#               tests in a real X server, memory check, install and Debian package
#   skeleton    the back end the guide starts from (platform/drivers/README.md):
#               its program builds without fontconfig, and starts
#   sanitizers  the unit tests and the random-input soak under AddressSanitizer
#               and UndefinedBehaviorSanitizer
#   windows     the Windows x64 program, cross-built: its unit and
#               end-to-end tests under Wine
#   web         the page: its unit tests under node and in headless chromium,
#               the page in headless chromium
#   release     the release artefacts (the Linux program and package, the x64
#               zip, the source) built a second time elsewhere, which must be
#               the same bytes
#   x86         the Windows x86 program with its test programs, every 32-bit
#               mistake an error, checked as a file; its tests in an emulated
#               x86 machine (tools/x86/run.sh). Named, every test, the
#               machine's image made first if need be; in a run of every
#               stage, only where an image is already kept, the unit tests,
#               at the lowest priority, on one processor, for at most 5
#               minutes: a failed test fails the run, time running out does not
#
# Every test runs through ctest, by its labels (unit, e2e, soak, memory).
# A stage is its name in STAGES and, of its own:
#   packages[NAME]  the groups of tools/setup.sh it needs;
#   NAME_job        what needs the processor and no screen (set-up, builds,
#                   tests that draw nowhere): a background job at the
#                   niceness nice[NAME], its log in build-logs/NAME.log;
#   NAME_tests      what wants the machine to itself (tests in a real X
#                   server, Wine or a browser): in the foreground once its job
#                   has ended, one stage after the other in STAGES' order;
#   after[NAME]     stages of the same run whose builds it uses: its job
#                   starts once theirs have ended.
# Adding a stage is adding those, and its line above and in the README.
#
# The soaks play MIRANDELLE_SOAK_SECONDS (20 unless set) with a new seed each
# run, which they print; the README's Soaks section has the long forms.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
soak_seconds="${MIRANDELLE_SOAK_SECONDS:-20}"

STAGES=(linux skeleton windows sanitizers web release x86)
declare -A packages=() nice=() after=()

# ---- the configurations that more than one stage builds in
configure_linux() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMIRANDELLE_TESTS=ON \
    -DMIRANDELLE_SOAK_SECONDS="$soak_seconds" >/dev/null
}
configure_windows() {
  cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DMIRANDELLE_TESTS=ON >/dev/null
}
# apt takes one client at a time: the stages' jobs take turns.
setup() {
  flock build-logs/setup.lock tools/setup.sh "$@"
}

# ---- linux: the build while nothing else needs the processor much, then the
# tests, which mostly wait for their X server.
packages[linux]="linux" nice[linux]=0
linux_job() {
  setup linux
  configure_linux
  cmake --build build -j"$jobs"
  # Only the test that listens to a screen reader needs it: off the build's way.
  setup reader
}
linux_tests() {
  phase "linux: unit and end-to-end tests"
  (cd build && ctest --output-on-failure -j"$jobs" -LE "soak|memory")
  phase "linux: memory check"
  (cd build && ctest --output-on-failure -V -L memory)
  phase "linux: install and package"
  # Under the umask many desktops set (0002, group-writable): the package must
  # still hold nothing writable by others.
  (umask 0002 && tools/check_package.sh build)
}

# ---- skeleton: unoptimised and without its tests, it costs little and keeps
# the guide honest.
packages[skeleton]="linux" nice[skeleton]=10
skeleton_job() {
  setup linux
  PKG_CONFIG_PATH= PKG_CONFIG_LIBDIR=/nonexistent cmake -S . -B build-skeleton -DMIRANDELLE_DRIVER=skeleton \
    -DMIRANDELLE_TESTS=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 >/dev/null
  cmake --build build-skeleton -j"$jobs" --target mirandelle
  timeout 60 build-skeleton/mirandelle
}

# ---- sanitizers: only the unit tests and the soak, all in the background, at
# the lowest priority, so that they take what the others leave.
packages[sanitizers]="linux" nice[sanitizers]=15
sanitizers_job() {
  setup linux
  # Line tables (-g1) are all that a sanitizer's report needs, and a tenth
  # cheaper to build than a debugger's information.
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DMIRANDELLE_SANITIZE=ON \
    -DMIRANDELLE_TESTS=ON -DMIRANDELLE_SOAK_SECONDS="$soak_seconds" >/dev/null
  cmake --build build-asan -j"$jobs" --target mirandelle_tests mirandelle_soak
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/support/lsan.supp"
  (cd build-asan && ctest --output-on-failure -R '^mirandelle_tests$')
  # The soak shows its seed and what it did even when it passes.
  (cd build-asan && ctest --output-on-failure -V -R '^soak_random$')
}

# ---- windows: the Windows programs, with the test programs' Wine prefix made
# afresh, the server and Wine's helpers started outside ctest's pipes (they
# all end with the run). The x86 program: this machine cannot run 32-bit code
# (nor Wine's, which would break the x64 tests), so it is built, every 32-bit
# mistake an error, and checked as a file; the x64 tests run the same source.
packages[windows]="windows wine" nice[windows]=10
windows_job() {
  setup windows wine
  configure_windows
  cmake --build build-win -j"$jobs"
  (wineserver -k && wineserver -w) 2>/dev/null || true
  rm -rf build-win/wine build-win/wine.lock
  tools/wine-run.sh build-win/wine cmd /c exit </dev/null >/dev/null 2>&1
}
windows_tests() {
  phase "windows: unit and end-to-end tests under Wine"
  (cd build-win && ctest --output-on-failure -j"$jobs")
}

# ---- web: the page and its unit test programs, then their tests.
packages[web]="web" nice[web]=10
web_job() {
  setup web
  MIRANDELLE_TESTS=ON tools/build-web.sh
}
web_tests() {
  phase "web: unit tests under node and in headless chromium, the page in headless chromium"
  (cd build-web && ctest --output-on-failure)
}

# ---- release: the programs of the linux and windows stages (built here when
# those do not run), packaged, and the same built again elsewhere.
packages[release]="linux windows" nice[release]=10 after[release]="linux windows"
release_job() {
  setup linux windows
  configure_linux
  cmake --build build -j"$jobs" --target mirandelle
  configure_windows
  cmake --build build-win -j"$jobs" --target mirandelle
  tools/check_reproducible.sh build build-win
}

# ---- x86: this machine runs no 32-bit code (nor Wine's: wine32 would break
# the x64 tests), so the x86 program's tests run in an emulated machine.
packages[x86]="windows x86" nice[x86]=10
x86_job() {
  setup windows x86
  cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DCMAKE_BUILD_TYPE=Release \
    -DMIRANDELLE_TESTS=ON >/dev/null
  cmake --build build-win32 -j"$jobs" --target mirandelle mirandelle_tests mirandelle_rules_tests \
    mirandelle_alloc_tests mirandelle_win32_tests
  /usr/bin/python3 tests/win32/check_program.py --arch x86 build-win32/mirandelle.exe
  if [ -n "${MIRANDELLE_EVERY_STAGE:-}" ]; then nice -n 9 tools/x86/run.sh --kept-image-only; fi
}
x86_tests() {
  if [ -z "${MIRANDELLE_EVERY_STAGE:-}" ]; then
    phase "x86: every test in the emulated x86 machine"
    tools/x86/run.sh
  fi
}

# ---- the run, read whole before it starts: the file may change meanwhile.
{
if [ "${1:-}" = --job ]; then
  # A stage's job, started below: its time goes to the summary.
  mkdir -p build-logs
  logs="$PWD/build-logs"
  trap 'times >"$logs/$2.times"; echo $SECONDS >"$logs/$2.seconds"' EXIT
  "$2_job"
  exit
fi

selected=()
for stage in "$@"; do
  if [[ " ${STAGES[*]} " != *" $stage "* ]]; then
    echo "test.sh: no stage '$stage'; the stages: ${STAGES[*]} (none: all of them)" >&2
    exit 2
  fi
done
for stage in "${STAGES[@]}"; do  # in STAGES' order, each once
  if [ $# -eq 0 ] || [[ " $* " == *" $stage "* ]]; then selected+=("$stage"); fi
done
# Every stage: the x86 stage's short form (its jobs see this).
if [ $# -eq 0 ]; then export MIRANDELLE_EVERY_STAGE=1; fi

mkdir -p build-logs
source tools/lib/jobs.sh
trap job_finish EXIT
if [[ " ${selected[*]} " == *" windows "* ]]; then
  export WINEPREFIX="$PWD/build-win/wine"
  finish_hooks+=('wineserver -k 2>/dev/null')
fi

# The first stage's packages before anything starts; the others' come in
# their jobs, which take turns with apt.
phase "setup (${selected[0]})"
setup ${packages[${selected[0]}]}
end_phase

declare -A finished=() started=()
start_jobs() {  # those not started whose stages to wait for have ended their jobs
  local stage other ready
  for stage in "${selected[@]}"; do
    [ -z "${started[$stage]:-}" ] || continue
    ready=1
    for other in ${after[$stage]:-}; do
      if [[ " ${selected[*]} " == *" $other "* ]] && [ -z "${finished[$other]:-}" ]; then ready=""; fi
    done
    if [ -n "$ready" ]; then
      started[$stage]=1
      background "$stage" "${nice[$stage]}" tools/test.sh --job "$stage"
    fi
  done
}
start_jobs
for stage in "${selected[@]}"; do
  await "$stage"
  finished[$stage]=1
  start_jobs
  # In a subshell, whose processor time is its own: the jobs that end
  # meanwhile are counted on their own lines.
  if declare -F "${stage}_tests" >/dev/null; then (trap end_phase EXIT; "${stage}_tests"); fi
done
exit
}
