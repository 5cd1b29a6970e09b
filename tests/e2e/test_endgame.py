#!/usr/bin/env python3
"""The round trip through the end-of-game window on the real program.

Finishes a game, checks the end-of-game window (its place, colours, "BRAVO !",
the two buttons) and measures the blinking of "Rejouer une partie" from
screenshots; plays again with the keyboard (Enter on the freshly shown window),
finishes a second game, then quits with the mouse: the program ends with 0.
"""

import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import HarnessError, Session, require_tools  # noqa: E402
from test_play import COLS, ROWS, TIMEOUT, Player, check  # noqa: E402

NAVY = (0, 0, 128)
BLACK = (0, 0, 0)
RED = (255, 0, 0)
END_CLIENT = (239, 276)
FRAME = 3  # the dialog frame the platform draws around a captionless window


def reddish(rgb):
    r, g, b = rgb
    return r > 150 and g < 90 and b < 90


def end_window(s, main):
    s.wait_until(lambda: not s.is_visible(main), TIMEOUT, what="the main window to hide after the last pair")
    wins = s.wait_until(lambda: [w for w in s.windows() if w != main], TIMEOUT, what="the end-of-game window")
    x, y, w, h = s.geometry(wins[0])
    check((w, h) == (END_CLIENT[0] + 2 * FRAME, END_CLIENT[1] + 2 * FRAME), "the end window is %dx%d" % (w, h))
    return wins[0], x + FRAME, y + FRAME


def red_pixels(img, x, y, w, h):
    return sum(1 for j in range(y, y + h) for i in range(x, x + w) if reddish(img.pixel(i, j)))


def caption_shown(img, x, y):
    # Red glyph pixels in the middle of the play-again button.
    return red_pixels(img, x + 57, y + 200, 125, 18) > 5


def main():
    require_tools()
    with Session() as s:
        try:
            main_win = s.find_window("^Mirandelle$", TIMEOUT)
            p = Player(s, main_win)
            p.first_screen()
            p.play()
            win, x, y = end_window(s, main_win)
            img = s.screenshot()
            check(img.pixel(x + 3, y + 3) == NAVY, "the end window is not navy")
            check(img.count(x + 50, y + 136, 138, 37, (255, 255, 0)) > 50, "no yellow BRAVO !")
            check(img.pixel(x + 47 + 72, y + 192 + 2) == BLACK, "the play-again button's body is not black")
            check(img.pixel(x + 47, y + 192) == NAVY, "the button's rounded corner does not show the window")
            check(red_pixels(img, x + 57, y + 240, 125, 18) > 5, "no red caption on the quit button")

            # The play-again caption blinks: each phase lasts about 500 ms.
            changes, last, start = [], None, time.monotonic()
            while time.monotonic() - start < 3.2:
                shown = caption_shown(s.screenshot((x, y, END_CLIENT[0], END_CLIENT[1])), x, y)
                now = time.monotonic()
                if last is not None and shown != last:
                    changes.append(now)
                last = shown
            check(len(changes) >= 4, "the caption changed %d times in 3 s" % len(changes))
            phases = [b - a for a, b in zip(changes, changes[1:])]
            check(all(0.3 < d < 0.75 for d in phases[1:]), "blink phases of %s s" % [round(d, 2) for d in phases])
            print("blink phases (s):", [round(d, 2) for d in phases])

            # Enter on the freshly shown window plays again: the main window comes
            # back with a new deal face down and the end window goes.
            s.move(x + 120, y + 60)
            s.key("Return")
            s.wait_until(lambda: s.is_visible(main_win), TIMEOUT, what="the main window to come back")
            s.wait_until(lambda: not s.is_visible(win), TIMEOUT, what="the end window to hide")
            p.first_screen()
            p.play()
            win, x, y = end_window(s, main_win)
            # The quit button ends the program with the hidden main window.
            s.click(x + 47 + 72, y + 232 + 16)
            s.wait_until(lambda: not s.running(), TIMEOUT, what="the program to end")
            code = s.stop()
            check(code == 0, "the program ended with code %s" % code)
        except Exception:
            shot = s.save_failure_shot("endgame") if s.running() else None
            if shot:
                print("screenshot of the failure: %s" % shot, file=sys.stderr)
            raise
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
