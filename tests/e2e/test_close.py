#!/usr/bin/env python3
"""The desktop's close of the main window (what a window manager sends for the close box or
Alt+F4) ends the program, with code 0."""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from game import TIMEOUT, Player, session  # noqa: E402
from harness import require_tools  # noqa: E402


def main():
    require_tools()
    with session("close") as s:
        window = s.find_window("^Mirandelle$", TIMEOUT)
        Player(s, window).first_screen()
        s.ask_to_close(window)
        s.wait_until(lambda: not s.running(), TIMEOUT, what="the program to end")
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
