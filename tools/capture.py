#!/usr/bin/env python3
"""Takes the screenshot that the README shows and that the AppStream metadata
points to: the real program in its own Xvfb, a game under way with a few pairs
found, one card turned up and a second held.

    MIRANDELLE_BIN=build/mirandelle python3 tools/capture.py packaging/capture.png

It plays as the end-to-end tests do (tests/e2e/game.py), so it needs
what they need. The deal is random: every run gives another picture.
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from game import COLS, ROWS, TIMEOUT, Player  # noqa: E402
from harness import Session, require_tools  # noqa: E402

PAIRS_FOUND = 5


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: capture.py OUT.png")
    require_tools()
    with Session() as s:
        window = s.find_window("^Mirandelle$", TIMEOUT)
        p = Player(s, window)
        p.first_screen()
        unseen = [(c, r) for r in range(ROWS) for c in range(COLS)]
        known = {}
        pairs = 0
        # Turn the cards in order, taking each pair as soon as both halves are known.
        while pairs < PAIRS_FOUND:
            a = unseen.pop(0)
            fa = p.turn_up(a)
            b = next((c for c, f in known.items() if f == fa), None) or unseen.pop(0)
            fb = p.turn_up(b, hold=True)
            p.judge(a, b, pair=fa == fb)
            if fa == fb:
                known.pop(b, None)
                pairs += 1
            else:
                known[a], known[b] = fa, fb
        # A move in progress: the first card up, the second shown while held.
        first, second = unseen[0], unseen[1]
        p.turn_up(first)
        p.turn_up(second, hold=True)
        s.run("import", "-window", str(window), "-strip", sys.argv[1])
        s.release()
    print("wrote", sys.argv[1])


if __name__ == "__main__":
    main()
