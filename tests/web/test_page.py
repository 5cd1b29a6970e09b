#!/usr/bin/env python3
"""The game's page in a real browser, as a person plays it: the first frame,
then whole games. One chromium for the whole run, a fresh tab per scenario.

    tests/web/test_page.py [SCENARIO ...]      (MIRANDELLE_WEB: the page's folder, default build-web/site)

The program's pixels are read from its canvases (what it presented); the
first frame is also checked on the browser's own screenshot.
"""

import base64
import os
import re
import struct
import sys
import time
from collections import deque

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Failure, TImage, run_scenarios  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CLIENT = (652, 423)
BOARD = (6, 136)
CELL_W, CELL_H, COLS, ROWS = 80, 70, 8, 4
NAVY = (0, 0, 128)
CELLS = [(c, r) for r in range(ROWS) for c in range(COLS)]
FRAME = 3  # the keyboard cursor's frame, in pixels from the cell's edge
YELLOW = (255, 255, 0)
LINK = (332 + 84, 97 + 10)  # the middle of the link in the main window
END = (239 + 6, 276 + 6)  # the end window, frame included
PLAY_AGAIN, QUIT = (3 + 47 + 72, 3 + 192 + 16), (3 + 47 + 72, 3 + 232 + 16)

# Reads the program's windows from the page: each canvas by its size, and a
# cell's pixels as a short fingerprint (FNV-1a over its bytes).
HELPERS = r"""
window.T = {
  main: () => [...document.querySelectorAll('#stage canvas')].find(c => c.width === %d && c.height === %d),
  shown: (w, h) => [...document.querySelectorAll('#stage canvas')].find(c => !c.hidden && c.width === w && c.height === h),
  box: c => { const r = c.getBoundingClientRect(); return [r.left, r.top, r.width / c.width]; },
  pixels: (c, x, y, w, h) => c.getContext('2d').getImageData(x, y, w, h).data,
  print: d => { let h = 0x811c9dc5; for (let i = 0; i < d.length; ++i) { h ^= d[i]; h = Math.imul(h, 16777619) >>> 0; } return h; },
  // Inside the keyboard cursor's frame: a cell looks the same with the cursor on it or not.
  cells: (inset = %d) => { const c = T.main(); const out = [];
    for (let r = 0; r < %d; ++r) for (let k = 0; k < %d; ++k)
      out.push(T.print(T.pixels(c, %d + k * %d + inset, %d + r * %d + inset, %d - 2 * inset, %d - 2 * inset)));
    return out; },
  visible: cls => [...document.querySelectorAll('#stage canvas.' + cls)].filter(c => !c.hidden).length,
};
""" % (CLIENT[0], CLIENT[1], FRAME, ROWS, COLS, BOARD[0], CELL_W, BOARD[1], CELL_H, CELL_W, CELL_H)


def check(condition, message):
    if not condition:
        raise Failure(message)


def strip_back(scale=1):
    """The back of a card, tile 0 of the strip for the scale, as RGBA rows top-down."""
    name = "cards.bmp" if scale == 1 else "cards@%dx.bmp" % scale
    data = open(os.path.join(SOURCE, "resources", name), "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    check(bits in (24, 32), "%s is %d-bit" % (name, bits))
    step = bits // 8
    stride = (width * step + 3) // 4 * 4
    out = bytearray()
    for y in range(abs(height)):
        row = offset + (abs(height) - 1 - y if height > 0 else y) * stride
        for x in range(CELL_W * scale):
            b, g, r = data[row + x * step:row + x * step + 3]
            out += bytes((r, g, b, 255))
    return bytes(out)


class Player:
    """Plays on the main window's canvas with the page's pointer events."""

    def __init__(self, page, device="mouse"):
        self.p = page
        self.device = device
        page.eval(HELPERS)
        self.back = None
        self.gone = set()

    def at(self, x, y):
        """The viewport point (CSS pixels) of the main window's logical point."""
        left, top, k = self.p.eval("T.box(T.main())")
        return left + (x + 0.5) * k, top + (y + 0.5) * k

    def center(self, cell):
        return self.at(BOARD[0] + cell[0] * CELL_W + CELL_W // 2, BOARD[1] + cell[1] * CELL_H + CELL_H // 2)

    def cells(self):
        return self.p.eval("T.cells()")

    def wait_cells(self, test, what, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            seen = self.cells()
            if test(seen):
                return seen
            time.sleep(0.01)
        raise Failure("timed out waiting for " + what)

    def press(self, cell):
        x, y = self.center(cell)
        if self.device == "touch":
            self.p.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        else:
            self.p.mouse("mouseMoved", x, y, button="none")
            self.p.mouse("mousePressed", x, y)

    def release(self, cell):
        x, y = self.center(cell)
        if self.device == "touch":
            self.p.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        else:
            self.p.mouse("mouseReleased", x, y)

    def turn_up(self, cell, hold=False):
        i = CELLS.index(cell)
        self.press(cell)
        seen = self.wait_cells(lambda s: s[i] != self.back, "card %s to turn up" % (cell,))
        if not hold:
            self.release(cell)
        return seen[i]

    def play(self):
        """Plays every pair, learning faces as it turns them; checks each move
        on the canvas: the second card shows while held, a miss turns both
        down, a pair leaves the board."""
        self.back = self.wait_cells(lambda s: len(set(s)) == 1, "a full deal face down")[0]
        empty = None
        known, unseen, pairs = {}, list(CELLS), 0
        while pairs < 16:
            twin = next(((a, b) for a in known for b in known if a != b and known[a] == known[b]), None)
            if twin:
                a, b = twin
                self.turn_up(a)
                self.turn_up(b, hold=True)
                del known[a], known[b]
            else:
                check(unseen, "every card seen and %d pairs left" % (16 - pairs))
                a = unseen.pop(0)
                fa = self.turn_up(a)
                b = next((c for c, f in known.items() if f == fa), None)
                if b is None:
                    b = unseen.pop(0)
                    fb = self.turn_up(b, hold=True)
                    if fb != fa:
                        self.release(b)
                        ia, ib = CELLS.index(a), CELLS.index(b)
                        self.wait_cells(lambda s: s[ia] == self.back and s[ib] == self.back,
                                        "cards %s %s to turn face down" % (a, b))
                        known[a], known[b] = fa, fb
                        continue
                else:
                    self.turn_up(b, hold=True)
                    del known[b]
            pairs += 1
            self.release(b)
            self.gone |= {a, b}
            if pairs == 16:
                break
            ia, ib = CELLS.index(a), CELLS.index(b)
            seen = self.wait_cells(lambda s: s[ia] == s[ib] and s[ia] != self.back and (empty is None or s[ia] == empty),
                                   "the pair %s %s to leave the board" % (a, b))
            empty = seen[ia]


class KeyboardPlayer(Player):
    """Turns cards with the keys alone: Home shows the cursor, the arrows, Home
    and End take it over the cards in play, space or Enter held turns a card."""

    KEYS = {"Home": 36, "End": 35, "Left": 37, "Up": 38, "Right": 39, "Down": 40}

    def __init__(self, page):
        super().__init__(page)
        self.cursor, self.shown, self.presses, self.held = (0, 0), False, 0, None

    def moved(self, cell, key):
        order = CELLS
        here = order.index(cell)
        ahead = {"Home": order, "End": order[::-1], "Right": order[here + 1:], "Left": order[:here][::-1],
                 "Down": order[here + COLS::COLS], "Up": order[here - COLS::-COLS] if here >= COLS else []}[key]
        return next((c for c in ahead if c not in self.gone), cell)

    def keys_to(self, target):
        paths, todo = {self.cursor: []}, deque([self.cursor])
        while todo:
            cell = todo.popleft()
            if cell == target:
                return paths[cell]
            for key in self.KEYS:
                nxt = self.moved(cell, key)
                if nxt not in paths:
                    paths[nxt] = paths[cell] + [key]
                    todo.append(nxt)
        raise Failure("no keys lead to %s" % (target,))

    def key(self, kind, code):
        self.p.send("Input.dispatchKeyEvent", type=kind, windowsVirtualKeyCode=code, nativeVirtualKeyCode=code)

    def press(self, cell):
        if not self.shown:
            self.key("rawKeyDown", 36)
            self.key("keyUp", 36)
            self.cursor, self.shown = self.moved(self.cursor, "Home"), True
        for k in self.keys_to(cell):
            self.key("rawKeyDown", self.KEYS[k])
            self.key("keyUp", self.KEYS[k])
        self.cursor = cell
        x, y = BOARD[0] + cell[0] * CELL_W + 1, BOARD[1] + cell[1] * CELL_H + 1
        self.p.wait_until("Array.from(T.pixels(T.main(), %d, %d, 1, 1)).slice(0, 3).join() === '255,255,0'" % (x, y),
                          what="the cursor on %s" % (cell,))
        self.held = (32, 13)[self.presses % 2]
        self.presses += 1
        self.key("rawKeyDown", self.held)

    def release(self, cell):
        self.key("keyUp", self.held)


def end_window_shown(page):
    return "!!T.shown(%d, %d) && T.main().hidden" % END


def open_page(browser, **kw):
    page = browser.open(**kw)
    page.wait_until("document.querySelector('#stage canvas:not([hidden])') !== null", what="the main window")
    page.eval(HELPERS)
    return page


def open_scaled(browser, k, **kw):
    """The page on a screen of k device pixels per CSS pixel, its main window drawn at that scale."""
    page = browser.open(scale=k, **kw)
    page.wait_until("document.querySelector('#stage canvas:not([hidden])') !== null", what="the main window")
    page.eval(HELPERS.replace("c.width === %d && c.height === %d" % CLIENT,
                              "c.width === %d && c.height === %d" % (k * CLIENT[0], k * CLIENT[1])))
    page.wait_until("!!T.main()", what="the main window at %dx" % k)
    return page


def click_in(page, canvas, point, button="left"):
    left, top, k = page.eval("T.box(%s)" % canvas)
    page.click(left + (point[0] + 0.5) * k, top + (point[1] + 0.5) * k, button=button)


# ---------------------------------------------------------------- scenarios

def link_hand(page):
    """The address of the picture the link's cursor shows, the pointer moved onto the link."""
    left, top, k = page.eval("T.box(T.main())")
    page.mouse("mouseMoved", left + LINK[0] * k, top + LINK[1] * k, button="none")
    page.wait_until("getComputedStyle(T.main()).cursor.includes('blob:')", what="the hand on the link")
    return page.eval("getComputedStyle(T.main()).cursor").split('"')[1]


def first_frame(browser):
    """Navy, the two panels, and 32 backs equal to the strip's back pixel for pixel, on the screen."""
    page = browser.open(width=800, height=600)
    page.wait_until("document.querySelector('#stage canvas:not([hidden])') !== null", what="the main window")
    page.eval(HELPERS)
    back = strip_back()
    page.wait_until("new Set(T.cells(0)).size === 1", what="a full deal face down")
    check(page.eval("document.title") == "Mirandelle", "the page's title is %r" % page.eval("document.title"))
    drawn = bytes(page.eval("Array.from(T.pixels(T.main(), %d, %d, %d, %d))" % (BOARD[0], BOARD[1], CELL_W, CELL_H)))
    check(drawn == back, "the first card is not the strip's back, pixel for pixel")
    # What the browser shows, not only what the program put in its canvas.
    left, top, k = page.eval("T.box(T.main())")
    check(k == 1, "the window is scaled by %s in a viewport that holds it" % k)
    shot = page.screenshot()
    at = lambda x, y: shot.pixel(int(left) + x, int(top) + y)  # noqa: E731
    check(at(2, 2) == NAVY and at(CLIENT[0] - 1, CLIENT[1] - 1) == NAVY, "the window's corners are not navy")
    check(len({at(x, y) for x in range(10, 190, 7) for y in range(10, 125, 7)}) > 16, "the logo panel shows no picture")
    check(at(300, 12) == (192, 192, 192), "the title panel is not grey")
    for col, row in ((0, 0), (7, 3)):
        x, y = BOARD[0] + col * CELL_W, BOARD[1] + row * CELL_H
        for dx, dy in ((5, 5), (40, 35), (70, 60)):
            i = ((dy * CELL_W) + dx) * 4
            check(at(x + dx, y + dy) == tuple(back[i:i + 3]), "card %s on the screen differs from the strip" % ((col, row),))

    # A card turned sends its cell to the screen, not the window.
    page.eval("window.PUTS = []; const put = CanvasRenderingContext2D.prototype.putImageData;"
              "CanvasRenderingContext2D.prototype.putImageData = function(d, x, y) {"
              " PUTS.push([d.width, d.height]); put.apply(this, arguments); }")
    player = Player(page)
    player.back = page.eval("T.cells()")[0]
    player.turn_up(CELLS[5])
    puts = page.eval("PUTS")
    check(puts and all(w * h <= CELL_W * CELL_H for w, h in puts), "a card turned sent %s to the screen" % puts)


def play_mouse(browser):
    """A whole game with the mouse, to the end window; it plays again, and
    quits: the page says so, and starts again on request."""
    page = open_page(browser, width=800, height=600)
    hand = link_hand(page)
    Player(page).play()
    page.wait_until(end_window_shown(page), what="the end window in the main window's place")
    check(page.eval("document.title") == "Mirandelle", "the title changed with the end window")
    click_in(page, "T.shown(%d, %d)" % END, PLAY_AGAIN)
    page.wait_until("!T.main().hidden && !T.shown(%d, %d)" % END, what="the main window back, the end window gone")
    Player(page).play()
    page.wait_until(end_window_shown(page), what="the end window after the second game")
    click_in(page, "T.shown(%d, %d)" % END, QUIT)
    page.wait_until("!document.getElementById('ended').hidden", what="the page to say the game has ended")
    check(page.eval("document.querySelectorAll('#stage canvas').length") == 0, "windows left after quitting")
    check("terminée" in page.eval("document.getElementById('ended').textContent"), "the ending line is not French")
    # Nothing listens any more: a click where the board was does nothing at all.
    page.click(300, 300)
    check(page.eval("document.querySelectorAll('#stage canvas').length") == 0, "the ended program answered a click")
    page.eval("document.querySelector('#ended button').click()")
    page.wait_until("T.main() && !T.main().hidden && new Set(T.cells()).size === 1", what="a new game after starting again")
    # The ended program's hand went with it; the new one has its own.
    again = link_hand(page)
    check(again != hand, "the program started again shows the ended one's hand")
    check(not page.eval("(i => (i.src = %r, i.decode().then(() => true, () => false)))(new Image())" % hand,
                        await_promise=True), "the ended program's hand is still held by the page")


def play_touch(browser):
    """A whole game with a finger on a phone held upright: the game keeps its
    shape, scaled down to the viewport's width, centred, never scrolled."""
    page = open_page(browser, width=360, height=640, mobile=True, touch=True)
    left, top, k = page.eval("T.box(T.main())")
    check(abs(k - 360 / CLIENT[0]) < 0.01, "the game is scaled by %.3f in a viewport 360 wide" % k)
    check(abs(left) < 1 and abs(top - (640 - CLIENT[1] * k) / 2) < 1, "the game is not centred: %s" % ((left, top),))
    check(page.eval("document.scrollingElement.scrollWidth <= innerWidth && "
                    "document.scrollingElement.scrollHeight <= innerHeight"), "the page scrolls")
    Player(page, device="touch").play()
    page.wait_until(end_window_shown(page), what="the end window")


def touch_hold(browser):
    """A finger held on a card keeps it shown for as long as it stays; held
    on the link it opens the game's own menu, and lifting it opens nothing;
    a tap on "Copier" copies the address."""
    page = open_page(browser, width=800, height=600, mobile=True, touch=True)
    page.send("Browser.grantPermissions", permissions=["clipboardReadWrite", "clipboardSanitizedWrite"],
              origin=browser.server.url.rstrip("/"))
    player = Player(page, device="touch")
    player.back = player.wait_cells(lambda s: len(set(s)) == 1, "a full deal face down")[0]
    player.turn_up(CELLS[0])
    second = player.turn_up(CELLS[1], hold=True)
    time.sleep(1.2)
    check(player.cells()[1] == second and page.eval("T.visible('popup')") == 0,
          "the second card held by a finger did not stay shown")
    player.release(CELLS[1])
    player.wait_cells(lambda s: (s[0] == player.back and s[1] == player.back) or s[0] == s[1], "the move to be judged")

    left, top, k = page.eval("T.box(T.main())")
    x, y = left + LINK[0] * k, top + LINK[1] * k
    before = len(browser.tabs())
    page.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
    page.wait_until("T.visible('popup') === 1", what="the link's menu under a finger held still")
    page.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
    time.sleep(0.5)
    check(len(browser.tabs()) == before, "lifting the finger from the link opened it")
    check(page.eval("T.visible('popup')") == 1, "lifting the finger closed the menu")
    menu = "[...document.querySelectorAll('#stage canvas.popup')].find(c => !c.hidden)"
    mleft, mtop, mk = page.eval("T.box(%s)" % menu)
    page.touch(mleft + 20 * mk, mtop + 10 * mk)
    page.wait_until("T.visible('popup') === 0", what="the menu to close")
    text = page.eval("navigator.clipboard.readText()", await_promise=True)
    check(text == "http://www.example.com/", "the clipboard holds %r" % text)


def tap_no_flash(browser):
    """On a phone, a tap on a card leaves the navy around the cards navy on
    the screen: no tint of the browser's over the tapped window, even for a
    moment (sampled at once after each tap)."""
    k = 3
    page = open_scaled(browser, k, width=360, height=740, mobile=True, touch=True)
    left, top, z = page.eval("T.box(T.main())")
    z *= k  # CSS pixels per logical pixel
    # Navy: the window's corner, and the margin left of the board.
    spots = [(2, 2), (2, BOARD[1] + CELL_H // 2), (CLIENT[0] - 3, CLIENT[1] - 3)]

    def navy_on_screen():
        seen = []
        for x, y in spots:
            data = page.send("Page.captureScreenshot", format="png",
                             clip={"x": left + x * z, "y": top + y * z, "width": 1, "height": 1, "scale": 1})["data"]
            seen.append(TImage(base64.b64decode(data)).pixel(0, 0))
        return seen

    check(navy_on_screen() == [NAVY] * len(spots), "no navy before a tap: %s" % navy_on_screen())
    for n, cell in enumerate(CELLS[:5]):
        x = left + (BOARD[0] + cell[0] * CELL_W + CELL_W // 2) * z
        y = top + (BOARD[1] + cell[1] * CELL_H + CELL_H // 2) * z
        page.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        page.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        for _ in range(3):
            seen = navy_on_screen()
            check(seen == [NAVY] * len(spots), "tap %d on %s: the navy reads %s" % (n + 1, cell, seen))
        time.sleep(0.3)


def play_keyboard(browser):
    """A whole game with the keys alone, then Enter on the end window plays again."""
    page = open_page(browser, width=800, height=600)
    KeyboardPlayer(page).play()
    page.wait_until(end_window_shown(page), what="the end window")
    page.send("Input.dispatchKeyEvent", type="rawKeyDown", windowsVirtualKeyCode=13)
    page.send("Input.dispatchKeyEvent", type="keyUp", windowsVirtualKeyCode=13)
    page.wait_until("!T.main().hidden && new Set(T.cells()).size === 1", what="a new deal after Enter")


def drag_out(browser):
    """A press dragged off the window and released outside it (on the page,
    beyond the viewport), for each button and a finger: the window holds the
    pointer (its canvas takes the capture, and with it every move and the
    release, wherever they happen), and the press still ends: the next press
    of that button turns a card at once."""
    page = open_page(browser, width=800, height=600, touch=True)
    # What reaches the page, seen before its own handlers: each event's type and whether it targets the main window.
    page.eval("window.SEEN = []; for (const type of ['pointermove', 'pointerup', 'gotpointercapture', 'lostpointercapture'])"
              " window.addEventListener(type, e => SEEN.push(type + (e.target === T.main() ? '' : ' elsewhere')), true)")
    player = Player(page)
    player.back = player.wait_cells(lambda s: len(set(s)) == 1, "a full deal face down")[0]
    masks = {"left": 1, "right": 2, "middle": 4}
    cases = [("left", (20, 20)), ("right", (-40, 300)), ("middle", (900, 700)), ("left", (400, -30)),
             ("touch", (790, 300)), ("touch", (820, 650))]
    for n, (button, outside) in enumerate(cases):
        a, b = 2 * n, 2 * n + 1
        x, y = player.center(CELLS[a])
        what = "%s to %s" % (button, outside)
        if button != "touch":
            page.mouse("mouseMoved", x, y, button="none")
        # From the press on: the capture may be taken as soon as the page's
        # content changes under the pointer, before the card is seen to turn.
        page.eval("SEEN.length = 0")
        if button == "touch":
            page.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        else:
            page.mouse("mousePressed", x, y, button=button)
        player.wait_cells(lambda s: s[a] != player.back, "card %s to turn up (%s)" % (CELLS[a], what))
        # Half way, then outside; a drag's moves name the button held, as the browser's own do.
        for px, py in (((x + outside[0]) / 2, (y + outside[1]) / 2), outside):
            if button == "touch":
                page.send("Input.dispatchTouchEvent", type="touchMove", touchPoints=[{"x": px, "y": py}])
            else:
                page.mouse("mouseMoved", px, py, button=button, buttons=masks[button])
        if button == "touch":
            page.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        else:
            page.mouse("mouseReleased", outside[0], outside[1], button=button)
        try:
            page.wait_until("SEEN.includes('lostpointercapture')", what="the capture to end", timeout=2)
        except AssertionError:
            pass  # what was seen says more
        seen = page.eval("SEEN")
        check(seen == ["gotpointercapture", "pointermove", "pointermove", "pointerup", "lostpointercapture"],
              "the main window did not hold the pointer (%s): %s" % (what, seen))
        x, y = player.center(CELLS[b])
        if button == "touch":
            page.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        else:
            page.mouse("mouseMoved", x, y, button="none")
            page.mouse("mousePressed", x, y, button=button)
        player.wait_cells(lambda s: s[b] != player.back, "card %s to turn up after the release outside (%s)"
                          % (CELLS[b], what))
        if button == "touch":
            page.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        else:
            page.mouse("mouseReleased", x, y, button=button)
        player.wait_cells(lambda s: (s[a] == player.back and s[b] == player.back) or s[a] == s[b],
                          "the move to be judged")


def second_button(browser):
    """A second button pressed while the first is held (a chord, which the page
    hears as a move) is a press of its own: on another card it is the second
    pick, and its release, outside the window, judges the move. The first
    button's release outside ends its press too: the next press of each
    button turns a card at once."""
    page = open_page(browser, width=800, height=600)
    player = Player(page)
    player.back = player.wait_cells(lambda s: len(set(s)) == 1, "a full deal face down")[0]
    x, y = player.center(CELLS[0])
    page.mouse("mouseMoved", x, y, button="none")
    page.mouse("mousePressed", x, y, button="left")
    player.wait_cells(lambda s: s[0] != player.back, "card %s to turn up" % (CELLS[0],))
    x, y = player.center(CELLS[1])
    page.mouse("mouseMoved", x, y, button="left", buttons=1)
    page.mouse("mousePressed", x, y, button="right", buttons=3)
    player.wait_cells(lambda s: s[1] != player.back, "the right press during the left one to turn card %s up"
                      % (CELLS[1],))
    page.mouse("mouseMoved", 20, 20, button="left", buttons=3)
    page.mouse("mouseReleased", 20, 20, button="right", buttons=1)
    player.wait_cells(lambda s: (s[0] == player.back and s[1] == player.back) or s[0] == s[1],
                      "the right release outside to judge the move")
    page.mouse("mouseReleased", 20, 20, button="left", buttons=0)
    for i, button in ((2, "left"), (3, "right")):
        x, y = player.center(CELLS[i])
        page.mouse("mouseMoved", x, y, button="none")
        page.mouse("mousePressed", x, y, button=button)
        player.wait_cells(lambda s: s[i] != player.back, "the next %s press to turn card %s up" % (button, CELLS[i]))
        page.mouse("mouseReleased", x, y, button=button)


def link(browser):
    """Resting on the link shows its hint; a click opens the address in a new
    tab; its menu's "Copier" puts the address on the clipboard."""
    page = open_page(browser, width=800, height=600)
    page.send("Browser.grantPermissions", permissions=["clipboardReadWrite", "clipboardSanitizedWrite"],
              origin=browser.server.url.rstrip("/"))
    left, top, k = page.eval("T.box(T.main())")
    x, y = left + LINK[0] * k, top + LINK[1] * k
    page.mouse("mouseMoved", x - 5, y, button="none")
    page.mouse("mouseMoved", x, y, button="none")
    page.wait_until("T.visible('hint') === 1", what="the link's hint")
    page.eval("const open = window.open; window.open = function() { return window.OPENED = open.apply(this, arguments); }")
    click_in(page, "T.main()", LINK)
    check(page.eval("!!window.OPENED && window.OPENED.opener === null"), "the tab opened can reach the game's page")
    browser.wait_for_tab("http://www.example.com/")
    page.send("Page.bringToFront")
    click_in(page, "T.main()", LINK, button="right")
    page.wait_until("T.visible('popup') === 1", what="the link's menu")
    menu = "[...document.querySelectorAll('#stage canvas.popup')].find(c => !c.hidden)"
    click_in(page, menu, (20, 10))
    page.wait_until("T.visible('popup') === 0", what="the menu to close")
    text = page.eval("navigator.clipboard.readText()", await_promise=True)
    check(text == "http://www.example.com/", "the clipboard holds %r" % text)
    check(page.eval("document.getElementById('message').hidden"), "a message shown for a clipboard that took the text")

    # A clipboard the browser refuses: the platform's words in the page, never alert().
    page.eval("navigator.clipboard.writeText = () => Promise.reject(new Error('refused'));"
              "window.alert = () => { window.ALERTED = true; }")
    click_in(page, "T.main()", LINK, button="right")
    page.wait_until("T.visible('popup') === 1", what="the link's menu again")
    click_in(page, menu, (20, 10))
    page.wait_until("!document.getElementById('message').hidden", what="the message in the page")
    said = page.eval("document.getElementById('message').textContent")
    check("Ne peut ouvrir le Presse-papiers" in said, "the page says %r" % said)
    check(not page.eval("!!window.ALERTED"), "alert() was called")


def hint_leaves(browser):
    """The link's hint goes at once when the pointer leaves the link, whether
    for a card or straight off the page (the page is then told only that the
    pointer has gone, with nothing under it)."""
    page = open_page(browser, width=800, height=600)
    left, top, k = page.eval("T.box(T.main())")
    x, y = left + LINK[0] * k, top + LINK[1] * k
    card = (left + (BOARD[0] + CELL_W // 2) * k, top + (BOARD[1] + CELL_H // 2) * k)
    for how, to in (("onto a card", card), ("off the top of the page", (x, -1)),
                    ("off the left of the page", (-1, y))):
        page.mouse("mouseMoved", x - 5, y, button="none")
        page.mouse("mouseMoved", x, y, button="none")
        page.wait_until("T.visible('hint') === 1", what="the link's hint before leaving %s" % how)
        page.mouse("mouseMoved", to[0], to[1], button="none")
        page.wait_until("T.visible('hint') === 0", what="the hint to go on leaving the link %s" % how, timeout=1)
        # Back on the page, the link's hint shows again.
        page.mouse("mouseMoved", left + 300 * k, top + 12 * k, button="none")


def menu_closes(browser):
    """The link's menu closes on a press on the page outside the game, and when
    the page loses the keyboard to another tab or program; a press on a card
    while it is up only closes it. Losing the keyboard also ends a key held
    on a card: the move is judged."""
    page = open_page(browser, width=800, height=600)
    left, top, _ = page.eval("T.box(T.main())")
    check(left > 10 and top > 10, "no page around the game at 800 x 600")
    player = KeyboardPlayer(page)
    player.back = player.wait_cells(lambda s: len(set(s)) == 1, "a full deal face down")[0]
    card = BOARD[0] + CELL_W // 2, BOARD[1] + CELL_H // 2
    for how, close in (("a press outside the game", lambda: page.click(left / 2, top / 2)),
                       ("the page's loss of the keyboard", lambda: page.eval("window.dispatchEvent(new Event('blur'))")),
                       ("a press on a card", lambda: click_in(page, "T.main()", card))):
        click_in(page, "T.main()", LINK, button="right")
        page.wait_until("T.visible('popup') === 1", what="the link's menu")
        close()
        page.wait_until("T.visible('popup') === 0", what="the menu to close on %s" % how)
    check(player.cells()[0] == player.back, "the press that closed the menu turned the card")
    player.turn_up(CELLS[0])
    player.turn_up(CELLS[1], hold=True)
    page.eval("window.dispatchEvent(new Event('blur'))")
    player.wait_cells(lambda s: (s[0] == player.back and s[1] == player.back) or s[0] == s[1],
                      "the move to be judged when the page loses the keyboard")
    player.release(CELLS[1])


def hand_picture(scale):
    """The link's hand drawn for the scale (resources/hand@Nx.cursor): size, hot spot, RGBA rows top-down."""
    name = "hand.cursor" if scale == 1 else "hand@%dx.cursor" % scale
    lines = open(os.path.join(SOURCE, "resources", name)).read().split("\n")
    hot = tuple(int(v) for v in lines[0].split()[1:3])
    rows = [r.rstrip("\r") for r in lines[1:]]
    while rows and not rows[-1]:
        rows.pop()
    width = max(len(r) for r in rows)
    colour = {"X": (0, 0, 0, 255), ".": (255, 255, 255, 255)}
    pixels = [[colour.get(r[x], (0, 0, 0, 0)) if x < len(r) else (0, 0, 0, 0) for x in range(width)] for r in rows]
    return width, len(rows), hot, pixels


def link_cursor(browser):
    """On the link the page shows the game's own hand, drawn for the screen's
    density, its hot spot on the tip, within 32 CSS pixels (a larger cursor
    the browser drops near the viewport's edges), the browser's hand as the
    fallback; the picture is the page's own and its policy lets it show. Off
    the link, the arrow (on the board, the browser's hand, as on the desktop)."""
    for k in (1, 2, 3):
        page = browser.open(width=800, height=600, scale=k)
        page.eval("window.BLOCKED = []; document.addEventListener('securitypolicyviolation',"
                  " e => BLOCKED.push(e.violatedDirective + ' ' + e.blockedURI))")
        page.wait_until("document.querySelector('#stage canvas:not([hidden])') !== null", what="the main window")
        page.eval(HELPERS.replace("c.width === %d && c.height === %d" % CLIENT,
                                  "c.width === %d && c.height === %d" % (k * CLIENT[0], k * CLIENT[1])))
        page.wait_until("!!T.main()", what="the main window at %dx" % k)
        left, top, z = page.eval("(r => [r.left, r.top, r.width / %d])(T.main().getBoundingClientRect())" % CLIENT[0])
        panel = (left + 300 * z, top + 12 * z)
        link = (left + LINK[0] * z, top + LINK[1] * z)
        cursor = "getComputedStyle(T.main()).cursor"
        page.mouse("mouseMoved", panel[0], panel[1], button="none")
        page.wait_until(cursor + " === 'default'", what="the arrow over the title at %dx" % k)
        page.mouse("mouseMoved", link[0], link[1], button="none")
        page.wait_until(cursor + ".includes('blob:')", what="a picture on the link at %dx" % k)
        css = page.eval(cursor)
        found = re.fullmatch(r'(?:image-set\()?url\("(blob:[^"]+)"\)(?: (\d+)(?:x|dppx)\))? (\d+) (\d+), pointer', css)
        check(found and int(found.group(2) or 1) == k, "at %dx the link's cursor is %r" % (k, css))
        url, hot = found.group(1), (int(found.group(3)), int(found.group(4)))
        # Read as an image, as the cursor is: under the same rule of the policy.
        got = page.eval("(i => (i.src = %r, i.decode().then(() => {"
                        " const c = new OffscreenCanvas(i.naturalWidth, i.naturalHeight), g = c.getContext('2d');"
                        " g.drawImage(i, 0, 0); return [c.width, c.height, Array.from(g.getImageData(0, 0, c.width, c.height).data)];"
                        " }, () => null)))(new Image())" % url, await_promise=True)
        check(page.eval("BLOCKED") == [], "at %dx the page's policy blocked %s" % (k, page.eval("BLOCKED")))
        check(got, "at %dx the picture cannot be read as an image" % k)
        width, height, (hx, hy), want = hand_picture(k)
        # The image is the drawing's ink, from where the hot spot falls on a whole CSS pixel.
        x0, y0 = hx - hot[0] * k, hy - hot[1] * k
        check(x0 > -k and y0 > -k, "at %dx the hot spot %s is not the drawing's %s" % (k, hot, (hx, hy)))
        check(got[0] <= 32 * k and got[1] <= 32 * k, "at %dx the picture is %sx%s, over 32 CSS pixels" % (k, got[0], got[1]))
        rgba, clear = got[2], (0, 0, 0, 0)
        shown = lambda x, y: (tuple(rgba[(y * got[0] + x) * 4:(y * got[0] + x) * 4 + 4])  # noqa: E731
                              if 0 <= x < got[0] and 0 <= y < got[1] else clear)
        drawn = lambda x, y: want[y][x] if 0 <= x < width and 0 <= y < height else clear  # noqa: E731
        span_x = range(min(0, x0), max(width, x0 + got[0]))
        span_y = range(min(0, y0), max(height, y0 + got[1]))
        wrong = [(x, y) for y in span_y for x in span_x if shown(x - x0, y - y0) != drawn(x, y)]
        check(not wrong, "at %dx %d pixels of the picture differ from the drawing, first at %s" % (k, len(wrong), wrong[:1]))
        check(want[hy][hx] == (0, 0, 0, 255), "at %dx the hot spot is not on the black tip" % k)
        page.mouse("mouseMoved", panel[0], panel[1], button="none")
        page.wait_until(cursor + " === 'default'", what="the arrow again off the link at %dx" % k)
        browser.close(page)


def scale_2(browser):
    """On a screen of two pixels per CSS pixel the windows are drawn twice as
    fine, with the art drawn for that scale, in the same place on the page."""
    page = browser.open(width=800, height=600, scale=2)
    page.wait_until("document.querySelector('#stage canvas:not([hidden])') !== null", what="the main window")
    page.eval(HELPERS.replace("c.width === %d && c.height === %d" % CLIENT,
                              "c.width === %d && c.height === %d" % (2 * CLIENT[0], 2 * CLIENT[1])))
    page.wait_until("!!T.main()", what="a main window of %dx%d pixels" % (2 * CLIENT[0], 2 * CLIENT[1]))
    css = page.eval("(r => [r.width, r.height])(T.main().getBoundingClientRect())")
    check(css == list(CLIENT), "the main window takes %s CSS pixels" % css)
    back = strip_back(2)
    drawn = bytes(page.eval("Array.from(T.pixels(T.main(), %d, %d, %d, %d))"
                            % (2 * BOARD[0], 2 * BOARD[1], 2 * CELL_W, 2 * CELL_H)))
    check(drawn == back, "the first card is not the 2x strip's back, pixel for pixel")


def rescale(browser):
    """A page moved to a screen of another density draws its windows anew at
    the new scale with that scale's art, taking the same room on the page."""
    page = open_page(browser, width=800, height=600)
    page.wait_until("new Set(T.cells()).size === 1", what="a full deal face down")
    find = "[...document.querySelectorAll('#stage canvas')].find(c => !c.hidden && c.width === %d)"
    # The headless browser tells a change of density only with a resize (as
    # its zoom does): the viewport changes by a pixel with it.
    for n, k in enumerate((2, 3, 1)):
        page.send("Emulation.setDeviceMetricsOverride", width=801 + n, height=600, deviceScaleFactor=k, mobile=False)
        page.wait_until("!!" + find % (CLIENT[0] * k), what="the main window drawn at %dx" % k, timeout=10)
        main = find % (CLIENT[0] * k)
        css = page.eval("(r => [r.width, r.height])(%s.getBoundingClientRect())" % main)
        check(css == list(CLIENT), "at %dx the main window takes %s CSS pixels" % (k, css))
        back = strip_back(k)
        page.wait_until("(d => d.length === %d)(%s.getContext('2d').getImageData(%d, %d, %d, %d).data)"
                        % (len(back), main, k * BOARD[0], k * BOARD[1], k * CELL_W, k * CELL_H), what="pixels")
        drawn = bytes(page.eval("Array.from(%s.getContext('2d').getImageData(%d, %d, %d, %d).data)"
                                % (main, k * BOARD[0], k * BOARD[1], k * CELL_W, k * CELL_H)))
        check(drawn == back, "at %dx the first card is not that scale's back, pixel for pixel" % k)


def rescale_end_window(browser):
    """The end window, moved with the page to screens of other densities,
    stays centred on the game where it shows, and answers there: its
    "Rejouer une partie" plays again."""
    page = open_page(browser, width=800, height=600)
    Player(page).play()
    page.wait_until(end_window_shown(page), what="the end window")
    end = "[...document.querySelectorAll('#stage canvas')].find(c => !c.hidden && c.width === %d * %d)"
    for n, k in enumerate((2, 3, 1)):
        page.send("Emulation.setDeviceMetricsOverride", width=801 + n, height=600, deviceScaleFactor=k, mobile=False)
        page.wait_until("!!" + end % (END[0], k), what="the end window drawn at %dx" % k)
        stage = page.eval("(r => [r.left + r.width / 2, r.top + r.height / 2])"
                          "(document.getElementById('stage').getBoundingClientRect())")
        shown = page.eval("(r => [r.left + r.width / 2, r.top + r.height / 2])(%s.getBoundingClientRect())"
                          % (end % (END[0], k)))
        check(abs(shown[0] - stage[0]) <= 1 and abs(shown[1] - stage[1]) <= 1,
              "at %dx the end window's middle is at %s, the game's at %s" % (k, shown, stage))
    click_in(page, end % (END[0], 1), PLAY_AGAIN)
    page.wait_until("!T.main().hidden && !T.shown(%d, %d)" % END, what="a new game after the density changed")


def reduced_motion(browser):
    """A player whose browser asks for less motion (prefers-reduced-motion)
    sees "Rejouer une partie" still on the end window: red in its middle at
    every look through three blink phases' time."""
    page = open_page(browser, width=800, height=600)
    page.send("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
    Player(page).play()
    page.wait_until(end_window_shown(page), what="the end window")
    red = ("(c => { const k = c.width / %d, d = c.getContext('2d').getImageData((3 + 57) * k, (3 + 200) * k, 125 * k, 18 * k).data;"
           " let n = 0; for (let i = 0; i < d.length; i += 4) n += d[i] > 150 && d[i + 1] < 90 && d[i + 2] < 90; return n; })"
           "(T.shown(%d, %d))" % (END[0], END[0], END[1]))
    start = time.time()
    while time.time() - start < 1.6:
        check(page.eval(red) > 5, "the caption blinked for a player who asked for less motion")
        time.sleep(0.05)


SCENARIOS = [first_frame, scale_2, rescale, rescale_end_window, play_mouse, play_touch, tap_no_flash, touch_hold,
             play_keyboard, drag_out, second_button, link, hint_leaves, menu_closes, link_cursor, reduced_motion]


def main():
    run_scenarios(SCENARIOS)


if __name__ == "__main__":
    main()
