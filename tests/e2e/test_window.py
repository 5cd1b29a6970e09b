"""The real program in a real X server: its main window's size, colours and panels, what its
windows tell the window manager, and the one-line refusal when there is no display to open."""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from game import session  # noqa: E402
from harness import Wine, is_windows_program, require_tools, run_without_display  # noqa: E402

WINDOWS = is_windows_program(os.environ.get("MIRANDELLE_BIN", ""))

NAVY = (0, 0, 128)
FACE = (192, 192, 192)
WHITE = (255, 255, 255)
SHADOW = (128, 128, 128)
# _MOTIF_WM_HINTS of a fixed-size dialog: flags (functions, decorations), functions
# (move, close), decorations (border, title, menu), input mode, status.
DIALOG_HINTS = [1 | 2, 4 | 32, 2 | 8 | 16, 0, 0]


def free_display():
    """A display number that no X server answers on."""
    n = 99
    while os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
        n += 1
    return ":%d" % n


def refusals():
    """Without a display to open, the program says which in one French line and fails. (The
    Windows program always has a screen; under Wine without one, its window cannot be made:
    both cases run with one Wine started without a display.)"""
    dead = free_display()
    cases = [
        ({}, "Aucun affichage"),
        ({"DISPLAY": dead}, "Ne peut ouvrir l'affichage \"%s\"" % dead),
    ]
    wine = Wine(os.environ["MIRANDELLE_BIN"]) if WINDOWS else None
    try:
        for extra, said in cases:
            code, out, err = run_without_display(extra, wine=wine)
            assert code != 0, "started with %s" % extra
            assert out == "", out
            lines = err.splitlines()
            said = "Ne peut créer la fenêtre \"Mirandelle\"" if WINDOWS else said
            assert len(lines) == 1 and said in lines[0], err
    finally:
        if wine:
            wine.close()


def main():
    require_tools()
    refusals()
    with session("window", exit_code=None) as s:
        win = s.find_window("^Mirandelle$")
        x, y, w, h = s.geometry(win)
        assert (w, h) == (652, 423), (w, h)
        shot = s.screenshot()
        # The navy client area around and between the panels.
        for px, py in [(2, 2), (196, 60), (649, 420), (3, 132)]:
            assert shot.pixel(x + px, y + py) == NAVY, (px, py, shot.pixel(x + px, y + py))
        # Both panels: a raised outer bevel (white top-left, grey bottom-right),
        # a lowered inner one, and the button face inside.
        for left, top, width, height in [(8, 8, 185, 121), (200, 8, 443, 121)]:
            assert shot.pixel(x + left, y + top + 10) == WHITE
            assert shot.pixel(x + left + width - 1, y + top + 10) == SHADOW
            assert shot.pixel(x + left + 1, y + top + 10) == SHADOW
            assert shot.pixel(x + left + width - 2, y + top + 10) == WHITE
            assert shot.pixel(x + left + 10, y + top + height - 1) == SHADOW
        assert shot.pixel(x + 205, y + 115) == FACE
        # The board's cards sit below the panels, every cell covered by a card back.
        first_back = shot.region(x + 6, y + 136, 80, 70)
        for col in range(8):
            for row in range(4):
                assert shot.region(x + 6 + col * 80, y + 136 + row * 70, 80, 70) == first_back, (col, row)

        # Every window of the program, shown or not, carries the class the desktop
        # entry names (Wine names it after the program's file); the main window, a
        # fixed-size dialog, offers neither minimise nor maximise, and keeps saying
        # so once shown.
        wm_class = b"mirandelle.exe\0mirandelle.exe\0" if WINDOWS else b"mirandelle\0Mirandelle\0"
        for each in s.windows(visible=False):
            assert s.window_property(each, "WM_CLASS") == wm_class, s.window_property(each, "WM_CLASS")
        assert s.window_property(win, "_MOTIF_WM_HINTS") == DIALOG_HINTS, s.window_property(win, "_MOTIF_WM_HINTS")

        if not WINDOWS:
            # A desktop that resizes it all the same (a tiling one) takes away the
            # memory the window was drawn in: the game draws on, in its corner.
            s.xdotool("windowsize", str(win), "700", "480")
            s.wait_until(lambda: s.geometry(win)[2:] == (700, 480), timeout=5, what="the window to be resized")
            s.wait_screen(lambda img: img.region(x + 6, y + 136, 80, 70) == first_back, timeout=5,
                          what="the board after the resize")
            s.click(x + 46, y + 171)
            s.wait_screen(lambda img: img.region(x + 6, y + 136, 80, 70) != first_back, timeout=5,
                          what="the card turned after the resize")
            assert s.running(), "the program ended after the resize"
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
