"""What the end-to-end tests know of the game: where things are, a player who learns the faces
from the screen, the end window, the link's stand-in opener, and how a test ends.

    from game import TIMEOUT, Player, check, session

    with session("play") as s:               # Xvfb (and Wine) for this file, the program started
        p = Player(s, s.find_window("^Mirandelle$", TIMEOUT))
        p.first_screen()
        p.play()
    # leaving the block stops the program and checks that it ended with 0; a failure
    # inside keeps a screenshot while the program still runs and says where it is
"""

import contextlib
import os
import stat

from harness import HarnessError, Session

TIMEOUT = 10.0

# The main window: its client size, the board's place in it and its grid.
CLIENT = (652, 423)
BOARD = (6, 136)
CELL_W, CELL_H, COLS, ROWS = 80, 70, 8, 4
NAVY = (0, 0, 128)
# The keyboard's cursor: a yellow frame this many pixels wide inside a cell.
CURSOR_FRAME = 3
# The end window's client area, inside the frame the platform draws around a captionless window.
END_CLIENT = (239, 276)
END_FRAME = 3
# What the link opens.
ADDRESS = "http://www.example.com/"


def check(condition, message):
    if not condition:
        raise HarnessError(message)


def stopped(s, what="the program"):
    """Ends the program as the desktop would, if it still runs, and checks that it ended with 0."""
    code = s.stop()
    check(code == 0, "%s ended with code %s" % (what, code))


@contextlib.contextmanager
def session(label, exit_code=0, **options):
    """A Session (options as Session takes them) for the whole test file, ended as every test
    ends: a failure inside keeps a screenshot while the program still runs and prints where it
    went; at the end the program is stopped as the desktop would and must have ended with
    exit_code (None: not checked); then its X server and Wine go."""
    with Session(**options) as s:
        try:
            yield s
            if exit_code is not None and s.proc is not None:
                code = s.stop()
                check(code == exit_code, "the program ended with code %s" % code)
        except BaseException:
            s.report_failure(label)
            raise


def another_program(s):
    """A window of another client at the screen's top left corner, outside the game."""
    from Xlib import X
    screen = s.xlib().screen()
    w = screen.root.create_window(0, 0, 60, 60, 0, screen.root_depth, override_redirect=True,
                                  event_mask=X.ButtonPressMask)
    w.map()
    s.xlib().sync()
    return w


class Player:
    """Plays on the main window of a program drawn at a scale (device pixels per logical pixel).
    The last pair hands the game over to the end window."""

    def __init__(self, session, window, scale=1):
        self.s = session
        self.k = scale
        self.x, self.y, w, h = session.geometry(window)
        client = (CLIENT[0] * scale, CLIENT[1] * scale)
        check((w, h) == client, "the main window is %dx%d, not %dx%d" % ((w, h) + client))
        self.window = window
        self.area = (self.x, self.y, w, h)
        self.back = None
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
                self.judge(a, twin, pair=True, last=pairs == 15)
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
            self.judge(a, partner, pair=fb == fa, last=pairs == 15)
            if fb == fa:
                known.pop(partner, None)
                pairs += 1
            else:
                known[a], known[partner] = fa, fb
        check(not known and not unseen, "cards are left after 16 pairs")
        return faces


def end_window(s, main):
    """Waits for the main window to hide and the end window to show after the last pair; returns
    the end window and the screen position of its client area."""
    s.wait_until(lambda: not s.is_visible(main), TIMEOUT, what="the main window to hide after the last pair")
    wins = s.wait_until(lambda: [w for w in s.windows() if w != main], TIMEOUT, what="the end-of-game window")
    x, y, w, h = s.geometry(wins[0])
    check((w, h) == (END_CLIENT[0] + 2 * END_FRAME, END_CLIENT[1] + 2 * END_FRAME), "the end window is %dx%d" % (w, h))
    return wins[0], x + END_FRAME, y + END_FRAME


class MapOrder:
    """Which top-level windows the display maps and unmaps, in order, heard from
    the root window on the session's own connection from the moment it is made."""

    def __init__(self, s):
        from Xlib import X
        self.d = s.xlib()
        self.d.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.d.sync()

    def events(self):
        from Xlib import X
        out = []
        while self.d.pending_events():
            e = self.d.next_event()
            if e.type in (X.MapNotify, X.UnmapNotify):
                out.append(("map" if e.type == X.MapNotify else "unmap", e.window.id))
        return out

    def check_handed_over(self, old, what):
        """The old window hid only after another had shown: the program always had one up."""
        events = self.events()
        gone = [i for i, (kind, w) in enumerate(events) if kind == "unmap" and w == int(old)]
        shown = [i for i, (kind, w) in enumerate(events) if kind == "map" and w != int(old)]
        check(gone and shown and shown[0] < gone[0], "%s: the old window hid before the new one showed (%s)" % (what, events))


def stand_in_opener(folder):
    """An `xdg-open` in the folder (to be put first on PATH) that appends one line per call: its
    argument count, then each argument in brackets; and writes its environment beside. Returns
    the log's path."""
    log = os.path.join(folder, "opened")
    script = os.path.join(folder, "xdg-open")
    with open(script, "w") as f:
        f.write('#!/bin/sh\nenv -0 > "%s.env"\n' % log)
        f.write('{ printf "%%s" "$#"; for a in "$@"; do printf " [%%s]" "$a"; done; echo; } >> "%s"\n' % log)
    os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
    return log


def read(path):
    """A file's text, or "" when there is none yet."""
    if not os.path.exists(path):
        return ""
    with open(path) as f:
        return f.read()


def clipboard(s):
    """The desktop's clipboard on the session's display."""
    return s.run("xclip", "-o", "-selection", "clipboard", check=False).decode()


def pointer_grabbed(s):
    """True when a client of the display holds the pointer."""
    from Xlib import X
    d = s.xlib()
    status = d.screen().root.grab_pointer(False, 0, X.GrabModeAsync, X.GrabModeAsync, X.NONE, X.NONE, X.CurrentTime)
    if status == X.GrabSuccess:
        d.ungrab_pointer(X.CurrentTime)
        d.sync()
    return status == X.AlreadyGrabbed
