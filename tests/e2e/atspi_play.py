#!/usr/bin/env python3
"""Plays by ear on Linux: a player who sees nothing wins whole games through the accessible tree
(AT-SPI, read with pyatspi), as a screen reader would give it, with no screenshot and no pixel.

The program runs in Xvfb on a private session bus with the accessibility bus and assistive
technology asked for. The player finds the board ("Cartes", 32 push buttons named by row and
column) and turns cards through their action alone; it learns each picture from the name the
card is given while face up (the second card of a move only has that name until the move is
judged: it must reach the reader meanwhile), and remembers it, as a blind player would. Each
action moves the focus to its card; each move is announced once, the same sentence twice in a
row included; a mismatch turns both cards "cachée", a pair leaves them "vide". After the last
pair the main window leaves the tree and the end window comes, whose "Rejouer une partie" deals
a new game, all "cachée", in the main window again. The link's action runs the desktop's opener
(a stand-in, first on PATH) with the address. A move made from the keyboard, the second card's
press and release read together, still gives that card's picture. The link's menu opens from
the keyboard (Shift+F10) and its "Copier" puts the address on the clipboard. A second game ends
through "Quitter", and the program ends with 0.
"""

import os
import re
import shutil
import signal
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from reader import in_private_session  # noqa: E402

in_private_session(__file__)

from game import ADDRESS, TIMEOUT, check, clipboard, read, session, stand_in_opener  # noqa: E402
from harness import require_tools  # noqa: E402
from reader import Tree, card_face, card_place, children, find  # noqa: E402

HIDDEN, EMPTY = "cachée", "vide"


class BlindPlayer:
    """Plays on the main window's board through the tree's actions, remembering faces."""

    def __init__(self, tree, app):
        self.t, self.app = tree, app
        p = tree.pyatspi
        frames = tree.wait(lambda: tree.windows(app, p.ROLE_FRAME), "the main window in the tree")
        check(len(frames) == 1 and frames[0].name == "Mirandelle", "the main window is %s" % frames)
        self.frame = frames[0]
        board = find(self.frame, lambda o: o.getRole() == p.ROLE_TABLE and o.name == "Cartes")
        check(board is not None, "no board named Cartes in the main window")
        self.cards = {card_place(c.name): c for c in children(board) if c.getRole() == p.ROLE_PUSH_BUTTON}
        check(sorted(self.cards) == [(r, c) for r in range(1, 5) for c in range(1, 9)],
              "the board's buttons are %s" % sorted(self.cards, key=str))
        self.moves = 0

    def faces(self):
        return {place: card_face(c.name) for place, c in self.cards.items()}

    def turn(self, place):
        """The card's action; returns the picture its name gave while it was face up."""
        seen = len(self.t.names.get(place, []))
        card = self.cards[place]
        action = card.queryAction()
        check(action.nActions == 1 and action.getName(0) == "Retourner", "card %s's action" % (place,))
        action.doAction(0)
        face = self.t.wait(lambda: next((card_face(n) for n in self.t.names.get(place, [])[seen:]
                                         if card_face(n) not in (HIDDEN, EMPTY)), None),
                           "card %s to show its picture in its name" % (place,))
        self.t.wait(lambda: "focused" in self.t.states(card), "the focus on card %s" % (place,))
        return face

    def move(self, a, pick, last=False):
        """Turns card a, then the card pick(a's face) gives; returns that card, both faces and
        what the move's announcement said."""
        said = len(self.t.announced)
        fa = self.turn(a)
        b = pick(fa)
        fb = self.turn(b)
        self.moves += 1
        news = self.t.wait(lambda: self.t.announced[said:], "the move's announcement")
        check(len(news) == 1, "one move, several announcements: %s" % news)
        check(news[0].startswith("%s, %s, " % (fa, fb)), "the announcement %r names not %s, %s" % (news[0], fa, fb))
        if fa != fb:
            check(news[0].endswith("pas de paire"), "a mismatch announced as %r" % news[0])
            self.t.wait(lambda: card_face(self.cards[a].name) == HIDDEN and card_face(self.cards[b].name) == HIDDEN,
                        "cards %s %s to turn face down" % (a, b))
        else:
            check(re.search(r"paire trouvée, il (reste \d+ paires?|ne reste aucune paire)$", news[0]),
                  "a pair announced as %r" % news[0])
            if not last:  # the last pair hands over to the end window: the main window leaves the tree
                self.t.wait(lambda: card_face(self.cards[a].name) == EMPTY and card_face(self.cards[b].name) == EMPTY,
                            "the pair %s %s to leave the board" % (a, b))
        return b, fa, fb, news[0]

    def play(self, repeat_first=False):
        """Plays until every pair is found, learning the faces by ear: a pair already known is
        taken; else a card not seen yet, then its twin if known, else another not seen yet."""
        unseen = sorted(p for p, f in self.faces().items() if f == HIDDEN)
        known = {}
        pairs = (32 - len(unseen)) // 2
        while pairs < 16:
            twin = next(((a, b) for a in known for b in known if a < b and known[a] == known[b]), None)
            if twin:
                a, pick = twin[0], lambda face, b=twin[1]: b
            else:
                a = unseen.pop(0)
                pick = lambda face: next((p for p, f in known.items() if f == face), None) or unseen.pop(0)
            b, fa, fb, said = self.move(a, pick, last=pairs == 15)
            if fa == fb:
                known.pop(a, None)
                known.pop(b, None)
                pairs += 1
                check(("il reste %d paire" % (16 - pairs)) in said or (pairs == 16 and "aucune" in said),
                      "after %d pairs: %r" % (pairs, said))
                continue
            known[a], known[b] = fa, fb
            if repeat_first:
                # The same mismatch again: the same sentence, heard anew.
                repeat_first = False
                again = self.move(a, lambda face: b)[3]
                check(again == said, "the same move said %r, then %r" % (said, again))
        return self.moves


def keyboard_move(s, t, player):
    """A move from the keyboard, as a player with a screen reader makes it: Space on the focused
    card, an arrow to the next one, then Space again, whose press and release the program reads
    together (it is held still meanwhile): the second card must still reach the reader face up
    before the move is judged."""
    def face(place, seen):
        return next((card_face(n) for n in t.names.get(place, [])[seen:] if card_face(n) != HIDDEN), None)

    a = t.wait(lambda: next((p for p, c in player.cards.items() if "focused" in t.states(c)), None),
               "a card with the focus")
    arrow, b = ("Right", (a[0], a[1] + 1)) if a[1] < 8 else ("Left", (a[0], a[1] - 1))
    seen = {p: len(t.names.get(p, [])) for p in (a, b)}
    s.key("space")
    first = t.wait(lambda: face(a, seen[a]), "Space to turn the focused card %s" % (a,))
    s.key(arrow)
    t.wait(lambda: "focused" in t.states(player.cards[b]), "%s to move the focus to card %s" % (arrow, b))
    said = len(t.announced)
    os.kill(s.proc.pid, signal.SIGSTOP)
    try:
        s.key("space")
    finally:
        os.kill(s.proc.pid, signal.SIGCONT)
    news = t.wait(lambda: t.announced[said:], "the keyboard move's announcement")
    second = face(b, seen[b])
    check(second is not None and news[0].startswith("%s, %s, " % (first, second)),
          "the second card of a move made with the keyboard never reached the reader face up: %s; then %r"
          % (t.names.get(b, [])[seen[b]:], news[0]))
    t.wait(lambda: HIDDEN not in (card_face(player.cards[a].name), card_face(player.cards[b].name))
           if first == second else {card_face(player.cards[a].name), card_face(player.cards[b].name)} == {HIDDEN},
           "the keyboard move to be judged")


def end_window(t, app):
    """Waits for the end window to replace the main window in the tree; returns its buttons by name."""
    p = t.pyatspi
    dialog = t.wait(lambda: t.windows(app, p.ROLE_ALERT), "the end window in the tree")[0]
    t.wait(lambda: not t.windows(app, p.ROLE_FRAME), "the main window to leave the tree")
    check("showing" in t.states(dialog), "the end window is not showing")
    texts = [o.name for o in children(dialog) if o.getRole() == p.ROLE_LABEL]
    check("BRAVO !" in texts, "the end window says %s" % texts)
    # The buttons by their first word: "Quitter ..." is named as it shows.
    buttons = {o.name.split(" ")[0]: o for o in children(dialog) if o.getRole() == p.ROLE_PUSH_BUTTON}
    check(sorted(buttons) == ["Quitter", "Rejouer"], "the end window's buttons are %s" % sorted(buttons))
    check(buttons["Rejouer"].name == "Rejouer une partie", "the button %r" % buttons["Rejouer"].name)
    return buttons


def main():
    require_tools()
    folder = tempfile.mkdtemp(prefix="mirandelle-reader-")
    try:
        log = stand_in_opener(folder)
        with session("reader", start=False) as s:
            s.env["PATH"] = folder + os.pathsep + s.env.get("PATH", "")
            s.start()
            t = Tree()
            app = t.wait_app("Mirandelle")
            player = BlindPlayer(t, app)
            check(set(player.faces().values()) == {HIDDEN}, "a new deal is not all face down: %s" % player.faces())
            moves = player.play(repeat_first=True)

            buttons = end_window(t, app)
            again = buttons["Rejouer"].queryAction()
            check(again.nActions == 1, "play again has no action")
            again.doAction(0)
            t.wait(lambda: not t.windows(app, t.pyatspi.ROLE_ALERT), "the end window to leave the tree")
            player = BlindPlayer(t, app)
            t.wait(lambda: set(player.faces().values()) == {HIDDEN}, "the new deal all face down")

            # The link opens its address with the desktop's opener.
            link = find(player.frame, lambda o: o.getRole() == t.pyatspi.ROLE_LINK)
            check(link is not None and link.name == ADDRESS, "the link is %s" % (link and link.name))
            link.queryAction().doAction(0)
            t.wait(lambda: read(log), "the opener to be called", TIMEOUT)
            check(read(log).splitlines() == ["1 [%s]" % ADDRESS], "the opener was called as %r" % read(log))

            keyboard_move(s, t, player)

            # The link's menu from the keyboard (Shift+F10 on the link, focused through the tree),
            # and its "Copier" through its action.
            link.queryComponent().grabFocus()
            t.wait(lambda: "focused" in t.states(link), "the focus on the link")
            s.key("shift+F10")
            menu = t.wait(lambda: t.windows(app, t.pyatspi.ROLE_MENU), "the link's menu in the tree")[0]
            copy = find(menu, lambda o: o.getRole() == t.pyatspi.ROLE_MENU_ITEM and o.name == "Copier")
            check(copy is not None, "the link's menu has no Copier: %s" % [o.name for o in children(menu)])
            copy.queryAction().doAction(0)
            t.wait(lambda: clipboard(s) == ADDRESS, "the address on the clipboard")
            t.wait(lambda: not t.windows(app, t.pyatspi.ROLE_MENU), "the menu to leave the tree")

            moves += player.play()
            end_window(t, app)["Quitter"].queryAction().doAction(0)
            t.wait(lambda: not s.running(), "the program to end after Quitter")
            t.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("two games won by ear in %d moves" % moves)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
