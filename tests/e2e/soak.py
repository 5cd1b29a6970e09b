#!/usr/bin/env python3
"""A random soak of the real program in a real X server.

    MIRANDELLE_BIN=build/mirandelle python3 tests/e2e/soak.py [--seconds 120] [--games 2] [--seed S]

A player who finishes games, learning the faces from the screen as the play test's
player does, with seeded random acts between and inside its moves: a card's press
dragged out of the window, back in, out again and released outside; the link's menu
opened and closed with Escape, its entry, or a click on a card, the link or (on
Linux) the desktop (which must only close it); a rest on the link for its hint; clicks on the link; the cursor moved with the arrows, Home and End; moves anywhere. After a
game the end window is answered with the mouse, sometimes after a drag of its own.

Checked all along: the program never dies; its memory stays flat (VmRSS sampled at
each new game; from the tenth game on, within 64 KiB, in a run long enough to play more
than ten); every press on a card and every click on "Rejouer une partie" is answered;
every click on the link opens the address once (an `xdg-open` stand-in
first on PATH writes down each call). A press that goes unanswered is reported as a
lost click, with the acts that came before it, then tried again; the run fails at
the end if any click was lost.
"""

import argparse
import os
import random
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from game import ADDRESS, COLS, CURSOR_FRAME, ROWS, TIMEOUT, Player, check, end_window, read, stand_in_opener  # noqa: E402
from game import session  # noqa: E402
from harness import require_tools  # noqa: E402

ANSWER = 3.0  # seconds within which a click is answered, or it was lost
DOUBLE_CLICK = 0.6  # seconds: a little more than the double-click time
LINK = (200 + 132, 8 + 89, 169, 20)  # the link in the main window: Panel1 + UrlLabel1
# Growth of the resident size allowed from the second game on: the first games fill
# the caches (glyphs, the menu and hint windows); after that a leak would show.
RSS_SLACK_KB = 2048
# By the tenth game every kind of act has come many times over, so what it first sets
# up is in place; from then on the resident size stays within a few pages of where it
# was. A few bytes kept for each menu or hint add up to more than that in 20 minutes.
STEADY_FROM_GAME = 10
STEADY_SLACK_KB = 64


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class SoakPlayer(Player):
    """The play test's player, with random acts between and inside its moves."""

    def __init__(self, session, window, rng, log):
        super().__init__(session, window)
        self.rng, self.log = rng, log
        self.lost, self.recent, self.links = [], [], 0
        self.last_link_click = 0.0

    def note(self, act):
        self.recent = (self.recent + [act])[-6:]

    def cell_box(self, cell):
        # Inside the frame of the keyboard's cursor, which the arrows may leave on a card.
        x, y, w, h = super().cell_box(cell)
        return x + CURSOR_FRAME, y + CURSOR_FRAME, w - 2 * CURSOR_FRAME, h - 2 * CURSOR_FRAME

    def lose(self, what, logo=None):
        """Reports a lost click, then clicks on a logo (the main window's unless told),
        whose release frees a button that the program still believes held, before the
        click is tried again."""
        report = "LOST CLICK: %s did nothing, after: %s" % (what, "; ".join(self.recent) or "nothing")
        print(report, flush=True)
        self.lost.append(report)
        lx, ly = logo or (self.x + 60, self.y + 60)
        self.s.click(lx + self.rng.randrange(20), ly)
        self.note("a click on the logo")

    # ---- the moves, with drags inside them ----

    def press(self, cell):
        self.s.press(*self.center(cell))
        self.note("press on card %s" % (cell,))

    def release(self):
        self.s.release()
        self.note("release")

    def drag_out(self):
        """The held button goes out of the window, back in, out again, and is released outside."""
        x, y, w, h = self.area
        outside = (x + w + 40, y + h // 2)
        self.s.move(*outside)
        self.s.move(x + w // 2, y + h // 2)
        self.s.move(x - 40, max(0, y - 40))
        self.s.release()
        self.note("drag out, in, out, released outside")

    def answered(self, predicate):
        """Polls for the program's answer to a click for ANSWER seconds; the answer or None."""
        deadline = time.monotonic() + ANSWER
        while time.monotonic() < deadline:
            value = predicate()
            if value:
                return value
            check(self.s.running(), "the program died: %s" % self.s.stderr())
            time.sleep(0.02)
        return None

    def turn_up(self, cell, hold=False):
        """A press that the screen does not answer is a lost click: reported, then tried again."""
        self.press(cell)

        def face_up():
            img = self.s.screenshot(self.area)
            return img if self.look(img, cell) != self.back else None

        img = self.answered(face_up)
        if img is None:
            self.s.release()
            self.lose("the press on card %s" % (cell,))
            self.press(cell)
            img = self.s.wait_screen(lambda i: self.look(i, cell) != self.back, self.area, TIMEOUT,
                                     "card %s to turn up on the second try" % (cell,))
        face = self.look(img, cell)
        check(not self.removed(img, cell), "card %s turned up blank" % (cell,))
        if not hold:
            # The first card's press may be dragged away; the second card's release
            # judges the move, and the game must go on from it.
            if self.rng.random() < 0.3:
                self.drag_out()
            else:
                self.release()
            self.between()
        return face

    # ---- the acts between moves ----

    def between(self):
        for _ in range(self.rng.randrange(3)):
            self.rng.choice([self.wander, self.open_menu, self.rest_on_link, self.click_link, self.arrows])()

    def link_centre(self):
        return self.x + LINK[0] + LINK[2] // 2, self.y + LINK[1] + LINK[3] // 2

    def wander(self):
        x, y, w, h = self.area
        for _ in range(self.rng.randrange(1, 4)):
            self.s.move(self.rng.randrange(0, x + w + 100), self.rng.randrange(0, y + h + 100))
        self.note("moves")

    def popups(self):
        return [w for w in self.s.windows() if w != self.window]

    def open_menu(self):
        """Opens the link's menu, then closes it with Escape, its entry, or a click on a
        face-down card, on the link itself or (on Linux) on the desktop, which must only
        close the menu."""
        cx, cy = self.link_centre()
        self.s.click(cx + self.rng.randrange(-20, 20), cy, button=3)
        menus = self.answered(self.popups)
        if not menus:
            self.lose("the right click on the link")
            self.s.click(cx + 21, cy, button=3)
            menus = self.s.wait_until(self.popups, TIMEOUT, what="the link's menu on the second click")
        mx, my, mw, mh = self.s.geometry(menus[0])
        # Under Wine the X desktop is no Windows window: a click there closes nothing.
        way = self.rng.randrange(4 if self.s.wine else 5)
        if way == 0:
            self.s.move(mx + mw // 2, my + mh // 2)
            self.s.key("Escape")
            self.note("menu opened, closed with Escape")
        elif way == 1:
            self.s.click(mx + mw // 2, my + mh // 2)
            self.note("menu opened, Copier chosen")
        elif way == 2:
            img = self.s.screenshot(self.area)
            backs = [(c, r) for c in range(COLS) for r in range(ROWS) if self.look(img, (c, r)) == self.back]
            cell = self.rng.choice(backs)
            self.s.click(*self.center(cell))
            self.s.wait_until(lambda: not self.popups(), TIMEOUT, what="the menu to close")
            check(self.look(self.s.screenshot(self.area), cell) == self.back,
                  "the click that closed the menu turned card %s up" % (cell,))
            self.note("menu opened, closed by a click on card %s" % (cell,))
        elif way == 3:
            self.s.click(cx - 25, cy)
            self.s.wait_until(lambda: not self.popups(), TIMEOUT, what="the menu to close")
            self.note("menu opened, closed by a click on the link")
        else:
            _, _, w, h = self.s.geometry(self.window)
            self.s.click(self.x + w + 20 + self.rng.randrange(40), self.y + self.rng.randrange(h))
            self.s.wait_until(lambda: not self.popups(), TIMEOUT, what="the menu to close on a click on the desktop")
            self.note("menu opened, closed by a click on the desktop")
        self.s.wait_until(lambda: not self.popups(), TIMEOUT, what="the menu to close")

    def rest_on_link(self):
        # From elsewhere: after a press on the link its hint waits for the pointer to leave it.
        # Windows (and Wine) give a window the pointer's latest place when it next looks: a
        # move away and back, made while the program is busy (waiting on the shell after a click
        # on the link, or while a menu goes: a second or so under Wine), would reach it as no
        # move at all. The rest then begins again from the logo, with a longer pause there.
        cx, cy = self.link_centre()
        for pause in (0.3, 2.0):
            self.s.move(self.x + 60, self.y + 60)
            self.s.wait_until(lambda: not self.popups(), TIMEOUT, what="no pop-up before the rest")
            time.sleep(pause)
            self.s.move(cx - 3, cy)
            self.s.move(cx, cy)
            if self.answered(self.popups):
                break
        self.s.wait_until(self.popups, TIMEOUT, what="the link's hint")
        self.s.move(self.x + 60, self.y + 60)
        self.s.wait_until(lambda: not self.popups(), TIMEOUT, what="the hint to go")
        self.note("rested on the link")

    def click_link(self):
        # A second click soon after the first, near it, is a double click, which opens nothing.
        time.sleep(max(0.0, self.last_link_click + DOUBLE_CLICK - time.monotonic()))
        cx, cy = self.link_centre()
        self.s.click(cx + self.rng.randrange(-30, 30), cy)
        self.last_link_click = time.monotonic()
        if not self.answered(lambda: len(read(self.log).splitlines()) > self.links):
            self.lose("the click on the link")
            time.sleep(DOUBLE_CLICK)
            self.s.click(cx, cy + 1)
            self.s.wait_until(lambda: len(read(self.log).splitlines()) > self.links, TIMEOUT,
                              what="the address to be opened on the second click")
        self.links += 1
        self.note("link clicked")

    def arrows(self):
        # The keys go to the window under the pointer (there is no window manager).
        self.s.move(self.x + 60, self.y + 60)
        self.s.key(*[self.rng.choice(["Left", "Right", "Up", "Down", "Home", "End"]) for _ in range(3)])
        self.note("arrows")

    # ---- the end window ----

    def play_again(self, main):
        win, ex, ey = end_window(self.s, main)
        if self.rng.random() < 0.4:
            # A drag that starts on the end window's logo and ends outside it.
            self.s.press(ex + 120, ey + 60)
            self.s.move(ex + 400, ey + 60)
            self.s.move(ex + 120, ey + 60)
            self.s.move(ex - 100, ey + 60)
            self.s.release()
            self.note("drag on the end window, released outside")
        self.s.click(ex + 47 + 72, ey + 192 + 16)
        if not self.answered(lambda: self.s.is_visible(main)):
            self.lose('the click on "Rejouer une partie"', logo=(ex + 100, ey + 60))
            self.s.click(ex + 47 + 70, ey + 192 + 14)
            self.s.wait_until(lambda: self.s.is_visible(main), TIMEOUT, what="the main window on the second click")
        self.note("played again")


def check_steady(rss):
    """The resident size after each game, from the STEADY_FROM_GAME-th on, stays within
    STEADY_SLACK_KB of what it was after that game; rss[i] is read after i games."""
    if len(rss) <= STEADY_FROM_GAME + 1:
        print("soak: %d games, fewer than %d: the steady memory was not checked"
              % (len(rss) - 1, STEADY_FROM_GAME + 1), flush=True)
        return
    base = rss[STEADY_FROM_GAME]
    peak = max(range(STEADY_FROM_GAME, len(rss)), key=lambda i: rss[i])
    check(rss[peak] <= base + STEADY_SLACK_KB,
          "the resident size grew by %d KiB between game %d (%d KiB) and game %d (%d KiB), more than "
          "the %d KiB allowed; VmRSS (KiB) after each game: %s"
          % (rss[peak] - base, STEADY_FROM_GAME, base, peak, rss[peak], STEADY_SLACK_KB, rss))
    print("soak: VmRSS from game %d to game %d: %d KiB, at most %+d KiB"
          % (STEADY_FROM_GAME, len(rss) - 1, base, rss[peak] - base), flush=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--seconds", type=float, default=120, help="play for this long, then finish the game")
    # From the second game on the memory must stay flat: a shorter run could not tell.
    ap.add_argument("--games", type=int, default=2, help="play at least this many games")
    ap.add_argument("--seed", type=int, default=random.SystemRandom().randrange(1 << 32))
    args = ap.parse_args()
    print("soak: seed %d (replay: --seed %d)" % (args.seed, args.seed), flush=True)
    require_tools()
    rng = random.Random(args.seed)
    folder = tempfile.mkdtemp(prefix="mirandelle-soak-")
    start = time.monotonic()
    try:
        log = stand_in_opener(folder)
        with session("soak", exit_code=None, start=False) as s:
            s.env["PATH"] = folder + os.pathsep + s.env.get("PATH", "")
            s.start()
            p = None
            try:
                main_win = s.find_window("^Mirandelle$", TIMEOUT)
                p = SoakPlayer(s, main_win, rng, log)
                games, rss = 0, []
                while True:
                    p.first_screen()
                    rss.append(resident_kb(s.proc.pid))
                    if time.monotonic() - start > args.seconds and games >= max(1, args.games):
                        break
                    p.play()
                    games += 1
                    p.play_again(main_win)
                lines = read(log).splitlines()
                print("soak: %d games, %d link clicks (the opener called %d times), %d clicks lost in %.0f s; "
                      "VmRSS (KiB) at each new game: %s"
                      % (games, p.links, len(lines), len(p.lost), time.monotonic() - start, rss), flush=True)
                check(s.running(), "the program died: %s" % s.stderr())
                check(not p.lost, "%d clicks lost (seed %d):\n%s" % (len(p.lost), args.seed, "\n".join(p.lost)))
                check(lines == ["1 [%s]" % ADDRESS] * p.links,
                      "%d link clicks opened the address %d times: %s" % (p.links, len(lines), lines[-3:]))
                if len(rss) > 2:
                    check(max(rss[2:]) <= rss[1] + RSS_SLACK_KB, "the resident size grew: %s KiB" % rss)
                check_steady(rss)
            except Exception:
                print("soak: failed after: %s (seed %d)" % ("; ".join(p.recent) if p else "the start", args.seed),
                      file=sys.stderr)
                raise
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("soak: nothing lost, nothing leaked (seed %d)" % args.seed)


if __name__ == "__main__":
    main()
