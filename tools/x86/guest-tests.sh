#!/bin/sh
# The x86 test machine's job (tools/x86/run.sh puts it in the share as job.sh):
# the 32-bit test programs, then the end-to-end tests on the 32-bit game, each
# under the machine's 32-bit Wine, its output, exit code and time written to
# results/ in the share for the host to show. job.env says which, and how
# many seconds the whole may take: an end-to-end test that would start too
# late to end in time is left out and said to be.
set -u
share=/mnt/share
. "$share/job.env"
results="$share/results"
mkdir -p "$results"
echo "mirandelle-x86: $(nproc) processors, $(grep MemTotal /proc/meminfo | tr -s ' ')"

# Programs run from the machine's own disk: 32-bit code run straight from the
# share was read as zeros here and there. The copies are checked.
run=/root/run
mkdir -p "$run"
cp -r "$share/programs/." "$run/"
cp -r "$share/tests" "$run/tests"
if ! (cd "$run" && sha256sum -c --quiet SHA256SUMS); then
  echo "the programs' copies on the machine's disk differ from the host's" >"$results/00-copies.log"
  echo 1 >"$results/00-copies.status"
  exit 1
fi

export WINEPREFIX=/root/.wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export MIRANDELLE_WINEPREFIX="$WINEPREFIX" MIRANDELLE_BIN="$run/mirandelle.exe"
export MIRANDELLE_E2E_SLOWNESS="$SLOWNESS" MIRANDELLE_SHOTS="$results"
uptime() { cut -d. -f1 /proc/uptime; }
n=0
# run_test NAME SECONDS COMMAND...: its output only to files (Wine's output
# piped into a reader that stops early once hung a boot). Each test has its
# own bound; one of the OPTIONAL is left out unless OPTIONAL_NEEDS seconds
# of the BUDGET are left, any test once the budget is spent.
run_test() {
  name="$1" limit="$2"
  shift 2
  n=$((n + 1))
  out="$results/$(printf %02d "$n")-$name"
  left=$((BUDGET - ($(uptime) - start)))
  if [ "$left" -le 0 ] || { [ "$OPTIONAL" != "${OPTIONAL#* $name }" ] && [ "$left" -lt "$OPTIONAL_NEEDS" ]; }; then
    echo "mirandelle-x86: $name left out: $left s left of $BUDGET"
    echo "left out: $left s left of the run's $BUDGET s" >"$out.log"
    echo skipped >"$out.status"
    return
  fi
  echo "mirandelle-x86: $name"
  t0="$(uptime)"
  timeout -k 10 "$limit" "$@" >"$out.log" 2>&1 </dev/null
  echo "$?" >"$out.status"
  echo "$(($(uptime) - t0))" >"$out.seconds"
  # Nothing of one test's Wine is left to the next.
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
}

# Wine's first start after boot, outside any test's time and the budget.
wine cmd /c exit >/dev/null 2>&1
wineserver -w
start="$(uptime)"

for t in $UNIT_TESTS; do
  run_test "$t" "$((300 * SLOWNESS))" wine "$run/$t.exe" --gtest_brief=1
done
for t in $DISPLAY_TESTS; do
  run_test "$t" "$((300 * SLOWNESS))" python3 "$run/tests/win32/on_display.py" "$run/$t.exe"
done
for t in $E2E_TESTS; do
  run_test "$t" "$((300 * SLOWNESS))" python3 "$run/tests/e2e/$t.py"
done
for t in ${READER_TESTS:-}; do
  run_test "$t" "$((300 * SLOWNESS))" python3 "$run/tests/win32/on_display.py" "$run/$t.exe" "Z:$run/mirandelle.exe"
done
echo "mirandelle-x86: done in $(($(uptime) - start)) s"
