#!/usr/bin/env python3
"""Presses held while the pointer leaves and enters the main window, for each button.

Each case presses on a face-down card, drags out of the window and back in,
works the buttons, and releases inside or outside. Whatever the order, each
release must end its press: the next press of every button used turns a card
up at once. (A window that lost its hold on the pointer while a button was
down let the X release go elsewhere; the display layer then kept the button
down and dropped the next press of it.) Some cases first show the link's hint
or its menu, windows of their own that come and go.
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from game import COLS, ROWS, TIMEOUT, Player, check, session  # noqa: E402
from harness import HarnessError, require_tools  # noqa: E402

LEFT, MIDDLE, RIGHT = 1, 2, 3

# Each case: the button pressed on the card, then the steps. "out" and "in"
# move the pointer above the window or back onto the card; "release" lets go
# of that button where the pointer is; "press N" and "release N" work another
# button meanwhile. A case may start with "hint" (rest on the link until its
# hint shows, then leave it) or "menu" (open the link's menu, close it with Escape).
CASES = [
    ("out, in, out, release outside", LEFT, ["out", "in", "out", "release"]),
    ("out, in, release on the card", LEFT, ["out", "in", "release"]),
    ("out, release outside, in", LEFT, ["out", "release", "in"]),
    ("out, in, out, in, out, release outside", LEFT, ["out", "in", "out", "in", "out", "release"]),
    ("right button: out, in, out, release outside", RIGHT, ["out", "in", "out", "release"]),
    ("middle button: out, in, out, release outside", MIDDLE, ["out", "in", "out", "release"]),
    ("right pressed inside too, both released outside", LEFT,
     ["press 3", "out", "in", "out", "release 3", "release"]),
    ("left pressed on coming back, released inside, right outside", RIGHT,
     ["out", "in", "press 1", "out", "in", "release 1", "out", "release"]),
    ("after a hint: out, in, out, release outside", LEFT, ["hint", "out", "in", "out", "release"]),
    ("after the menu: out, in, out, release outside", LEFT, ["menu", "out", "in", "out", "release"]),
]
LINK = (420, 110)  # a point of the link in the main window


def judged(p, img, a, b):
    """Both cards of a turn face down again, or both gone."""
    return ((p.look(img, a) == p.back and p.look(img, b) == p.back)
            or (p.removed(img, a) and p.removed(img, b)))


class Cards:
    """Hands out face-down cells, each used once."""

    def __init__(self):
        self.cells = [(c, r) for r in range(ROWS) for c in range(COLS)]

    def take(self):
        check(self.cells, "no card left for another case")
        return self.cells.pop(0)


def link_window(s, p, show):
    """Opens the hint or the menu of the link, waits for its window, and makes it go."""
    x, y = p.x + LINK[0], p.y + LINK[1]
    main_windows = set(s.windows())
    s.move(x - 5, y)
    s.move(x, y)
    if show == "menu":
        s.click(x + 1, y, button=3)
    s.wait_until(lambda: set(s.windows()) - main_windows, TIMEOUT, what="the link's %s" % show)
    if show == "menu":
        s.key("Escape")
    else:
        s.move(x, p.y + 300)
    s.wait_until(lambda: set(s.windows()) == main_windows, TIMEOUT, what="the link's %s to go" % show)


def run_case(s, p, cards, button, steps):
    if steps[0] in ("hint", "menu"):
        link_window(s, p, steps[0])
        steps = steps[1:]
    card = cards.take()
    cx, cy = p.center(card)
    s.press(cx, cy, button)
    s.wait_screen(lambda i: p.look(i, card) != p.back, p.area, TIMEOUT, "card %s to turn up" % (card,))
    used = [button]
    for step in steps:
        if step == "out":
            s.move(cx, p.y - 40)
        elif step == "in":
            s.move(cx, cy)
        elif step == "release":
            s.xdotool("mouseup", button)
        else:
            action, other = step.split()
            s.xdotool("mouse" + ("down" if action == "press" else "up"), other)
            if int(other) not in used:
                used.append(int(other))
    # The next press of each button reaches the board and shows its card while held.
    open_card = card
    for b in used:
        nxt = cards.take()
        s.press(*p.center(nxt), b)
        s.wait_screen(lambda i: p.look(i, nxt) != p.back, p.area, TIMEOUT,
                      "the next press of button %d to turn card %s up" % (b, nxt))
        s.xdotool("mouseup", b)
        if open_card:
            s.wait_screen(lambda i: judged(p, i, open_card, nxt), p.area, TIMEOUT,
                          "cards %s %s to be judged" % (open_card, nxt))
            open_card = None
        else:
            open_card = nxt
    if open_card:
        close_turn(s, p, cards, open_card)


def close_turn(s, p, cards, open_card):
    last = cards.take()
    s.click(*p.center(last))
    s.wait_screen(lambda i: judged(p, i, open_card, last), p.area, TIMEOUT,
                  "cards %s %s to be judged" % (open_card, last))


def settle(s, p):
    """After a failed case: each button pressed and released twice on the window's plain
    border (the first press may be dropped, its release then clears the stuck state)."""
    s.move(p.x + 649, p.y + 300)
    for b in (LEFT, MIDDLE, RIGHT):
        s.xdotool("mouseup", b, check=False)
        for _ in range(2):
            s.xdotool("mousedown", b)
            s.xdotool("mouseup", b)


def main():
    require_tools()
    failed = []
    with session("pointer-capture", exit_code=None) as s:
        win = s.find_window("^Mirandelle$", TIMEOUT)
        p = Player(s, win)
        p.first_screen()
        cards = Cards()
        for name, button, steps in CASES:
            try:
                run_case(s, p, cards, button, steps)
            except HarnessError as e:
                failed.append("%s: %s" % (name, e))
                settle(s, p)
                # A turn left open by the failure is closed by a fresh card.
                shot = s.screenshot(p.area)
                up = [c for c in [(c, r) for r in range(ROWS) for c in range(COLS)]
                      if p.look(shot, c) != p.back and not p.removed(shot, c)]
                if len(up) == 1:
                    close_turn(s, p, cards, up[0])
            check(s.running(), "the program ended: %s" % s.stderr())
    for f in failed:
        print("FAILED %s" % f, file=sys.stderr)
    print("%d passed, %d failed" % (len(CASES) - len(failed), len(failed)))
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main()
