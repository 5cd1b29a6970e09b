"""The real program in a real X server: its main window's size, colours and panels, and the
display check when there is no display."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import Session, require_tools  # noqa: E402

NAVY = (0, 0, 128)
FACE = (192, 192, 192)
WHITE = (255, 255, 255)
SHADOW = (128, 128, 128)


def main():
    require_tools()
    # Without a display the program says so and fails, rather than hiding its window.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    r = subprocess.run([os.environ["MIRANDELLE_BIN"]], env=env, capture_output=True, text=True, timeout=10)
    assert r.returncode != 0, "started without a display"
    assert "no display" in r.stderr, r.stderr

    with Session() as s:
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
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
