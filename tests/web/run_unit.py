#!/usr/bin/env python3
"""Runs a test program of the web build in headless chromium and hands back its output and exit status.

    tests/web/run_unit.py build-web/unit/mirandelle_tests.js [ARGUMENTS ...]

The program's folder is served on loopback with the test page beside it
(tests/web/unit/, copied there by the build); the page loads the game's face,
runs the program with the arguments, and keeps what it prints, which is shown
here as it comes.
"""

import os
import sys
import time
import urllib.parse

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Browser  # noqa: E402

TIMEOUT = float(os.environ.get("MIRANDELLE_UNIT_TIMEOUT", "240"))


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    program = os.path.abspath(sys.argv[1])
    query = urllib.parse.urlencode([("program", os.path.basename(program))] + [("arg", a) for a in sys.argv[2:]])
    with Browser(root=os.path.dirname(program)) as browser:
        page = browser.open(path="index.html?" + query)
        shown, status, end = 0, None, time.time() + TIMEOUT
        while status is None:
            if time.time() > end:
                print("run_unit: no exit after %d s" % TIMEOUT)
                return 1
            time.sleep(0.1)
            # Before the page has made it, UNIT reads as nothing.
            state = page.eval("window.UNIT ? [UNIT.lines.slice(%d), UNIT.status] : [[], null]" % shown)
            for line in state[0]:
                print(line, flush=True)
            shown += len(state[0])
            status = state[1]
    return status if 0 <= status < 256 else 1


if __name__ == "__main__":
    sys.exit(main())
