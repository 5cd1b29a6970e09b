#!/usr/bin/env python3
"""Compares what two builds of the game show, pixel for pixel, each in an Xvfb of its own:

    python3 tests/e2e/compare_builds.py OTHER/mirandelle build/mirandelle
    python3 tests/e2e/compare_builds.py OTHER/mirandelle.exe build-win/mirandelle.exe

A Windows program runs under Wine, in the prefix beside it. For each build: the
main window's first frame, the link's hint, the link's menu, and after a whole
game the end window with its blinking caption shown. Cards' faces are never
compared (each run deals anew). Prints, for each picture, how many pixels
differ; exits with 1 when any picture differs.
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from game import TIMEOUT, Player  # noqa: E402
from harness import Session  # noqa: E402

LINK_AT = (332 + 60, 97 + 8)  # a point on the link's text, in client coordinates
HINT_BACK = (255, 255, 225)
MENU_FACE = (192, 192, 192)
RED = (255, 0, 0)
PLAY_AGAIN = (47 + 3, 192 + 3, 145, 33)  # the play-again button in the end window, frame included


def new_window(s, known, what):
    return s.wait_until(lambda: [w for w in s.windows() if w not in known], TIMEOUT, what=what)[0]


def drawn(s, win, colour, what):
    """A window's picture once most of it shows its colour."""
    x, y, w, h = s.geometry(win)
    return s.wait_window(win, lambda img: img.count(x, y, w, h, colour) > w * h // 2, TIMEOUT, what)


def pictures(binary):
    """{name: (width, height, RGB bytes)} of what the build shows."""
    shots = {}

    def keep(name, img):
        shots[name] = (img.width, img.height, img.data)

    with Session(binary=binary) as s:
        main = s.find_window("^Mirandelle$", TIMEOUT)
        p = Player(s, main)
        p.first_screen()
        keep("main window", s.screenshot(window=main))

        known = set(s.windows())
        x, y = p.at(*LINK_AT)
        s.move(x - 5, y)
        s.move(x, y)
        keep("hint", drawn(s, new_window(s, known, "the hint"), HINT_BACK, "the hint drawn"))
        s.click(x + 2, y, button=3)
        menu = new_window(s, known, "the menu")
        keep("menu", drawn(s, menu, MENU_FACE, "the menu drawn"))
        s.key("Escape")
        s.wait_until(lambda: not s.is_visible(menu), TIMEOUT, what="the menu to close")

        p.play()
        end = new_window(s, {main}, "the end window")
        ex, ey, _, _ = s.geometry(end)
        bx, by, bw, bh = PLAY_AGAIN
        keep("end window", s.wait_window(end, lambda img: img.count(ex + bx, ey + by, bw, bh, RED) > 20, TIMEOUT,
                                         "the play-again caption shown"))
    return shots


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    a, b = (pictures(os.path.abspath(path)) for path in sys.argv[1:])
    differ = False
    for name in a:
        (wa, ha, da), (wb, hb, db) = a[name], b[name]
        if (wa, ha) != (wb, hb):
            print("%-12s %dx%d against %dx%d" % (name, wa, ha, wb, hb))
            differ = True
            continue
        count = sum(da[i:i + 3] != db[i:i + 3] for i in range(0, len(da), 3))
        print("%-12s %dx%d, %d pixels differ" % (name, wa, ha, count))
        differ |= count > 0
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
