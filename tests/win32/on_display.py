#!/usr/bin/env python3
"""Runs a Windows test program under Wine on an X display of its own, in the build's Wine
prefix, and passes on its output and exit code:

    python3 tests/win32/on_display.py build-win/mirandelle_win32_tests.exe [ARGUMENT...]

The Wine server is restarted for that display, so nothing else may use the prefix meanwhile
(ctest runs it alone).
"""

import os
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from harness import SLOWNESS, Session  # noqa: E402


def main():
    # Large enough for the main window at 3 x, so the screen's DPI alone chooses the scale.
    with Session(binary=os.path.abspath(sys.argv[1]), args=sys.argv[2:], size=(2048, 1400)) as s:
        limit = 240 * SLOWNESS
        try:
            code = s.proc.wait(limit)
        except subprocess.TimeoutExpired:
            code = "none: it was still running after %.0f s" % limit
        sys.stdout.write(s.output("stdout"))
        sys.stderr.write(s.output("stderr"))
    if code != 0:
        print("%s ended with code %s" % (sys.argv[1], code), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
