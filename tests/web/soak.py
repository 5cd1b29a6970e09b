#!/usr/bin/env python3
"""A random soak of the page in headless chromium.

    tests/web/soak.py [--seconds 120] [--games 2] [--seed S]   (MIRANDELLE_WEB: the page's folder)

A player who finishes games, learning the faces from the canvas as the page
test's player does, each game with the mouse, a finger or (at one pixel per
CSS pixel) the keys alone; in the mouse's and the finger's games, seeded
random acts between the moves: the link's menu opened (right click or a
finger held) and closed with Escape, its entry, a press on a card (which
must only close it), a press on the page beside the game or the page losing
the keyboard; a rest on the link for its hint, which must go as the pointer
leaves for a card or off the page; clicks on the link; arrows, Home and End;
moves anywhere, off the page too; the viewport resized. Between games the
screen's density may change (1, 2 or 3 device pixels per CSS pixel), and the
end window is answered with the mouse, a finger or Enter.

Checked all along: every press on a card and every answer to the end window
is answered within 3 s (else reported as a lost click, with the acts before
it, and tried again; the run fails at the end if any was lost); every click
on the link opens the address once; no exception, console error or browser
error. Memory, read as each game starts, after a full collection: the
program's memory (the WebAssembly memory, which only grows) and the page's
DOM nodes and listeners must not grow from the tenth game on, nor the JS heap
by more than 64 KiB, in a run long enough to play more than ten; from the
second game on, the JS heap must not grow by 2 MB.
"""

import argparse
import os
import random
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Browser  # noqa: E402
from test_page import BOARD, CELL_H, CELL_W, CELLS, CLIENT, COLS, END, FRAME, LINK, PLAY_AGAIN, ROWS  # noqa: E402
from test_page import HELPERS, Failure, KeyboardPlayer, Player, check  # noqa: E402

ANSWER = 3.0  # seconds within which a click is answered, or it was lost
TIMEOUT = 10.0
DOUBLE_CLICK = 0.6  # seconds: a little more than the double-click time
ADDRESS = "http://www.example.com/"
HEAP_SLACK = 2 << 20
STEADY_FROM_GAME = 10
STEADY_HEAP_SLACK = 64 << 10
COPY = (20, 10)  # "Copier" in the link's menu

# The windows at whatever scale the page draws them: k is the canvas's pixels
# per logical pixel; a point is given in logical pixels of its window.
SOAK_HELPERS = r"""
window.S = {
  canvases: () => [...document.querySelectorAll('#stage canvas')],
  of: (w, h) => S.canvases().find(c => !c.hidden && [1, 2, 3].some(k => c.width === w * k && c.height === h * k)),
  main: () => S.canvases().find(c => [1, 2, 3].some(k => c.width === %d * k && c.height === %d * k)),
  k: () => S.main().width / %d,
  at: (c, x, y) => { const r = c.getBoundingClientRect(), z = r.width / (c.width / S.k());
                     return [r.left + (x + 0.5) * z, r.top + (y + 0.5) * z]; },
  popup: () => S.canvases().find(c => !c.hidden && c.classList.contains('popup')),
  cells: () => { const c = S.main(), k = S.k(), g = c.getContext('2d'), out = [];
    for (let r = 0; r < %d; ++r) for (let q = 0; q < %d; ++q)
      out.push(T.print(g.getImageData(k * (%d + q * %d + %d), k * (%d + r * %d + %d), k * (%d - 2 * %d), k * (%d - 2 * %d)).data));
    return out; },
};
""" % (CLIENT[0], CLIENT[1], CLIENT[0], ROWS, COLS, BOARD[0], CELL_W, FRAME, BOARD[1], CELL_H, FRAME,
       CELL_W, FRAME, CELL_H, FRAME)
# The page's address opener, counted and stood in for: no tab is opened.
# Counted, not kept: a list of every address would grow the heap the soak watches.
OPENER = ("window.OPENED = 0; window.WRONG = []; window.open = function(url) { ++OPENED;"
          " if (String(url) !== %r) WRONG.push(String(url));"
          " return {set opener(v) {}, get opener() { return null; }}; }" % ADDRESS)


class SoakPlayer(Player):
    """The page test's player, on any scale and device, with random acts between its moves."""

    def __init__(self, page, soak, device):
        super().__init__(page, device=device)
        self.soak = soak
        self.rng = soak.rng

    def at(self, x, y):
        return tuple(self.p.eval("S.at(S.main(), %s, %s)" % (x, y)))

    def cells(self):
        return self.p.eval("S.cells()")

    def turn_up(self, cell, hold=False):
        """A press the canvas does not answer is a lost click: reported, then tried again."""
        i = CELLS.index(cell)
        self.press(cell)
        self.soak.note("press on card %s (%s)" % (cell, self.device))
        try:
            seen = self.wait_cells(lambda s: s[i] != self.back, "card %s to turn up" % (cell,), timeout=ANSWER)
        except Failure:
            self.release(cell)
            self.soak.lose("the press on card %s (%s)" % (cell, self.device))
            self.press(cell)
            seen = self.wait_cells(lambda s: s[i] != self.back, "card %s to turn up on the second try" % (cell,),
                                   timeout=TIMEOUT)
        if not hold:
            self.release(cell)
            self.soak.note("release")
            self.soak.between(self)
        return seen[i]


class Soak:
    def __init__(self, browser, page, rng):
        self.b, self.p, self.rng = browser, page, rng
        self.lost, self.recent, self.links = [], [], 0
        self.last_link_click = 0.0
        self.errors = []
        self.width, self.height, self.scale = 900, 640, 1

    # ---- reports ----

    def note(self, act):
        self.recent = (self.recent + [act])[-6:]

    def lose(self, what):
        report = "LOST CLICK: %s did nothing, after: %s" % (what, "; ".join(self.recent) or "nothing")
        print(report, flush=True)
        self.lost.append(report)

    def take_errors(self):
        """Exceptions, console errors and the browser's errors since the last call."""
        self.p.send("Runtime.evaluate", expression="0")
        for e in self.p.events:
            m, params = e["method"], e.get("params", {})
            if m == "Runtime.exceptionThrown":
                d = params["exceptionDetails"]
                self.errors.append("exception: %s" % d.get("exception", {}).get("description", d.get("text")))
            elif m == "Runtime.consoleAPICalled" and params["type"] in ("error", "assert"):
                self.errors.append("console: %s" % " ".join(str(a.get("value", a.get("description")))
                                                             for a in params["args"]))
            elif m == "Log.entryAdded" and params["entry"]["level"] == "error":
                self.errors.append("browser: %s" % params["entry"]["text"])
        del self.p.events[:]
        check(not self.errors, "errors in the page after: %s\n%s" % ("; ".join(self.recent), "\n".join(self.errors)))

    def answered(self, expression):
        """Whether the page's expression (or a function of none) comes true within ANSWER seconds."""
        test = expression if callable(expression) else lambda: self.p.eval(expression)
        end = time.monotonic() + ANSWER
        while time.monotonic() < end:
            if test():
                return True
            time.sleep(0.02)
        return False

    # ---- input ----

    def mouse_move(self, x, y):
        self.p.mouse("mouseMoved", x, y, button="none")

    def tap(self, x, y):
        self.p.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.p.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def key(self, code):
        self.p.send("Input.dispatchKeyEvent", type="rawKeyDown", windowsVirtualKeyCode=code, nativeVirtualKeyCode=code)
        self.p.send("Input.dispatchKeyEvent", type="keyUp", windowsVirtualKeyCode=code, nativeVirtualKeyCode=code)

    def link(self, dx=0):
        return self.p.eval("S.at(S.main(), %d, %d)" % (LINK[0] + dx, LINK[1]))

    # ---- the acts between moves ----

    def between(self, player):
        for _ in range(self.rng.randrange(3)):
            self.rng.choice([self.wander, self.open_menu, self.rest_on_link, self.click_link, self.arrows,
                             self.resize])(player)

    def wander(self, player):
        for _ in range(self.rng.randrange(1, 4)):
            self.mouse_move(self.rng.uniform(-20, self.width + 20), self.rng.uniform(-20, self.height + 20))
        self.note("moves")

    def open_menu(self, player):
        """The link's menu, by a right click or a finger held on the link, closed one of five ways."""
        x, y = self.link(self.rng.randrange(-30, 30))
        by_finger = self.rng.random() < 0.3
        if by_finger:
            self.p.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        else:
            self.p.click(x, y, button="right")
        if not self.answered("!!S.popup()"):
            if by_finger:
                self.p.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
            self.lose("the %s on the link" % ("finger held" if by_finger else "right click"))
            self.p.click(x, y, button="right")
            self.p.wait_until("!!S.popup()", what="the link's menu on the second try", timeout=TIMEOUT)
        elif by_finger:
            self.p.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        left, top = self.p.eval("S.at(S.main(), 0, 0)")
        room = left > 4 or top > 4
        way = self.rng.randrange(5 if room else 4)
        if way == 0:
            self.key(27)
            what = "Escape"
        elif way == 1:
            cx, cy = self.p.eval("S.at(S.popup(), %d, %d)" % COPY)
            (self.tap if by_finger else self.p.click)(cx, cy)
            what = "Copier"
        elif way == 2:
            backs = [c for c, f in zip(CELLS, player.cells()) if f == player.back]
            cell = self.rng.choice(backs)
            (self.tap if by_finger else self.p.click)(*player.center(cell))
            what = "a press on card %s" % (cell,)
            self.p.wait_until("!S.popup()", what="the menu to close on %s" % what, timeout=TIMEOUT)
            check(player.cells()[CELLS.index(cell)] == player.back, "the press that closed the menu turned %s up"
                  % (cell,))
        elif way == 3:
            self.p.eval("window.dispatchEvent(new Event('blur'))")
            what = "the page losing the keyboard"
        else:
            self.p.click(self.rng.uniform(0, max(1, left - 1)), self.rng.uniform(0, max(1, top - 1)))
            what = "a press beside the game"
        self.p.wait_until("!S.popup()", what="the menu to close on %s" % what, timeout=TIMEOUT)
        self.note("menu opened (%s), closed by %s" % ("finger" if by_finger else "right click", what))

    def rest_on_link(self, player):
        """The hint shows on a rest, and goes at once as the pointer leaves for a card or off the page."""
        # From elsewhere: after a press on the link its hint waits for the pointer to leave it.
        x, y = self.link()
        self.mouse_move(*self.p.eval("S.at(S.main(), 60, 60)"))
        self.mouse_move(x - 3, y)
        self.mouse_move(x, y)
        self.p.wait_until("S.canvases().some(c => !c.hidden && c.classList.contains('hint'))", what="the link's hint",
                          timeout=TIMEOUT)
        if self.rng.random() < 0.5:
            to, where = player.center(self.rng.choice(CELLS)), "a card"
        else:
            to, where = self.rng.choice([(x, -1), (-1, y), (self.width + 1, y), (x, self.height + 1)]), "off the page"
        self.mouse_move(*to)
        if not self.answered("!S.canvases().some(c => !c.hidden && c.classList.contains('hint'))"):
            raise Failure("the hint stayed as the pointer left the link for %s, after: %s"
                          % (where, "; ".join(self.recent)))
        self.note("rested on the link, left for %s" % where)

    def click_link(self, player):
        time.sleep(max(0.0, self.last_link_click + DOUBLE_CLICK - time.monotonic()))
        x, y = self.link(self.rng.randrange(-30, 30))
        self.p.click(x, y)
        self.last_link_click = time.monotonic()
        # The count is compared here: an expression of the page's made anew for each click
        # would be a script of its own, kept by the page's engine for a while.
        if not self.answered(lambda: self.p.eval("OPENED") > self.links):
            self.lose("the click on the link")
            time.sleep(DOUBLE_CLICK)
            self.p.click(x, y + 1)
            end = time.monotonic() + TIMEOUT
            while self.p.eval("OPENED") <= self.links:
                check(time.monotonic() < end, "the address not opened on the second click")
                time.sleep(0.02)
        self.links += 1
        self.note("link clicked")

    def arrows(self, player):
        for _ in range(3):
            self.key(self.rng.choice([37, 38, 39, 40, 36, 35]))
        self.note("arrows")

    def resize(self, player, scale=None):
        old = (self.width, self.height)
        while (self.width, self.height) == old:
            self.width, self.height = self.rng.randrange(320, 1300), self.rng.randrange(300, 900)
        if scale:
            self.scale = scale
        mobile = self.width < 600
        self.p.send("Emulation.setDeviceMetricsOverride", width=self.width, height=self.height,
                    deviceScaleFactor=self.scale, mobile=mobile)
        # A person aims at what is shown: the page's resize handler runs before the next frame.
        self.p.wait_until("innerWidth === %d && innerHeight === %d" % (self.width, self.height),
                          what="the viewport resized", timeout=TIMEOUT)
        self.p.eval("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))", await_promise=True)
        self.note("viewport %dx%d at %dx" % (self.width, self.height, self.scale))

    # ---- a game and its end ----

    def new_scale(self, scale):
        self.resize(None, scale)
        self.p.wait_until("S.k() === %d" % scale, what="the windows drawn at %dx" % scale, timeout=TIMEOUT)
        self.note("density %dx" % scale)

    def game(self):
        device = self.rng.choice(["mouse", "mouse", "touch", "keys"])
        if device == "keys":
            if self.scale != 1:
                self.new_scale(1)
            KeyboardPlayer(self.p).play()
            self.note("a game with the keys")
        else:
            SoakPlayer(self.p, self, device).play()
        self.p.wait_until("!!S.of(%d, %d) && S.main().hidden" % END, what="the end window", timeout=TIMEOUT)

    def play_again(self, games):
        # Every density within the first games: what each first sets up is in place by the tenth.
        if games <= 3 or self.rng.random() < 0.3:
            self.new_scale((2, 3, 1)[games - 1] if games <= 3 else
                           self.rng.choice([k for k in (1, 2, 3) if k != self.scale]))
            self.p.wait_until("!!S.of(%d, %d)" % END, what="the end window at the new density", timeout=TIMEOUT)
        how = self.rng.choice(["mouse", "touch", "Enter"])
        x, y = self.p.eval("S.at(S.of(%d, %d), %d, %d)" % (END + PLAY_AGAIN))
        if how == "Enter":
            self.key(13)
        elif how == "touch":
            self.tap(x, y)
        else:
            self.p.click(x, y)
        if not self.answered("!S.main().hidden && !S.of(%d, %d)" % END):
            self.lose('"Rejouer une partie" by %s' % how)
            self.p.click(x, y)
            self.p.wait_until("!S.main().hidden", what="the main window on the second try", timeout=TIMEOUT)
        self.note("played again (%s)" % how)

    def memory(self):
        """What the page holds once collected: JS heap, the program's memory, DOM nodes, listeners."""
        self.p.send("HeapProfiler.collectGarbage")
        heap = self.p.send("Runtime.getHeapUsage")["usedSize"]
        metrics = {m["name"]: m["value"] for m in self.p.send("Performance.getMetrics")["metrics"]}
        return {"heap": int(heap), "wasm": self.p.eval("HEAPU8.length"), "nodes": int(metrics["Nodes"]),
                "listeners": int(metrics["JSEventListeners"])}


def check_steady(marks):
    """From the STEADY_FROM_GAME-th game on: the program's memory, the nodes and
    the listeners never above what they were then, the JS heap within its slack."""
    if len(marks) <= STEADY_FROM_GAME + 1:
        print("soak: %d games, fewer than %d: the steady memory was not checked"
              % (len(marks) - 1, STEADY_FROM_GAME + 1), flush=True)
        return
    base = marks[STEADY_FROM_GAME]
    for key, slack in (("wasm", 0), ("nodes", 0), ("listeners", 0), ("heap", STEADY_HEAP_SLACK)):
        values = [m[key] for m in marks]
        peak = max(range(STEADY_FROM_GAME, len(marks)), key=lambda i: values[i])
        check(values[peak] <= base[key] + slack, "%s grew by %d between game %d (%d) and game %d (%d), more than %d "
              "allowed; at each game: %s" % (key, values[peak] - base[key], STEADY_FROM_GAME, base[key], peak,
                                              values[peak], slack, values))
        print("soak: %s from game %d to game %d: %d, at most %+d" % (key, STEADY_FROM_GAME, len(marks) - 1,
                                                                    base[key], values[peak] - base[key]), flush=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--seconds", type=float, default=120, help="play for this long, then finish the game")
    ap.add_argument("--games", type=int, default=2, help="play at least this many games")
    ap.add_argument("--seed", type=int, default=random.SystemRandom().randrange(1 << 32))
    args = ap.parse_args()
    print("soak: seed %d (replay: --seed %d)" % (args.seed, args.seed), flush=True)
    rng = random.Random(args.seed)
    start = time.monotonic()
    with Browser() as browser:
        page = browser.open(width=900, height=640, touch=True)
        soak = Soak(browser, page, rng)
        try:
            page.send("Log.enable")
            page.send("Performance.enable")
            page.send("Browser.grantPermissions", permissions=["clipboardReadWrite", "clipboardSanitizedWrite"],
                      origin=browser.server.url.rstrip("/"))
            page.wait_until("document.querySelector('#stage canvas:not([hidden])') !== null", what="the main window")
            page.eval(HELPERS)
            page.eval(SOAK_HELPERS)
            page.eval(OPENER)
            games, marks = 0, []
            while True:
                page.wait_until("!!S.main() && !S.main().hidden && new Set(S.cells()).size === 1",
                                what="a full deal face down", timeout=TIMEOUT)
                soak.take_errors()
                marks.append(soak.memory())
                if time.monotonic() - start > args.seconds and games >= max(1, args.games):
                    break
                soak.game()
                games += 1
                soak.play_again(games)
            opened, wrong = page.eval("OPENED"), page.eval("WRONG")
            print("soak: %d games, %d link clicks, %d clicks lost in %.0f s" % (games, soak.links, len(soak.lost),
                                                                               time.monotonic() - start))
            print("soak: at each new game, JS heap (KiB) %s; program's memory (KiB) %s; DOM nodes %s; listeners %s"
                  % ([m["heap"] // 1024 for m in marks], [m["wasm"] // 1024 for m in marks],
                     [m["nodes"] for m in marks], [m["listeners"] for m in marks]), flush=True)
            check(not soak.lost, "%d clicks lost (seed %d):\n%s" % (len(soak.lost), args.seed, "\n".join(soak.lost)))
            check(opened == soak.links and not wrong, "%d link clicks opened %d addresses, of which wrong: %s"
                  % (soak.links, opened, wrong[:3]))
            if len(marks) > 2:
                check(max(m["heap"] for m in marks[2:]) <= marks[1]["heap"] + HEAP_SLACK,
                      "the JS heap grew: %s KiB" % [m["heap"] // 1024 for m in marks])
            check_steady(marks)
        except Exception:
            shot = os.environ.get("MIRANDELLE_SHOTS")
            if shot:
                import base64
                with open(os.path.join(shot, "soak-failure.png"), "wb") as f:
                    f.write(base64.b64decode(page.send("Page.captureScreenshot", format="png")["data"]))
            print("soak: failed after: %s (seed %d)" % ("; ".join(soak.recent) or "the start", args.seed),
                  file=sys.stderr)
            raise
    print("soak: nothing lost, nothing leaked (seed %d)" % args.seed)


if __name__ == "__main__":
    main()
