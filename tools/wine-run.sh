#!/bin/sh
# Runs a Windows program under Wine in the given prefix (made on first use):
#   tools/wine-run.sh PREFIX PROGRAM.exe [ARGUMENT...]
# The Windows build's tests go through here. The first call starts a
# persistent Wine server and Wine's helper processes with no file of the
# caller's open: those helpers outlive the program, and ctest waits for
# every process that holds its output pipe. `WINEPREFIX=PREFIX wineserver -k`
# ends them all.
set -eu
export WINEPREFIX="$(realpath -m "$1")"
shift
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
(
  flock 9
  if wineserver -p </dev/null >/dev/null 2>&1 9>&-; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
