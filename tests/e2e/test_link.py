"""The link of the main window's title panel in a real X server: resting on it shows its hint
in a window of its own, a click hands the address to the desktop's opener (a stand-in placed
first on PATH that writes down how it was called and its environment, which must be the one
the game was given), and the "Copier" entry of its menu puts the caption on the desktop's
clipboard. A click outside the open menu only closes it: it turns no card and opens nothing."""

import os
import shutil
import signal
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from game import ADDRESS, another_program, clipboard, pointer_grabbed, read, session, stand_in_opener  # noqa: E402
from harness import HarnessError, require_tools  # noqa: E402

BLUE = (0, 0, 255)
RED = (255, 0, 0)
HINT_BACK = (255, 255, 225)
# Panel1's client area in the main window, where the link lives.
PANEL = (200, 8, 443, 121)
# The board's first cell in the main window, and the size of a cell.
CELL = (6, 136, 80, 70)
# Variables that the stand-in's shell sets for itself.
SHELL_OWN = {"PWD", "OLDPWD", "SHLVL", "_"}
# What Wine's loader puts in the environment of every Unix program it starts.
WINE_LOADER_OWN = {"WINELOADER", "WINELOADERNOEXEC", "WINEPRELOADRESERVE"}


def environment(path):
    """The variables an `env -0` wrote, as a dict."""
    with open(path, "rb") as f:
        entries = [e.decode(errors="replace") for e in f.read().split(b"\0") if e]
    return dict(e.split("=", 1) for e in entries)


def cell_box(x, y, col, row):
    left, top, w, h = CELL
    return x + left + col * w, y + top + row * h, w, h


def link_box(shot, x, y, colour):
    """The bounding box (left, top, right, bottom) of the pixels of one exact colour in the panel's
    lower part, below the title and the red line of text."""
    px, py, pw, ph = PANEL
    found = [(cx, cy) for cy in range(y + py + 85, y + py + ph) for cx in range(x + px, x + px + pw)
             if shot.pixel(cx, cy) == colour]
    if not found:
        return None
    xs, ys = [p[0] for p in found], [p[1] for p in found]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def pressed(s, window):
    """Whether the window was pressed since last asked."""
    from Xlib import X
    d = s.xlib()
    got = False
    while d.pending_events():
        e = d.next_event()
        got = got or (e.type == X.ButtonPress and e.window.id == window.id)
    return got


def open_menu(s, x, y, main_windows):
    """Right-clicks and returns the geometry of the menu window that opens."""
    s.click(x, y, button=3)
    menus = s.wait_until(lambda: [w for w in s.windows() if w not in main_windows], timeout=5,
                         what="the menu window")
    return s.geometry(menus[0])


def main():
    require_tools()
    if shutil.which("xclip") is None:
        raise HarnessError("cannot run end-to-end tests, missing: xclip")
    folder = tempfile.mkdtemp(prefix="mirandelle-link-")
    try:
        log = stand_in_opener(folder)
        with session("link", exit_code=None, start=False) as s:
            s.env["PATH"] = folder + os.pathsep + s.env.get("PATH", "")
            s.env.pop("XCOMPOSEFILE", None)
            s.start()
            win = s.find_window("^Mirandelle$")
            x, y, _, _ = s.geometry(win)
            # The window may be mapped before its first frame: wait for the link to show.
            shot = s.wait_screen(lambda img: link_box(img, x, y, BLUE), timeout=10, what="the blue link")
            box = link_box(shot, x, y, BLUE)
            left, top, right, bottom = box
            # An underlined line of text: wide and one text line high.
            assert right - left > 100 and 8 < bottom - top < 30, box
            cx, cy = (left + right) // 2, (top + bottom) // 2
            main_windows = set(s.windows())

            # Resting on the link: after about half a second a hint window of its
            # own, in the hint colours, below the pointer.
            s.move(cx - 5, cy)
            s.move(cx, cy)
            tips = s.wait_until(lambda: [w for w in s.windows() if w not in main_windows], timeout=5,
                                what="the hint window")
            tx, ty, tw, th = s.geometry(tips[0])
            assert ty > cy and abs(tx - cx) < 5, ((tx, ty), (cx, cy))
            assert 150 < tw < 400 and 10 < th < 40, (tw, th)
            hint = s.wait_screen(lambda img: img.count(tx, ty, tw, th, HINT_BACK) > tw * th // 2,
                                 (tx, ty, tw, th), timeout=5, what="the hint's colours")
            assert hint.pixel(tx, ty) == (0, 0, 0) and hint.pixel(tx + tw - 1, ty + th - 1) == (0, 0, 0), "no frame"
            text = (tw - 2) * (th - 2) - hint.count(tx + 1, ty + 1, tw - 2, th - 2, HINT_BACK)
            assert text > 100, "no text in the hint (%d pixels)" % text

            # A left click: red while held, the opener called once with the address, blue again.
            # (each input moves the pointer: a move onto where it already is never ends)
            s.press(cx + 1, cy)
            area = (left, top, right - left, bottom - top)
            s.wait_screen(lambda img: img.count(*area, RED) > 100 and img.count(*area, BLUE) == 0, area,
                          timeout=5, what="the link in red")
            assert not [w for w in s.windows() if w not in main_windows], "the hint stayed open on a press"
            assert read(log) == "", "opened at the press"
            s.release()
            s.wait_until(lambda: read(log), timeout=10, what="the opener to be called")
            s.wait_screen(lambda img: img.count(*area, BLUE) > 100 and img.count(*area, RED) == 0, area,
                          timeout=5, what="the link in blue")
            lines = read(log).splitlines()
            assert lines == ["1 [%s]" % ADDRESS], lines
            # The opener runs with the environment the game was given, nothing added or taken.
            given = {k: v for k, v in s.env.items() if k not in SHELL_OWN}
            own = SHELL_OWN | (WINE_LOADER_OWN if s.wine else set())
            got = {k: v for k, v in environment(log + ".env").items() if k not in own}
            changed = sorted(k for k in set(given) | set(got) if given.get(k) != got.get(k))
            assert not changed, ["%s: %r -> %r" % (k, given.get(k), got.get(k)) for k in changed]

            # A right click opens the menu at the pointer; "Copier" puts the caption on the clipboard.
            s.run("sh", "-c", "printf before | xclip -selection clipboard >/dev/null 2>&1")
            mx, my, mw, mh = open_menu(s, cx + 2, cy, main_windows)
            assert (mx, my) == (cx + 2, cy), ((mx, my), (cx + 2, cy))
            assert mh < 40, "more than one entry in the menu"
            s.click(mx + mw // 2, my + mh // 2)
            s.wait_until(lambda: not [w for w in s.windows() if w not in main_windows], timeout=5,
                         what="the menu to close")
            clip = s.wait_until(lambda: clipboard(s) not in ("", "before") and clipboard(s), timeout=5,
                                what="the caption on the clipboard")
            assert clip == ADDRESS, clip
            assert len(read(log).splitlines()) == 1, "the menu opened the link"

            # A click on a card while the menu is open closes the menu and turns nothing:
            # the card's press is the first pick once the menu is gone, and the card under
            # the closing click is still face down by then.
            first, second = cell_box(x, y, 0, 0), cell_box(x, y, 1, 0)
            back = s.screenshot(first).region(*first)
            open_menu(s, cx + 2, cy, main_windows)
            s.click(first[0] + 40, first[1] + 35)
            s.wait_until(lambda: not [w for w in s.windows() if w not in main_windows], timeout=5,
                         what="the menu to close")
            s.press(second[0] + 40, second[1] + 35)
            s.wait_screen(lambda img: img.region(*second) != back, second, timeout=5, what="the next press to turn a card")
            assert s.screenshot(first).region(*first) == back, "the click that closed the menu turned a card"
            s.release()

            # The same, faster than the program reads: the closing click and the next press
            # all wait for it together. The press is not lost with the menu's hold of the
            # pointer, and its release ends that hold.
            closer, turned = cell_box(x, y, 0, 1), cell_box(x, y, 1, 1)
            open_menu(s, cx + 2, cy, main_windows)
            os.kill(s.proc.pid, signal.SIGSTOP)
            try:
                s.click(closer[0] + 40, closer[1] + 35)
                s.press(turned[0] + 40, turned[1] + 35)
            finally:
                os.kill(s.proc.pid, signal.SIGCONT)
            s.wait_screen(lambda img: img.region(*turned) != back, turned, timeout=5,
                          what="the press that came with the menu's closing click to turn a card")
            assert s.screenshot(closer).region(*closer) == back, "the click that closed the menu turned a card"
            s.release()
            s.wait_until(lambda: not pointer_grabbed(s), timeout=5, what="the program to let the pointer go")

            # A left click on the link while its menu is open only closes the menu: the next
            # click is the one that opens the address.
            open_menu(s, cx + 2, cy, main_windows)
            s.click(left + 3, cy)
            s.wait_until(lambda: not [w for w in s.windows() if w not in main_windows], timeout=5,
                         what="the menu to close")
            s.wait_screen(lambda img: img.count(*area, BLUE) > 100 and img.count(*area, RED) == 0, area,
                          timeout=5, what="the link in blue after closing the menu")
            s.click(left + 4, cy)
            s.wait_until(lambda: len(read(log).splitlines()) >= 2, timeout=10, what="the opener to be called again")
            assert len(read(log).splitlines()) == 2, "the click that closed the menu opened the link"

            # A click outside the game, on the desktop, closes the menu as well, and the
            # game's next press is not lost for it. (Under Wine without a window manager
            # the X desktop is no Windows window: a click there takes the foreground from
            # no one, and the Windows program's menu closes on losing the foreground,
            # which tests/win32/desktop tests.)
            if not s.wine:
                _, _, w, h = s.geometry(win)
                outside = (x - 20, y + h // 2) if x >= 40 else (x + w + 20, y + h // 2)
                open_menu(s, cx + 2, cy, main_windows)
                s.click(*outside)
                s.wait_until(lambda: not [w for w in s.windows() if w not in main_windows], timeout=5,
                             what="the menu to close on a click on the desktop")
                third = cell_box(x, y, 2, 0)
                s.press(third[0] + 40, third[1] + 35)
                s.wait_screen(lambda img: img.region(*third) != back, third, timeout=5,
                              what="the press after the desktop's click to turn a card")
                s.release()

                # Another program taking the keyboard closes the menu, and lets the
                # pointer go: that program's window gets the next click.
                other = another_program(s)
                open_menu(s, cx + 2, cy, main_windows)
                other.set_input_focus(2, 0)  # RevertToParent, CurrentTime
                s.xlib().sync()
                s.wait_until(lambda: not [w for w in s.windows() if w not in main_windows], timeout=5,
                             what="the menu to close when another program takes the keyboard")
                s.click(20, 20)
                s.wait_until(lambda: pressed(s, other), timeout=5, what="the other program's window to get the click")
            assert s.running(), s.stderr()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
