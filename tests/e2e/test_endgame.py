#!/usr/bin/env python3
"""The round trip through the end-of-game window on the real program.

Finishes a game, checks the end-of-game window (its place, colours, "BRAVO !",
the two buttons) and measures the blinking of "Rejouer une partie" from
screenshots; plays again with the keyboard (Enter on the freshly shown window),
watching every picture the program puts into the main window: the first one
shows the new deal face down, never the emptied board. Finishes a second game,
drags off "Rejouer une partie" and back and releases outside (nothing happens),
plays again with a click on it and finishes a third game, then one click on
"Quitter ..." ends the program with 0.

A second run, for a player who asked for less motion (MIRANDELLE_REDUCED_MOTION=1),
finishes its game with the right button held too, released off every window
after the end window shows; "Rejouer une partie" then stays still; after a
click on the logo the program holds no grab on the pointer, and the desktop's
close of the end window ends it with 0.
"""

import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from game import (BOARD, CELL_H, CELL_W, NAVY, TIMEOUT, MapOrder, Player, check, end_window,  # noqa: E402
                  pointer_grabbed, session, stopped)
from harness import SLOWNESS, HarnessError, PaintRecorder, require_tools  # noqa: E402

BLACK = (0, 0, 0)
RED = (255, 0, 0)


def reddish(rgb):
    r, g, b = rgb
    return r > 150 and g < 90 and b < 90


def red_pixels(img, x, y, w, h):
    return sum(1 for j in range(y, y + h) for i in range(x, x + w) if reddish(img.pixel(i, j)))


def caption_shown(img, x, y):
    # Red glyph pixels in the middle of the play-again button.
    return red_pixels(img, x + 57, y + 200, 125, 18) > 5


def first_picture_of_the_board(rec, back):
    """Checks what the board's first card first shows after play again, once pictures
    (which come in strips) have covered all of it: a card's back, not the emptied board."""
    left, top = BOARD
    rows = [None] * CELL_H
    for x, y, img in rec.puts:
        for row in range(max(top, y), min(top + CELL_H, y + img.height)):
            if x <= left and x + img.width >= left + CELL_W:
                rows[row - top] = img.region(left, row, CELL_W, 1)
        if all(r is not None for r in rows):
            check(b"".join(rows) == back, "the first picture of the board after play again is not the new deal face down")
            return
    raise HarnessError("no picture of the board after play again (%d pictures)" % len(rec.puts))


def closing(s):
    """The last pair released while the right button is held too, that button released off
    every window, then the desktop's close of the end window; less motion asked for."""
    s.env["MIRANDELLE_REDUCED_MOTION"] = "1"
    s.start()
    main_win = s.find_window("^Mirandelle$", TIMEOUT)
    p = Player(s, main_win)
    p.first_screen()

    def release_with_right_held():
        s.xdotool("mousedown", 3)
        s.release()
        s.wait_until(lambda: not s.is_visible(main_win), TIMEOUT, what="the main window to hide")
        s.move(5, 5)
        s.xdotool("mouseup", 3)

    p.last_release = release_with_right_held
    p.play()
    win, x, y = end_window(s, main_win)
    # Less motion: the caption stays shown through three phases' time.
    start = time.monotonic()
    while time.monotonic() - start < 1.6:
        check(caption_shown(s.screenshot(window=win), x, y), "the caption blinked for a player who asked for less motion")
    # A click on the logo: had the right release been lost, the program would
    # now keep the pointer to itself, away from every other program.
    s.click(x + 120, y + 60)
    check(not pointer_grabbed(s), "the program still holds the pointer")
    s.ask_to_close(win)
    s.wait_until(lambda: not s.running(), TIMEOUT, what="the program to end on closing the end window")
    stopped(s, "closing the end window: the program")


def main():
    require_tools()
    with session("endgame", shared_memory=False) as s:
        main_win = s.find_window("^Mirandelle$", TIMEOUT)
        p = Player(s, main_win)
        p.first_screen()
        order = MapOrder(s)
        p.play()
        win, x, y = end_window(s, main_win)
        order.check_handed_over(main_win, "the end of the game")
        img = s.screenshot()
        check(img.pixel(x + 3, y + 3) == NAVY, "the end window is not navy")
        check(img.count(x + 50, y + 136, 138, 37, (255, 255, 0)) > 50, "no yellow BRAVO !")
        check(img.pixel(x + 47 + 72, y + 192 + 2) == BLACK, "the play-again button's body is not black")
        check(img.pixel(x + 47, y + 192) == NAVY, "the button's rounded corner does not show the window")
        check(red_pixels(img, x + 57, y + 240, 125, 18) > 5, "no red caption on the quit button")

        # The play-again caption blinks: each phase lasts about 500 ms. A change is
        # seen up to one look late, so each phase is timed within the time between
        # the looks that saw its two ends (a slow or emulated machine looks less
        # often, or stalls now and then); a phase seen that roughly is not timed.
        changes, last, start, prev = [], None, time.monotonic(), None
        while time.monotonic() - start < 3.2 * SLOWNESS:
            shown = caption_shown(s.screenshot(window=win), x, y)
            now = time.monotonic()
            if last is not None and shown != last:
                changes.append((now, now - prev))
            last, prev = shown, now
        check(len(changes) >= 4, "the caption changed %d times in %.1f s" % (len(changes), 3.2 * SLOWNESS))
        phases = [(b - a, max(ua, ub)) for (a, ua), (b, ub) in zip(changes, changes[1:])]
        timed = [(d, u) for d, u in phases[1:] if u < 0.25]
        check(all(0.3 - u < d < 0.75 + u for d, u in timed),
              "blink phases of %s s" % ["%.2f (±%.2f)" % p for p in phases])
        print("blink phases (s):", [round(d, 2) for d, _ in phases], "of which %d timed" % len(timed))

        # Enter on the freshly shown window plays again: the main window comes
        # back with a new deal face down and the end window goes.
        s.move(x + 120, y + 60)
        with PaintRecorder(s, main_win) as rec:
            s.key("Return")
            s.wait_until(lambda: s.is_visible(main_win), TIMEOUT, what="the main window to come back")
            s.wait_until(lambda: not s.is_visible(win), TIMEOUT, what="the end window to hide")
            p.first_screen()
        order.check_handed_over(win, "playing again")
        first_picture_of_the_board(rec, p.back)
        p.play()
        win, x, y = end_window(s, main_win)
        # A press on play again taken off the window and back, released outside, does nothing.
        bx, by = x + 47 + 72, y + 192 + 16
        s.press(bx, by)
        s.move(bx, y - 40)
        s.move(bx, by)
        s.move(bx, y - 40)
        s.release()
        # A click on it plays again (away from the press above: not its double click).
        s.click(bx - 30, by)
        s.wait_until(lambda: s.is_visible(main_win), TIMEOUT, what="the main window to come back after a click")
        s.wait_until(lambda: not s.is_visible(win), TIMEOUT, what="the end window to hide after a click")
        p.first_screen()
        p.play()
        win, x, y = end_window(s, main_win)
        # The quit button ends the program with the hidden main window, at the first click.
        s.click(x + 47 + 72, y + 232 + 16)
        s.wait_until(lambda: not s.running(), TIMEOUT, what="the program to end")
        stopped(s)
        # The second run in the same X server (and Wine): no second start of either.
        closing(s)
    print("2 passed, 0 failed")


if __name__ == "__main__":
    main()
