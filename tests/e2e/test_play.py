#!/usr/bin/env python3
"""Plays a whole game on the real program as a person would.

The program starts in its own Xvfb. The test checks the first screen (a full
deal face down under the logo), then learns each face from the screen by
turning cards and comparing a cell's pixels with what it has already seen,
and matches the pairs it knows. Each move is checked on the screen: the
second card shows while the button is held, a mismatch turns both cards face
down, a pair leaves navy behind. After the last pair the main window hides
and the end-of-game window shows.
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from game import TIMEOUT, Player, check, session  # noqa: E402
from harness import require_tools  # noqa: E402


def main():
    require_tools()
    with session("play") as s:
        window = s.find_window("^Mirandelle$", TIMEOUT)
        p = Player(s, window)
        p.first_screen()
        faces = p.play()
        check(len(faces) == 16, "%d different faces were seen, not 16" % len(faces))
        check(p.back not in faces, "a face looks like the back")
        s.wait_until(lambda: not s.is_visible(window), TIMEOUT, what="the main window to hide after the last pair")
        s.wait_until(lambda: s.windows(), TIMEOUT, what="the end-of-game window to show")
    print("a whole game played: 16 pairs found")


if __name__ == "__main__":
    main()
