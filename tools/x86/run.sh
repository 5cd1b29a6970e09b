#!/usr/bin/env bash
# Runs the 32-bit Windows program's tests where 32-bit code can run: in an
# emulated x86-64 machine (QEMU) whose Debian kernel runs it, under that
# machine's 32-bit Wine. Builds the x86 programs in build-win32 (the tests
# on), makes the machine's image once (tools/x86/build-image.sh, kept outside
# the tree), boots a throwaway copy of it, and there runs the unit, rules,
# allocation and back-end test programs, then the game through the end-to-end
# tests in the machine's X server; shows each test's own output and ends
# non-zero on any failure, or when it cannot run at all.
#   tools/x86/run.sh                    everything (what tools/test.sh x86 runs)
#   tools/x86/run.sh --kept-image-only  what the default tools/test.sh runs: the
#       x86 programs built, then, only when an image is already kept, the
#       unit, rules and allocation test programs alone, on one processor, the
#       machine ended after MIRANDELLE_X86_QUICK_SECONDS (default 300). A
#       failed test fails it; no emulator, no kept image, or no time left,
#       and it says so and ends with 0: those tests are then not counted.
# Environment: MIRANDELLE_X86_BUDGET, the seconds the tests may take in the
# machine (default 2400; an optional end-to-end test that would start too late
# is left out, and said to be); MIRANDELLE_X86_CPUS and _MEMORY, the machine's.
# On success build-win32/x86-passed.sha256 holds the tested program's sum
# (tools/release.sh packages only that program); the results, with the
# screenshot of any failed wait, stay in build-win32/x86-results/.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/x86/common.sh
kept_only=""
case "${1:-}" in
  --kept-image-only) kept_only=1 ;;
  "") ;;
  *) echo "usage: tools/x86/run.sh [--kept-image-only]" >&2; exit 2 ;;
esac
build=build-win32
started=$SECONDS
say() { echo "x86: $*"; }
# Not being able to run is never a pass: it ends non-zero, unless only a kept
# image was asked for.
cannot() {
  if [ -n "$kept_only" ]; then
    say "not run: $*"
    exit 0
  fi
  say "cannot run the 32-bit tests: $*" >&2
  exit 3
}

unit_tests="mirandelle_rules_tests mirandelle_tests mirandelle_alloc_tests"
display_tests="mirandelle_win32_tests"
# The end-to-end tests on the Windows program, the first five always: the
# start and first frame, a whole game, the end window and playing again,
# quitting, the link's menu. The Linux-only one is not among them, nor the
# scale test, which reads text with OCR (not in the machine).
required_e2e="test_window test_play test_endgame test_close test_link"
optional_e2e="test_keyboard test_pointer_capture test_popup_resources"
# A blind player's games through the screen reader's interface (MSAA, from
# another process), last and if time allows.
reader_tests="play_by_ear"

# The host needs the emulator and mmdebstrap, never wine32 nor the i386
# architecture (they would break the 64-bit Wine of the x64 tests).
if [ -z "$kept_only" ]; then
  tools/setup.sh windows x86
fi
rm -f "$build/x86-passed.sha256"
cmake -S . -B "$build" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release -DMIRANDELLE_TESTS=ON >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j"$(nproc)" --target mirandelle $unit_tests $display_tests $reader_tests |
  grep -vE '^\[ *[0-9]+%\] (Building|Linking|Built target|Embedding)' || true
for p in mirandelle $unit_tests $display_tests $reader_tests; do
  [ -f "$build/$p.exe" ] || { say "$build/$p.exe was not built (see above)" >&2; exit 1; }
done

command -v qemu-system-x86_64 >/dev/null && command -v qemu-img >/dev/null ||
  cannot "no emulator (apt-get install qemu-system-x86 qemu-utils)"
if [ -n "$kept_only" ]; then
  display_tests="" required_e2e="" optional_e2e="" reader_tests=""
  export MIRANDELLE_X86_CPUS=1
  image="$(x86_image_dir)"
  [ -f "$image/ready" ] || cannot "no kept image of the test machine in $(x86_cache) (tools/test.sh x86 makes one)"
else
  image_start=$SECONDS
  image="$(tools/x86/build-image.sh)" || cannot "no image of the test machine (see above)"
  say "image $image ready after $((SECONDS - image_start)) s"
fi

# The throwaway copy: a qcow2 file over the kept image, which is only read.
work="$build/x86-run"
results="$build/x86-results"
rm -rf "$work" "$results"
mkdir -p "$work/share/programs" "$work/share/tests"
free="$(x86_free_gb "$work")"
[ "$free" -ge 2 ] || cannot "only $free GB free for the machine's copy of its disk in $work; it needs 2 GB"
trap 'rm -rf "$work"' EXIT
qemu-img create -q -f qcow2 -F raw -b "$(realpath "$image/disk.raw")" "$work/disk.qcow2"

for p in mirandelle $unit_tests $display_tests $reader_tests; do
  cp "$build/$p.exe" "$work/share/programs/"
done
(cd "$work/share/programs" && sha256sum -- *.exe >SHA256SUMS)
cp -r tests/e2e "$work/share/tests/e2e"
mkdir "$work/share/tests/win32"
cp tests/win32/on_display.py "$work/share/tests/win32/"
cp tools/x86/guest-tests.sh "$work/share/job.sh"

budget="${MIRANDELLE_X86_BUDGET:-2400}"
# How many times slower than this machine's Wine the program runs there:
# every time limit of the end-to-end tests is multiplied by it.
slowness=6
[ "$(x86_accel)" = kvm ] && slowness=2
cat >"$work/share/job.env" <<ENV
UNIT_TESTS="$unit_tests"
DISPLAY_TESTS="$display_tests"
READER_TESTS="$reader_tests"
E2E_TESTS="$required_e2e $optional_e2e"
OPTIONAL=" $optional_e2e $reader_tests "
OPTIONAL_NEEDS=$((100 * slowness))
BUDGET=$budget
SLOWNESS=$slowness
ENV

# The machine's end is bounded: the budget, the last test's own bound and its start.
limit=$((budget + 300 * slowness + 600))
[ -n "$kept_only" ] && limit="${MIRANDELLE_X86_QUICK_SECONDS:-300}"
say "booting the test machine ($(x86_accel), at most $limit s); its progress:"
boot_start=$SECONDS
touch "$work/console.log"
# The emulator's processor time is the subshell's children's.
(
  status=0
  x86_boot "$image" "$work/disk.qcow2" qcow2 "$work/share" "$work/console.log" "$limit" || status=$?
  times >"$work/times"
  exit "$status"
) &
machine=$!
tail -n +1 -F --pid="$machine" "$work/console.log" 2>/dev/null | grep --line-buffered '^mirandelle-x86:' |
  sed -u 's/\r$//; s/^/  /' || true
boot_status=0
wait "$machine" || boot_status=$?
say "the machine ran $((SECONDS - boot_start)) s, on $(tail -n 1 "$work/times" 2>/dev/null | sed 's/ / user, /') system of this machine's processor time"

# Each test's own output, then a line per test and a summary.
mkdir -p "$results"
cp -r "$work/share/results/." "$results/" 2>/dev/null || true
passed=0 failed=0 skipped=0 table=""
n=0
for t in $unit_tests $display_tests $required_e2e $optional_e2e $reader_tests; do
  n=$((n + 1))
  f="$results/$(printf %02d "$n")-$t"
  if [ ! -f "$f.status" ] && [ -n "$kept_only" ] && [ "$boot_status" -eq 124 ]; then
    verdict="not run: the machine's $limit s were up"
  elif [ ! -f "$f.status" ]; then
    verdict="FAILED: no result (the machine stopped before it)"
  else
    status="$(cat "$f.status")"
    seconds="$(cat "$f.seconds" 2>/dev/null || echo "?")"
    case "$status" in
      0) verdict="passed ($seconds s)" ;;
      skipped)
        # Only the optional ones may be left out for time.
        optional=" $optional_e2e $reader_tests "
        if [ "$optional" != "${optional/ $t /}" ]; then
          verdict="not run: $(cat "$f.log")"
        else
          verdict="FAILED: not run, $(cat "$f.log")"
        fi
        ;;
      124 | 137)
        if [ -n "$kept_only" ]; then
          verdict="not run: not ended within the quick run's time ($seconds s)"
        else
          verdict="FAILED: still running at its time limit ($seconds s)"
        fi
        ;;
      *) verdict="FAILED with code $status ($seconds s)" ;;
    esac
    echo "==== x86 $t: $verdict"
    tr -d '\r' <"$f.log"
  fi
  case "$verdict" in
    passed*) passed=$((passed + 1)) ;;
    not\ run*) skipped=$((skipped + 1)) ;;
    *) failed=$((failed + 1)) ;;
  esac
  table+="$(printf '  %-26s %s' "$t" "$verdict")"$'\n'
done
if [ -f "$results/00-copies.status" ]; then
  cat "$results/00-copies.log"
  failed=$((failed + 1))
fi
if [ "$failed" -ne 0 ] || [ "$boot_status" -ne 0 ]; then
  echo "==== the machine's console (last lines; whole in $results/console.log):"
  cp "$work/console.log" "$results/console.log"
  tail -n 40 "$results/console.log" | tr -d '\r'
  [ "$boot_status" -eq 124 ] && say "the machine was stopped at its time limit ($limit s)"
fi
echo "==== the 32-bit program in the test machine (results in $results):"
printf '%s' "$table"
say "$passed passed, $failed failed, $skipped not run, in $((SECONDS - started)) s"
if [ -n "$kept_only" ]; then
  # Only a failed test fails the quick run: its time is not promised.
  [ "$failed" -eq 0 ] || exit 1
  exit 0
fi
if [ "$failed" -ne 0 ] || [ "$boot_status" -ne 0 ] || [ "$passed" -eq 0 ]; then
  exit 1
fi
# The sum of the copy that was tested: the build folder may have changed since.
awk '$2 == "mirandelle.exe" { print $1 }' "$work/share/programs/SHA256SUMS" >"$build/x86-passed.sha256"
