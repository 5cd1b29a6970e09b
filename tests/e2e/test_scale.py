#!/usr/bin/env python3
"""The game drawn at 2 x and 3 x on the real program in Xvfb.

One X server of 2048 x 1400 (and under Wine one Wine server) runs the program
several times: with a refused MIRANDELLE_SCALE (one French line on standard
error, drawn at 1 x: the reference), at 3 x, then as the desktop asks: on
Linux its Xft.dpi and GDK_SCALE, on Windows (under Wine) the screen's DPI and,
on servers of 1920 x 1080 and 1024 x 768, the room on the screen. At each scale S: the
client area is S times 652 x 423; every pixel outside the text and the art,
and the navy around each card, is an exact S x S block of the 1 x pixel; text
is drawn at full resolution (some of its blocks hold two colours) and
tesseract reads the same French texts. Then one run at 2 x (on Windows at 192
dpi) goes through the link's hint, click, menu and copy, a whole game, the end
window (its frame, its rounded buttons, its texts), play again, and a card
turn that sends the screen its own cell only.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from game import (ADDRESS, BOARD, CLIENT, END_CLIENT, NAVY, TIMEOUT, Player, check, clipboard, read,  # noqa: E402
                  session, stand_in_opener)
from game import END_FRAME as FRAME  # noqa: E402
from harness import HarnessError, PaintRecorder, is_windows_program, require_tools  # noqa: E402

# Where the main window's text and art are (logical pixels, client coordinates; the labels as
# their AutoSize makes them).
TITLE = (286, 16, 271, 49)
LINE = (354, 72, 128, 19)
LINK = (332, 97, 177, 19)
LOGO = (10, 10, 181, 117)
CARDS = BOARD + (640, 280)
# The end window's text and buttons.
BRAVO = (50, 136, 138, 37)
PLAY_AGAIN = (47, 192, 145, 33)
QUIT = (47, 232, 145, 33)
YELLOW, RED, BLACK, LINK_BLUE = (255, 255, 0), (255, 0, 0), (0, 0, 0), (0, 0, 255)
HINT = "Quillore  -  Freewares, sharewares."


def flat_faults(one, big, k):
    """Where the picture at k is not the 1 x picture with each pixel a k x k block, among the pixels
    that are neither text nor art, and the navy pixels of the board whose neighbours are navy too."""
    w, h = CLIENT
    faults = []
    skip = [TITLE, LINE, LINK, LOGO, CARDS]
    for y in range(h):
        # The runs of the row outside every text and art rectangle.
        cuts = sorted((x, x + rw) for x, ry, rw, rh in skip if ry <= y < ry + rh)
        runs, start = [], 0
        for a, b in cuts:
            if a > start:
                runs.append((start, a))
            start = max(start, b)
        if start < w:
            runs.append((start, w))
        for a, b in runs:
            row = one.region(one.ox + a, one.oy + y, b - a, 1)
            wanted = b"".join(row[i:i + 3] * k for i in range(0, len(row), 3))
            for j in range(k):
                if big.region(big.ox + a * k, big.oy + y * k + j, (b - a) * k, 1) != wanted:
                    faults.append("row %d, columns %d to %d" % (y, a, b))
                    break
    bx, by, bw, bh = CARDS
    for y in range(by + 1, by + bh - 1):
        for x in range(bx + 1, bx + bw - 1):
            if one.is_uniform(one.ox + x - 1, one.oy + y - 1, 3, 3, NAVY) and \
                    not big.is_uniform(big.ox + x * k, big.oy + y * k, k, k, NAVY):
                faults.append("navy of the board at (%d, %d)" % (x, y))
    return faults


def sharp(img, k, box):
    """Some k x k block of the box (device pixels, from the picture's corner) holds two colours."""
    x0, y0, w, h = box
    for by in range(y0, y0 + h - k + 1, k):
        for bx in range(x0, x0 + w - k + 1, k):
            block = img.region(img.ox + bx, img.oy + by, k, k)
            if block != block[:3] * (k * k):
                return True
    return False


def save(img, path):
    """Writes a captured picture as a PPM file, for tesseract and for whoever looks at a failure."""
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (img.width, img.height) + img.data)
    return path


def ocr(picture, box, ink=None):
    """What tesseract reads (French, one line) in a box of a picture file (device pixels); with an
    ink colour, what is near it becomes black and all else white first. Blanks are left out."""
    x, y, w, h = box
    with tempfile.TemporaryDirectory(prefix="mirandelle-ocr-") as tmp:
        cut = os.path.join(tmp, "cut.png")
        cmd = ["convert", picture, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage"]
        if ink:
            # The ink, and what is near it, to white, everything else to black; then the other way round.
            cmd += ["-fuzz", "40%", "-fill", "white", "-opaque", "rgb(%d,%d,%d)" % ink,
                    "-fuzz", "0", "-fill", "black", "+opaque", "white", "-negate"]
        else:
            cmd += ["-colorspace", "gray"]
        subprocess.run(cmd + ["-bordercolor", "white", "-border", "20", cut], check=True)
        out = subprocess.run(["tesseract", cut, "-", "-l", "fra", "--psm", "7"], capture_output=True, text=True)
    # Tesseract may read three dots as the one character.
    return "".join(out.stdout.split()).replace("\u2026", "...")


def expect_text(picture, box, ink, text, where):
    read_back = ocr(picture, box, ink)
    check(read_back == "".join(text.split()), "%s: tesseract reads %r, not %r" % (where, read_back, text))


def scaled(box, k, dx=0, dy=0):
    x, y, w, h = box
    return ((x + dx) * k, (y + dy) * k, w * k, h * k)


def first_screen(s, k, folder):
    """Waits for the main window's first full frame at scale k; returns the Player and its picture."""
    win = s.find_window("^Mirandelle$", TIMEOUT)
    p = Player(s, win, k)
    p.first_screen()
    img = s.screenshot(window=win)
    return p, img, save(img, os.path.join(folder, "main-%d.ppm" % k))


def read_main_window(picture, k):
    expect_text(picture, scaled(TITLE, k), YELLOW, "Mirandelle", "the title at %d x" % k)
    expect_text(picture, scaled(LINE, k), RED, "Logiciel Freeware", "the line of text at %d x" % k)


def check_main_window(one, big, picture, k):
    faults = flat_faults(one, big, k)
    check(not faults, "at %d x, not an enlargement of 1 x: %s" % (k, faults[:5]))
    for box in (TITLE, LINE, LINK):
        check(sharp(big, k, scaled(box, k)), "at %d x the text in %s is only enlarged" % (k, box))
    read_main_window(picture, k)


def run_once(s, env):
    """Starts the program with these settings (None: not set) and returns its main window."""
    for name, value in env.items():
        if value is None:
            s.env.pop(name, None)
        else:
            s.env[name] = value
    s.start()
    return s.find_window("^Mirandelle$", TIMEOUT)


def said(s):
    """The program's lines on standard error, without Xlib's notice (from Wine's X11 driver) that the
    X server has no shared memory: it has none so that the pictures sent to it can be recorded."""
    return [line for line in s.stderr().splitlines() if not line.startswith('Xlib:  extension "MIT-SHM" missing')]


def check_size(s, win, k, setting):
    _, _, w, h = s.geometry(win)
    check((w, h) == (CLIENT[0] * k, CLIENT[1] * k), "with %s the window is %dx%d" % (setting, w, h))


def refused_then_3x(s, folder):
    """A refused setting: one French line, and the game at 1 x whatever the desktop says (the
    reference); then the checks at 3 x. Returns the 1 x picture."""
    run_once(s, {"MIRANDELLE_SCALE": "4", "GDK_SCALE": None})
    _, one, picture1 = first_screen(s, 1, folder)
    s.stop()
    lines = said(s)
    check(len(lines) == 1 and "MIRANDELLE_SCALE" in lines[0] and '"4"' in lines[0], "stderr: %r" % lines)
    read_main_window(picture1, 1)

    run_once(s, {"MIRANDELLE_SCALE": "3"})
    _, big, picture = first_screen(s, 3, folder)
    check_main_window(one, big, picture, 3)
    s.stop()
    check(said(s) == [], "stderr: %r" % said(s))
    return one


def choosing_on_linux(s, folder):
    """The reference, 3 x, and the desktop's Xft.dpi and GDK_SCALE; returns the 1 x picture."""
    # The X server forgets its root's resources when its last client leaves: one stays.
    keeper = subprocess.Popen(["xprop", "-root", "-spy", "RESOURCE_MANAGER"], env=s.env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        keeper.stdout.readline()
        s.run("xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
              "Xft.antialias:\t1\nXft.dpi:\t192\n")
        one = refused_then_3x(s, folder)
        # The desktop's settings: Xft.dpi (192, so 2) even when GDK_SCALE says 3, then GDK_SCALE alone.
        for env, k in (({"MIRANDELLE_SCALE": None}, 2), ({"GDK_SCALE": "3"}, 2)):
            check_size(s, run_once(s, env), k, env)
            s.stop()
        s.run("xprop", "-root", "-remove", "RESOURCE_MANAGER")
        check_size(s, run_once(s, {"GDK_SCALE": "3"}), 3, "GDK_SCALE=3")
        s.stop()
    finally:
        keeper.terminate()
        keeper.wait()
    return one


def choosing_on_windows(s, folder):
    """The reference and 3 x on a screen of 192 dpi, then the scale nearest the screen's DPI
    where the game fits: 144 (150 %) gives 2 and 288 gives 3 on 2048 x 1400. Returns the
    1 x picture."""
    s.dpi = 192
    one = refused_then_3x(s, folder)
    for dpi, k in ((144, 2), (288, 3)):
        s.dpi = dpi
        check_size(s, run_once(s, {"MIRANDELLE_SCALE": None}), k, "%d dpi on 2048 x 1400" % dpi)
        first_screen(s, k, folder)  # the whole board drawn: the program is settled
        s.stop()
    return one


def fitting_on_common_screens(folder):
    """On Windows, 144 dpi (150 %) draws the game at 2 on a screen of 1920 x 1080,
    where it fits, and at 1 on one of 1024 x 768, where 2 x would not."""
    for size, k in (((1920, 1080), 2), ((1024, 768), 1)):
        with session("scale on %d x %d" % size, size=size, start=False, shared_memory=False) as s:
            s.dpi = 144
            check_size(s, run_once(s, {"MIRANDELLE_SCALE": None}), k, "144 dpi on %d x %d" % size)
            first_screen(s, k, folder)


def the_link(s, p, k, log):
    """Hint, click, menu and copy on the link at scale k."""
    main_windows = set(s.windows())
    cx, cy = p.at(LINK[0] + 60, LINK[1] + 8)
    s.move(cx - 5, cy)
    s.move(cx, cy)
    tips = s.wait_until(lambda: [w for w in s.windows() if w not in main_windows], timeout=5, what="the hint window")
    tx, ty, tw, th = s.geometry(tips[0])
    check((tx, ty) == (cx, cy + 20 * k), "the hint is at %s, the pointer at %s" % ((tx, ty), (cx, cy)))
    check(tw % k == 0 and th % k == 0 and th > 12 * k, "the hint is %dx%d" % (tw, th))
    # Right of the text, inside the frame: the hint's colour once it is drawn.
    hint = s.wait_window(tips[0], lambda img: img.pixel(tx + tw - 2 * k - 1, ty + th // 2) == (255, 255, 225),
                         timeout=5, what="the hint drawn")
    check(all(hint.pixel(tx + i, ty + i) == BLACK for i in range(k)), "the hint's frame is not %d pixels" % k)
    picture = save(hint, os.path.join(os.path.dirname(log), "hint.ppm"))
    expect_text(picture, (0, 0, tw, th), None, HINT, "the hint")

    s.press(cx + 1, cy)
    s.release()
    s.wait_until(lambda: read(log), timeout=10, what="the opener to be called")
    check(read(log).splitlines() == ["1 [%s]" % ADDRESS], read(log))

    s.run("sh", "-c", "printf before | xclip -selection clipboard >/dev/null 2>&1")
    s.click(cx + 2, cy, button=3)
    menus = s.wait_until(lambda: [w for w in s.windows() if w not in main_windows], timeout=5, what="the menu")
    mx, my, mw, mh = s.geometry(menus[0])
    check((mx, my) == (cx + 2, cy), "the menu opened at %s" % ((mx, my),))
    check(mw % k == 0 and mh % k == 0 and mh < 40 * k, "the menu is %dx%d" % (mw, mh))
    # The window may show the grey panel below it, and the link's text, before its first frame.
    menu = s.wait_window(menus[0], lambda img: img.count(mx, my, mw, mh, (192, 192, 192)) > mw * mh // 2
                         and img.count(mx, my, mw, mh, LINK_BLUE) == 0, timeout=5, what="the menu drawn")
    picture = save(menu, os.path.join(os.path.dirname(log), "menu.ppm"))
    expect_text(picture, (3 * k, 3 * k, mw - 6 * k, mh - 6 * k), BLACK, "Copier", "the menu")
    s.click(mx + mw // 2, my + mh // 2)
    clip = s.wait_until(lambda: clipboard(s) not in ("", "before") and clipboard(s), timeout=5,
                        what="the address on the clipboard")
    check(clip == ADDRESS, clip)


def the_end_window(s, p, k, folder):
    """The end window at scale k: its size and frame, its rounded buttons and texts; returns it."""
    s.wait_until(lambda: not s.is_visible(p.window), TIMEOUT, what="the main window to hide")
    wins = s.wait_until(lambda: [w for w in s.windows() if w != p.window], TIMEOUT, what="the end window")
    x, y, w, h = s.geometry(wins[0])
    size = ((END_CLIENT[0] + 2 * FRAME) * k, (END_CLIENT[1] + 2 * FRAME) * k)
    check((w, h) == size, "the end window is %dx%d, not %dx%d" % ((w, h) + size))

    def caption_shown(img):
        bx, by, bw, bh = scaled(PLAY_AGAIN, k, FRAME, FRAME)
        return img.count(x + bx, y + by, bw, bh, RED) > 20 * k * k

    # The play-again caption blinks: a picture where it shows.
    img = s.wait_window(wins[0], caption_shown, TIMEOUT, "the play-again caption")
    picture = save(img, os.path.join(folder, "end.ppm"))
    # Each ring of the raised frame is k pixels wide: light, white, then face.
    rings = [(223, 223, 223), (255, 255, 255), (192, 192, 192)]
    for i, colour in enumerate(rings):
        for j in range(k):
            check(img.pixel(x + i * k + j, y + h // 2) == colour, "the frame's ring %d at %d x" % (i, k))
    check(img.pixel(x + w - 1, y + h // 2) == BLACK, "the frame's dark outer ring")
    # The rounded corner shows the navy window; the body is black.
    bx, by, bw, bh = scaled(PLAY_AGAIN, k, FRAME, FRAME)
    check(img.is_uniform(x + bx, y + by, k, k, NAVY), "the button's corner is not cut")
    check(img.pixel(x + bx + bw // 2, y + by + 2 * k) == BLACK, "the button's body is not black")
    expect_text(picture, scaled(BRAVO, k, FRAME, FRAME), YELLOW, "BRAVO !", "the end window's title")
    expect_text(picture, scaled(PLAY_AGAIN, k, FRAME, FRAME), RED, "Rejouer une partie", "the play-again button")
    expect_text(picture, scaled(QUIT, k, FRAME, FRAME), RED, "Quitter ...", "the quit button")
    return wins[0], x, y


def a_card_turn(s, p):
    """A card turned up sends the screen the pixels of its own cell and no others."""
    with PaintRecorder(s, p.window) as rec:
        p.turn_up((0, 0))
    check(rec.puts, "nothing sent for the turned card")
    x, y, w, h = p.cell_box((0, 0))
    x, y = x - p.x, y - p.y
    outside = [(px, py, img.width, img.height) for px, py, img in rec.puts
               if px < x or py < y or px + img.width > x + w or py + img.height > y + h]
    check(not outside, "a card turn at %d x sent %s beyond its cell %s" % (p.k, outside, (x, y, w, h)))


def playing_at_2x(s, one, folder):
    k = 2
    log = stand_in_opener(folder)
    s.env["PATH"] = folder + os.pathsep + s.env.get("PATH", "")
    # As the desktop asks: on Windows the screen's DPI, elsewhere the player's setting.
    s.env.pop("GDK_SCALE", None)
    if s.wine:
        s.dpi = 96 * k
        s.env.pop("MIRANDELLE_SCALE", None)
    else:
        s.env["MIRANDELLE_SCALE"] = str(k)
    s.start()
    p, big, picture = first_screen(s, k, folder)
    check_main_window(one, big, picture, k)
    the_link(s, p, k, log)
    p.play()
    end, x, y = the_end_window(s, p, k, folder)
    bx, by, bw, bh = scaled(PLAY_AGAIN, k, FRAME, FRAME)
    s.click(x + bx + bw // 2, y + by + bh // 2)
    s.wait_until(lambda: s.is_visible(p.window), TIMEOUT, what="the main window to come back")
    s.wait_until(lambda: not s.is_visible(end), TIMEOUT, what="the end window to hide")
    p.first_screen()
    a_card_turn(s, p)
    code = s.stop()
    check(code == 0, "the program ended with code %s" % code)
    check(said(s) == [], "stderr: %r" % said(s))


def main():
    require_tools()
    missing = [t for t in ("tesseract", "xprop", "xclip") if shutil.which(t) is None]
    if missing:
        raise HarnessError("cannot run end-to-end tests, missing: " + ", ".join(missing))
    folder = tempfile.mkdtemp(prefix="mirandelle-scale-")
    try:
        with session("scale", size=(2048, 1400), start=False, shared_memory=False) as s:
            one = (choosing_on_windows if s.wine else choosing_on_linux)(s, folder)
            playing_at_2x(s, one, folder)
        if is_windows_program(os.environ["MIRANDELLE_BIN"]):
            fitting_on_common_screens(folder)
    except Exception:
        print("the screenshots are kept in %s" % folder, file=sys.stderr)
        raise
    shutil.rmtree(folder, ignore_errors=True)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
