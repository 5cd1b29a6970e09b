#!/usr/bin/env python3
"""The page as a screen reader has it: the browser's accessibility tree over
DevTools, and a whole game played through what that tree gives (names,
states, focus), with the page's focus and keys on its elements: no canvas
point, no pixel read to play.

    tests/web/test_reader.py [SCENARIO ...]    (MIRANDELLE_WEB: the page's folder, default build-web/site)

The tree is polled: Chromium sends no event when it changes.
"""

import os
import re
import sys
import time
import urllib.request

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Failure, run_scenarios  # noqa: E402

ADDRESS = "http://www.example.com/"
CARD = re.compile(r"^Ligne (\d), colonne (\d), (.+)$")
KEYS = {"space": (32, " ", "Space"), "enter": (13, "Enter", "Enter"), "right": (39, "ArrowRight", "ArrowRight")}


def check(condition, message):
    if not condition:
        raise Failure(message)


def props(node):
    return {p["name"]: p["value"].get("value") for p in node.get("properties", [])}


def name(node):
    return node.get("name", {}).get("value", "")


class Reader:
    """What a reader finds in the page, and what a player does through it."""

    def __init__(self, page):
        self.p = page
        page.send("Accessibility.enable")
        page.send("DOM.getDocument", depth=0)
        # The keyboard's focus, as when the player's browser is in front.
        page.send("Emulation.setFocusEmulationEnabled", enabled=True)
        self.document = page.send("Runtime.evaluate", expression="document")["result"]["objectId"]

    def query(self, role, within=None, **kw):
        """The objects of a role (unignored), in the page's order."""
        nodes = self.p.send("Accessibility.queryAXTree", objectId=within or self.document, role=role, **kw)["nodes"]
        return [n for n in nodes if not n.get("ignored")]

    def wait(self, test, what, timeout=10):
        end = time.time() + timeout
        while True:
            seen = test()
            if seen:
                return seen
            if time.time() > end:
                raise Failure("timed out waiting for " + what)
            time.sleep(0.01)

    def cards(self):
        """The grid's cells: (name, properties, DOM node) in the grid's order."""
        return [(name(n), props(n), n["backendDOMNodeId"]) for n in self.query("gridcell")]

    def said(self):
        region = self.p.send("Runtime.evaluate", expression="document.getElementById('said')")["result"]["objectId"]
        return " ".join(name(n) for n in self.query("StaticText", within=region))

    def focused(self):
        """The name and role of the object that has the page's focus."""
        return self.p.eval("(e => e && e.closest('#stage') ? [e.getAttribute('role') || e.localName, e.textContent]"
                           " : null)(document.activeElement)")

    def focus(self, node):
        self.p.send("DOM.focus", backendNodeId=node)

    def key(self, which, kind):
        code, key, dom = KEYS[which]
        text = " " if which == "space" and kind == "keyDown" else "\r" if which == "enter" and kind == "keyDown" else ""
        self.p.send("Input.dispatchKeyEvent", type=kind if text else ("rawKeyDown" if kind == "keyDown" else kind),
                    windowsVirtualKeyCode=code, key=key, code=dom, text=text)

    def click(self, node):
        """The element's click(), as a reader's activation does it: the
        user's own gesture, which a new tab needs."""
        obj = self.p.send("DOM.resolveNode", backendNodeId=node)["object"]["objectId"]
        self.p.send("Runtime.callFunctionOn", objectId=obj, functionDeclaration="function() { this.click(); }",
                    userGesture=True)

    def unseen_mirror(self):
        """The page's pixels are the same with the mirror made transparent:
        it shows nothing, not even a focus ring."""
        shot = lambda: self.p.send("Page.captureScreenshot", format="png")["data"]
        seen = shot()
        self.p.eval("document.querySelectorAll('.mirror').forEach(m => { m.style.opacity = '0'; })")
        bare = shot()
        self.p.eval("document.querySelectorAll('.mirror').forEach(m => { m.style.opacity = ''; })")
        return seen == bare


def open_reader(browser, **kw):
    page = browser.open(width=800, height=600, **kw)
    page.wait_until("document.querySelector('#stage canvas:not([hidden])') !== null", what="the main window")
    return Reader(page)


def tree(browser):
    """The main window as a reader finds it: the canvas hidden, the window
    named, its texts and link, the grid of 32 cards face down with one tab
    stop on the focused one, an empty status region. The program's focus
    never takes the page's from an element outside the game."""
    r = open_reader(browser)
    page = r.p
    check(page.eval("[...document.querySelectorAll('#stage canvas')].every(c => c.getAttribute('aria-hidden') === 'true')"),
          "a canvas is not hidden from readers")
    check(not r.query("Canvas"), "a canvas is in the tree")
    regions = r.wait(lambda: r.query("region"), "the main window in the tree")
    check([name(n) for n in regions] == ["Mirandelle"], "the windows read %s" % [name(n) for n in regions])
    texts = [name(n) for n in r.query("StaticText", within=None)]
    for t in ("Mirandelle", "Logiciel Freeware"):
        check(t in texts, "no text %r in %s" % (t, texts))
    links = r.query("link")
    check(len(links) == 1 and name(links[0]) == ADDRESS and props(links[0]).get("url") == ADDRESS,
          "the link reads %s" % [(name(n), props(n)) for n in links])
    grids = r.query("grid")
    check([name(n) for n in grids] == ["Cartes"], "the grids are %s" % [name(n) for n in grids])
    check(len(r.query("row")) == 4, "the grid has %d rows" % len(r.query("row")))
    cards = r.cards()
    want = ["Ligne %d, colonne %d, cachée" % (row, col) for row in range(1, 5) for col in range(1, 9)]
    check([c[0] for c in cards] == want, "the cards read %s" % [c[0] for c in cards])
    check(not any(c[1].get("selected") or c[1].get("disabled") for c in cards), "a card face down reads as picked or gone")
    check([c[1].get("focused") for c in cards].count(True) == 1 and cards[0][1].get("focused"),
          "the focus is not on the first card: %s" % r.focused())
    check(page.eval("[...document.querySelectorAll('[role=gridcell]')].filter(c => c.tabIndex === 0).length") == 1,
          "the grid has not one tab stop")
    status = r.query("status")
    check(len(status) == 1 and props(status[0]).get("live") == "polite", "the status region: %s" % status)
    check(r.said() == "", "something was said before a move: %r" % r.said())

    # An element of the page outside the game keeps the focus while the
    # program's cursor moves; once it is gone, the page's focus follows the
    # program's again.
    page.eval("const i = document.createElement('input'); i.id = 'other'; document.body.appendChild(i); i.focus()")
    for _ in range(3):
        r.key("right", "keyDown")
        r.key("right", "keyUp")
    stop = "[...document.querySelectorAll('[role=gridcell]')].findIndex(c => c.tabIndex === 0)"
    r.wait(lambda: page.eval(stop) == 2, "the grid's tab stop on the program's cursor, the third card")
    check(page.eval("document.activeElement.id") == "other", "the game took the focus from the page's field")
    page.eval("document.getElementById('other').remove()")
    r.key("right", "keyDown")
    r.key("right", "keyUp")
    r.wait(lambda: r.focused() == ["gridcell", "Ligne 1, colonne 4, cachée"], "the page's focus on the fourth card")


def outcome(first, second, pair, left):
    if not pair:
        return "%s, %s, pas de paire" % (first, second)
    rest = "il ne reste aucune paire" if left == 0 else "il reste 1 paire" if left == 1 else "il reste %d paires" % left
    return "%s, %s, paire trouvée, %s" % (first, second, rest)


class Player:
    """Wins a game knowing only what the reader is told."""

    def __init__(self, reader):
        self.r = reader
        self.gone = set()
        self.seen = {}  # card index -> picture, for the cards still in play
        self.shot = False
        reader.p.eval("window.SAID = []; new MutationObserver(() => SAID.push(document.getElementById('said').textContent))"
                      ".observe(document.getElementById('said'), {childList: true, characterData: true, subtree: true})")

    def turn(self, i, hold=False):
        """Brings the focus to the card, turns it with Space and reads what it shows."""
        r = self.r
        r.focus(r.cards()[i][2])
        r.key("space", "keyDown")
        shown = r.wait(lambda: (lambda c: c[1].get("selected") and CARD.match(c[0]).group(3) != "cachée" and c)(r.cards()[i]),
                       "card %d to show its picture" % i)
        check(r.focused() == ["gridcell", shown[0]], "the page's focus is on %s, not on the card turned" % r.focused())
        if not hold:
            r.key("space", "keyUp")
        return CARD.match(shown[0]).group(3)

    def move(self, a, b):
        return self.finish(a, self.turn(a), b)

    def finish(self, a, first, b):
        """The second card of a move whose first is up: read while held,
        before the move is judged; then what the move came to."""
        r = self.r
        second = self.turn(b, hold=True)
        pair = first == second
        if not self.shot:
            self.shot = True
            check(r.unseen_mirror(), "the mirror shows on the page with a card held")
        r.key("space", "keyUp")
        left = (32 - len(self.gone)) // 2 - (1 if pair else 0)
        said = outcome(first, second, pair, left)
        r.wait(lambda: r.said() == said, "the status region to say %r (it says %r)" % (said, r.said()))
        self.seen.pop(a, None)
        self.seen.pop(b, None)
        if not pair:
            self.seen[a], self.seen[b] = first, second
            cards = r.wait(lambda: (lambda c: all(c[i][0].endswith("cachée") for i in (a, b)) and c)(r.cards()),
                           "the cards of a miss to turn back")
            check(not (cards[a][1].get("selected") or cards[b][1].get("selected")), "a card turned back reads as picked")
            return False
        self.gone |= {a, b}
        if len(self.gone) < 32:  # the last pair's window gives way to the end window
            cards = r.cards()
            for i in (a, b):
                check(cards[i][0].endswith(", vide") and cards[i][1].get("disabled"),
                      "the found card reads %r %s" % cards[i][:2])
        return True

    def play(self):
        r = self.r
        # The focus brought to a card brings the program's cursor; the
        # arrows are the game's on the grid: the page's focus follows them.
        r.focus(r.cards()[1][2])
        r.key("right", "keyDown")
        r.key("right", "keyUp")
        r.wait(lambda: r.focused() == ["gridcell", "Ligne 1, colonne 3, cachée"], "the focus on the third card")
        repeated = False
        while len(self.gone) < 32:
            known, pair = {}, None
            for i, pic in self.seen.items():
                if pic in known:
                    pair = (known[pic], i)
                known[pic] = i
            if pair:
                self.move(*pair)
                continue
            fresh = [i for i in range(32) if i not in self.gone and i not in self.seen]
            a = fresh[0]
            first = self.turn(a)
            b = next((i for i, pic in self.seen.items() if pic == first), None)
            b = fresh[1] if b is None else b
            if not self.finish(a, first, b) and not repeated:
                repeated = True
                self.again(a, b)

    def again(self, a, b):
        """The same miss again, by the cards' click() (a reader's activation):
        the same sentence is said anew."""
        r = self.r
        before = len(r.p.eval("SAID"))
        r.click(r.cards()[a][2])
        r.wait(lambda: r.cards()[a][1].get("selected"), "the clicked card to turn up")
        r.click(r.cards()[b][2])
        text = outcome(self.seen[a], self.seen[b], False, 0)
        r.wait(lambda: r.said() == text, "the status region to say %r again (it says %r)" % (text, r.said()))
        after = r.p.eval("SAID")[before:]
        check(after[-2:] == ["", text], "a repeated sentence was not said anew: %s" % after)
        check(all(r.cards()[i][0].endswith("cachée") for i in (a, b)), "the cards of a miss stayed up")


def whole_game(browser):
    """A whole game won through the mirror alone: each card's picture read
    from its name once turned, the second while it is held, each move's
    outcome from the status region; the end window answered with its
    button's click(): the new deal reads face down."""
    r = open_reader(browser)
    # A caption that stays still, so that two looks at the end window compare.
    r.p.send("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
    r.wait(lambda: len(r.cards()) == 32, "the grid")
    Player(r).play()
    dialogs = r.wait(lambda: r.query("dialog"), "the end window in the tree")
    check(len(dialogs) == 1, "%d dialogs" % len(dialogs))
    dialog = r.p.send("DOM.resolveNode", backendNodeId=dialogs[0]["backendDOMNodeId"])["object"]["objectId"]
    buttons = r.query("button", within=dialog)
    check([name(b) for b in buttons] == ["Rejouer une partie", "Quitter ..."],
          "the end window's buttons read %s" % [name(b) for b in buttons])
    texts = [name(n) for n in r.query("StaticText", within=dialog)]
    check("BRAVO !" in texts, "the end window reads %s" % texts)
    r.wait(lambda: r.focused() == ["button", "Rejouer une partie"], "the focus on \"Rejouer une partie\" (it is on %s)"
           % r.focused())
    check(r.unseen_mirror(), "the mirror shows on the page over the end window")
    r.click(buttons[0]["backendDOMNodeId"])
    r.wait(lambda: not r.query("dialog"), "the end window to go")
    cards = r.wait(lambda: (lambda c: all(CARD.match(n).group(3) == "cachée" for n, _, _ in c) and c)(r.cards()),
                   "a new deal face down")
    check(len(cards) == 32 and not any(c[1].get("disabled") or c[1].get("selected") for c in cards),
          "the new deal reads %s" % [c[:2] for c in cards])
    r.wait(lambda: (r.focused() or [""])[0] == "gridcell", "the focus back on the grid (it is on %s)" % r.focused())


def link(browser):
    """Tab brings the focus from the grid to the link; it opens the address
    once, through the program, by Enter and by its click(): the page itself
    never follows it. Shift+F10 opens its menu with "Copier" focused, and
    Enter on it copies the address."""
    r = open_reader(browser)
    page = r.p
    page.send("Browser.grantPermissions", permissions=["clipboardReadWrite", "clipboardSanitizedWrite"],
              origin=browser.server.url.rstrip("/"))
    home = page.eval("location.href")
    page.eval("window.OPENS = 0; const open = window.open;"
              "window.open = function() { ++OPENS; return open.apply(this, arguments); }")
    r.wait(lambda: (r.focused() or [""])[0] == "gridcell", "the focus on the grid")
    r.p.send("Input.dispatchKeyEvent", type="rawKeyDown", windowsVirtualKeyCode=9, key="Tab", code="Tab")
    r.p.send("Input.dispatchKeyEvent", type="keyUp", windowsVirtualKeyCode=9, key="Tab", code="Tab")
    r.wait(lambda: r.focused() == ["a", ADDRESS], "Tab to bring the focus to the link (it is on %s)" % r.focused())
    links = r.query("link")
    check(len(links) == 1 and props(links[0]).get("focused"), "the link reads %s" % links)
    r.key("enter", "keyDown")
    r.key("enter", "keyUp")
    r.click(links[0]["backendDOMNodeId"])
    tabs = lambda: [t for t in browser.tabs() if t["type"] == "page" and t.get("url", "").startswith(ADDRESS)]
    r.wait(lambda: len(tabs()) >= 2, "two tabs at the address")
    time.sleep(0.3)  # what a third opening would take to show
    check(len(tabs()) == 2 and page.eval("OPENS") == 2, "two activations opened %d tabs by %d calls"
          % (len(tabs()), page.eval("OPENS")))
    check(page.eval("location.href") == home, "the page went to %s" % page.eval("location.href"))
    for t in tabs():
        urllib.request.urlopen("http://127.0.0.1:%d/json/close/%s" % (browser.port, t["id"])).read()
    page.send("Page.bringToFront")

    r.wait(lambda: r.focused() == ["a", ADDRESS], "the focus on the link")
    page.send("Input.dispatchKeyEvent", type="rawKeyDown", windowsVirtualKeyCode=121, key="F10", code="F10", modifiers=8)
    page.send("Input.dispatchKeyEvent", type="keyUp", windowsVirtualKeyCode=121, key="F10", code="F10", modifiers=8)
    r.wait(lambda: r.focused() == ["menuitem", "Copier"], "the link's menu, \"Copier\" focused (the focus is on %s)"
           % r.focused())
    check(len(r.query("menu")) == 1, "no menu in the tree")
    r.key("enter", "keyDown")
    r.key("enter", "keyUp")
    r.wait(lambda: not r.query("menu"), "the menu to close")
    text = page.eval("navigator.clipboard.readText()", await_promise=True)
    check(text == ADDRESS, "the clipboard holds %r" % text)
    r.wait(lambda: r.focused() == ["a", ADDRESS], "the focus back on the link (it is on %s)" % r.focused())


SCENARIOS = [tree, whole_game, link]


def main():
    run_scenarios(SCENARIOS)


if __name__ == "__main__":
    main()
