#!/usr/bin/env python3
"""Plays and wins a whole game with the keyboard alone on the real program, then plays
again from the end-of-game window with the keyboard.

The first key shows the cursor, a yellow frame on its cell; the arrows, Home and End
take it over the cards in play, and space or Enter held down turns the card under it
up (the second card shows while the key is held) and judges the move on release. The
faces are learnt from the screen as the mouse player learns them, looking inside the
frame. After the last pair Enter on the end window deals again (on Linux with the
pointer off every window), and the new board answers the keys at once; a key held
on a second card while another program takes the keyboard ends as released, and
the move is judged. The mouse is never pressed.
"""

import os
import sys
from collections import deque

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from game import (ADDRESS, COLS, CURSOR_FRAME, ROWS, TIMEOUT, Player, another_program, check, clipboard,  # noqa: E402
                  end_window, session)
from harness import require_tools  # noqa: E402

YELLOW = (255, 255, 0)


class KeyboardPlayer(Player):
    """Turns cards with the keys, keeping its own picture of where the cursor is."""

    def __init__(self, session, window):
        super().__init__(session, window)
        self.cursor, self.shown = (0, 0), False
        self.gone = set()
        self.held, self.presses = None, 0

    def cell_box(self, cell):
        # Inside the frame: a cell looks the same whether the cursor is on it or not.
        x, y, w, h = super().cell_box(cell)
        return x + CURSOR_FRAME, y + CURSOR_FRAME, w - 2 * CURSOR_FRAME, h - 2 * CURSOR_FRAME

    def moved(self, cell, key):
        """Where the cursor goes: Left and Right through the cards in play row by row,
        Up and Down through those of the column, Home and End to the first and last
        card; at either end it stays."""
        order = [(c, r) for r in range(ROWS) for c in range(COLS)]
        here = order.index(cell)
        ahead = {"Home": order, "End": order[::-1], "Right": order[here + 1:], "Left": order[:here][::-1],
                 "Down": order[here + COLS::COLS], "Up": order[here - COLS::-COLS] if here >= COLS else []}[key]
        return next((c for c in ahead if c not in self.gone), cell)

    def keys_to(self, target):
        """The shortest list of keys from the cursor to a cell, breadth first."""
        paths, todo = {self.cursor: []}, deque([self.cursor])
        while todo:
            cell = todo.popleft()
            if cell == target:
                return paths[cell]
            for key in ("Left", "Right", "Up", "Down", "Home", "End"):
                nxt = self.moved(cell, key)
                if nxt not in paths:
                    paths[nxt] = paths[cell] + [key]
                    todo.append(nxt)
        raise AssertionError("no keys lead to %s" % (target,))

    def go_to(self, cell):
        if not self.shown:
            # Home shows the cursor on the first card.
            self.s.key("Home")
            self.cursor, self.shown = self.moved(self.cursor, "Home"), True
        keys = self.keys_to(cell)
        if keys:
            self.s.key(*keys)
            self.cursor = cell
        x, y, _, _ = Player.cell_box(self, cell)
        self.s.wait_pixel(x + 1, y + 1, YELLOW, TIMEOUT)

    def press(self, cell):
        # Space and Enter take turns.
        self.go_to(cell)
        self.held = ("space", "Return")[self.presses % 2]
        self.presses += 1
        self.s.key_down(self.held)

    def release(self):
        self.s.key_up(self.held)

    def judge(self, a, b, pair, last=False):
        super().judge(a, b, pair, last)
        if pair:
            self.gone |= {a, b}


def link_by_keys(s, main_win):
    """Tab reaches the link; Shift+F10 and the Menu key open its menu, ready for Enter
    ("Copier") or Escape; Tab goes back to the board."""
    s.run("sh", "-c", "printf before | xclip -selection clipboard >/dev/null 2>&1")
    main_windows = set(s.windows())

    def menu_shown():
        return [w for w in s.windows() if w not in main_windows]

    s.key("Tab")
    for keys in ("shift+F10", "Menu"):
        s.key(keys)
        s.wait_until(menu_shown, TIMEOUT, what="the link's menu opened by %s" % keys)
        s.key("Return")
        s.wait_until(lambda: not menu_shown(), TIMEOUT, what="the menu to close on Enter")
        s.wait_until(lambda: clipboard(s) == ADDRESS, TIMEOUT, what="the address copied by the menu's Enter")
        s.run("sh", "-c", "printf before | xclip -selection clipboard >/dev/null 2>&1")
    s.key("Menu")
    s.wait_until(menu_shown, TIMEOUT, what="the link's menu")
    s.key("Escape")
    s.wait_until(lambda: not menu_shown(), TIMEOUT, what="the menu to close on Escape")
    check(clipboard(s) == "before", "Escape chose the entry")
    s.key("Tab")


def main():
    require_tools()
    with session("keyboard") as s:
        main_win = s.find_window("^Mirandelle$", TIMEOUT)
        p = KeyboardPlayer(s, main_win)
        # The keys go to the window under the pointer (no window manager), which rests
        # on the logo, away from the board.
        s.move(p.x + 60, p.y + 60)
        p.first_screen()
        x, y, _, _ = Player.cell_box(p, (0, 0))
        check(s.screenshot((x + 1, y + 1, 1, 1)).pixel(x + 1, y + 1) != YELLOW, "the cursor shows before any key")
        faces = p.play()
        check(len(faces) == 16, "%d different faces were seen, not 16" % len(faces))

        # Enter on the end window deals again: the window shown takes the keyboard,
        # wherever the pointer rests (here off every window, where X would give the
        # keys to no one), and the main window takes it back. Under Wine without a
        # window manager the keys do not reach a window shown while the pointer rests
        # off it: there the pointer rests on the window that should have them.
        win, ex, ey = end_window(s, main_win)
        s.move(*((ex + 120, ey + 60) if s.wine else (2, 2)))
        s.key("Return")
        s.wait_until(lambda: s.is_visible(main_win), TIMEOUT, what="the main window to come back")
        s.wait_until(lambda: not s.is_visible(win), TIMEOUT, what="the end window to hide")
        if s.wine:
            s.move(p.x + 60, p.y + 60)
        p.gone = set()
        p.first_screen()
        link_by_keys(s, main_win)
        # The new deal answers the keys: a card turns up under the cursor.
        cell = (5, 2)
        p.turn_up(cell)
        if not s.wine:
            # Another program takes the keyboard while the key is held on a second card:
            # the move is judged then, as the key's release would judge it. (Under Wine
            # without a window manager no other Windows program can take the foreground:
            # tests/win32/desktop tests it there.)
            second = (6, 2)
            p.turn_up(second, hold=True)
            other = another_program(s)
            other.set_input_focus(2, 0)  # RevertToParent, CurrentTime
            s.xlib().sync()
            s.wait_window(main_win, lambda i: (p.look(i, cell) == p.back and p.look(i, second) == p.back)
                          or (p.removed(i, cell) and p.removed(i, second)), TIMEOUT,
                          "the move to be judged when another program takes the keyboard")
            p.release()
    print("a whole game played with the keyboard: 16 pairs found, then played again")


if __name__ == "__main__":
    main()
