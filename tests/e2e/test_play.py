#!/usr/bin/env python3
"""Plays a whole game on the real program as a person would.

The program starts in its own Xvfb. The test checks the first screen (a full
deal face down under the logo), then learns each face from the screen by
turning cards and comparing a cell's pixels with what it has already seen,
and matches the pairs it knows. Each move is checked on the screen: the
second card shows while the button is held, a mismatch turns both cards face
down, a pair leaves navy behind. After the last pair: when the program has an
end-of-game window, the main window hides and that window shows; until then
the board stays empty and the next press deals a new game.
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import HarnessError, Session, require_tools  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CLIENT = (652, 423)
BOARD = (6, 136)  # the board's place in the main window
CELL_W, CELL_H, COLS, ROWS = 80, 70, 8, 4
NAVY = (0, 0, 128)
TIMEOUT = 10.0


def check(condition, message):
    if not condition:
        raise HarnessError(message)


class Player:
    """Plays on the main window of a program drawn at a scale (device pixels per logical pixel)."""

    def __init__(self, session, window, scale=1):
        self.s = session
        self.k = scale
        self.x, self.y, w, h = session.geometry(window)
        client = (CLIENT[0] * scale, CLIENT[1] * scale)
        check((w, h) == client, "the main window is %dx%d, not %dx%d" % ((w, h) + client))
        self.window = window
        self.area = (self.x, self.y, w, h)
        self.back = None
        self.end_window = os.path.exists(os.path.join(SOURCE, "app", "fin.cpp"))
        # What ends the last pair instead of releasing the held button, when set.
        self.last_release = None

    def at(self, x, y):
        """The screen point of the window's logical point."""
        return self.x + x * self.k, self.y + y * self.k

    def cell_box(self, cell):
        col, row = cell
        return self.at(BOARD[0] + col * CELL_W, BOARD[1] + row * CELL_H) + (CELL_W * self.k, CELL_H * self.k)

    def center(self, cell):
        x, y, w, h = self.cell_box(cell)
        return x + w // 2, y + h // 2

    def look(self, img, cell):
        return img.region(*self.cell_box(cell))

    def removed(self, img, cell):
        return img.is_uniform(*self.cell_box(cell), NAVY)

    def first_screen(self):
        """Waits for the first frame and checks it: navy, the logo, 32 backs alike."""
        cells = [(c, r) for c in range(COLS) for r in range(ROWS)]

        # The picture may reach the screen in strips: its corners first.
        def complete(img):
            return (img.pixel(*self.at(2, 2)) == NAVY
                    and img.pixel(*self.at(CLIENT[0] - 1, CLIENT[1] - 1)) == NAVY
                    and len({self.look(img, c) for c in cells}) == 1)

        img = self.s.wait_window(self.window, complete, TIMEOUT, "a full deal face down")
        self.back = self.look(img, (0, 0))
        check(not self.removed(img, (0, 0)), "the cards' back is plain navy")
        logo = img.region(*self.at(10, 10), 181 * self.k, 117 * self.k)
        check(len({logo[i:i + 3] for i in range(0, len(logo), 3)}) > 16, "the logo panel shows no picture")
        check(img.pixel(*self.at(BOARD[0] + 8 * CELL_W + 2, 300)) == NAVY, "the window is not navy right of the board")

    def press(self, cell):
        """The press on a card (a player of another kind presses otherwise)."""
        self.s.press(*self.center(cell))

    def release(self):
        self.s.release()

    def turn_up(self, cell, hold=False):
        """Presses on a face-down card and returns its face once the screen shows it."""
        self.press(cell)
        img = self.s.wait_window(self.window, lambda i: self.look(i, cell) != self.back, TIMEOUT,
                                 "card %s to turn up" % (cell,))
        face = self.look(img, cell)
        check(not self.removed(img, cell), "card %s turned up blank" % (cell,))
        if not hold:
            self.release()
        return face

    def judge(self, a, b, pair, last=False):
        """Releases the held second card and waits for both cards to go (a pair) or turn face down.
        The last pair hands over to the end-of-game window at once, so it is not waited for."""
        if pair and last and self.last_release:
            self.last_release()
            return
        self.release()
        if pair and last:
            return
        if pair:
            self.s.wait_window(self.window, lambda i: self.removed(i, a) and self.removed(i, b), TIMEOUT,
                               "the pair %s %s to leave the board" % (a, b))
        else:
            self.s.wait_window(self.window, lambda i: self.look(i, a) == self.back and self.look(i, b) == self.back,
                               TIMEOUT, "cards %s %s to turn face down" % (a, b))

    def play(self):
        """Plays until every pair is found; returns the faces seen."""
        unseen = [(c, r) for r in range(ROWS) for c in range(COLS)]
        known = {}  # face-down cell -> its face
        faces = set()
        pairs = 0
        while pairs < 16:
            # A pair already known: take it.
            twin = None
            for a, fa in known.items():
                twin = next((b for b, fb in known.items() if b != a and fb == fa), None)
                if twin:
                    break
            if twin:
                self.turn_up(a)
                self.turn_up(twin, hold=True)
                self.judge(a, twin, pair=True, last=pairs == 15 and self.end_window)
                del known[a], known[twin]
                pairs += 1
                continue
            check(unseen, "every card has been seen but %d pairs are left" % (16 - pairs))
            a = unseen.pop(0)
            fa = self.turn_up(a)
            faces.add(fa)
            partner = next((b for b, fb in known.items() if fb == fa), None)
            if partner is None:
                check(unseen, "card %s has no partner on the board" % (a,))
                partner = unseen.pop(0)
                fb = self.turn_up(partner, hold=True)
                faces.add(fb)
            else:
                fb = self.turn_up(partner, hold=True)
                check(fb == fa, "card %s changed its face" % (partner,))
            self.judge(a, partner, pair=fb == fa, last=pairs == 15 and self.end_window)
            if fb == fa:
                known.pop(partner, None)
                pairs += 1
            else:
                known[a], known[partner] = fa, fb
        check(not known and not unseen, "cards are left after 16 pairs")
        return faces


def main():
    require_tools()
    has_end_window = os.path.exists(os.path.join(SOURCE, "app", "fin.cpp"))
    with Session() as s:
        try:
            window = s.find_window("^Mirandelle$", TIMEOUT)
            p = Player(s, window)
            p.first_screen()
            faces = p.play()
            check(len(faces) == 16, "%d different faces were seen, not 16" % len(faces))
            check(p.back not in faces, "a face looks like the back")
            if has_end_window:
                s.wait_until(lambda: not s.is_visible(window), TIMEOUT, what="the main window to hide after the last pair")
                s.wait_until(lambda: s.windows(), TIMEOUT, what="the end-of-game window to show")
            else:
                cells = [(c, r) for c in range(COLS) for r in range(ROWS)]
                s.wait_screen(lambda i: all(p.removed(i, c) for c in cells), p.area, TIMEOUT, "an empty board")
                check(s.is_visible(window), "the main window went away after the last pair")
                # The next press deals a new game and turns nothing up.
                s.click(*p.center((3, 2)))
                s.wait_screen(lambda i: all(p.look(i, c) == p.back for c in cells), p.area, TIMEOUT,
                              "a new deal face down")
            code = s.stop()
            check(code == 0, "the program ended with code %s" % code)
        except Exception:
            s.report_failure("play")
            raise
    print("a whole game played: 16 pairs found")


if __name__ == "__main__":
    main()
