#!/usr/bin/env python3
"""The link's menu opened and closed again and again while the X server is busy (as when
the desktop composes or another program draws): the program must live through it.

Each menu is a window of its own, made when it opens and destroyed when it closes. The
display library's own wait wakes itself by sending an event to its newest window over a
second connection; the server may see the menu's destruction first and answer with an X
error, which ends the program. A loop taking screenshots of the whole screen keeps the
server busy, so that the two requests meet within seconds when the program waits that way.
Only the Linux program waits that way: the Windows one is not tested here.
"""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from game import TIMEOUT, check, session  # noqa: E402
from harness import require_tools  # noqa: E402

LINK = (200 + 132 + 84, 8 + 89 + 10)  # the middle of the link in the main window
ROUNDS, PER_ROUND = 20, 10  # short xdotool runs: each must end within its time limit


def main():
    require_tools()
    with session("popup-churn") as s:
        win = s.find_window("^Mirandelle$", TIMEOUT)
        x, y, _, _ = s.geometry(win)
        s.move(x + LINK[0], y + LINK[1])
        busy = subprocess.Popen(["sh", "-c", "while :; do xwd -root -silent >/dev/null 2>&1; done"], env=s.env)
        try:
            start = time.monotonic()
            for r in range(ROUNDS):
                # One xdotool run per round: a right click opens the menu, Escape closes it.
                s.xdotool(*(["click", "3", "sleep", "0.01", "key", "Escape", "sleep", "0.01"] * PER_ROUND))
                check(s.running(), "the program died after %d menus in %.1f s: %s"
                      % ((r + 1) * PER_ROUND, time.monotonic() - start, s.stderr().strip()))
        finally:
            busy.kill()
            busy.wait()
    print("%d menus opened and closed, the program lives" % (ROUNDS * PER_ROUND))


if __name__ == "__main__":
    main()
