#!/usr/bin/env python3
"""The link's menu and hint opened and closed again and again: what the program holds in
the X server must not grow with them.

Each menu and each hint is a window of its own, made when it shows and destroyed when it
goes. Whatever is made with such a window and left behind when it goes (a colormap, a
picture, a cursor) stays in the server and in the program's display library until the
program ends, and adds up over an evening of play. The X server's own count of the
program's resources, by type (the X-Resource extension), is read after a first menu and
hint, and again after many more.
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Session, require_tools  # noqa: E402
from game import TIMEOUT, check  # noqa: E402

LINK = (200 + 132 + 84, 8 + 89 + 10)  # the middle of the link in the main window
ROUNDS = 12  # each: a menu and a hint, so one resource left per window grows a type by 24
SLACK = 2  # what may come and go within a round (a clipboard's window, a cursor)


def client_resources(s, window):
    """The resources the X server counts for the client that made the window: {type: count}."""
    from Xlib.ext import res

    d = s.xlib()
    check(d.has_extension(res.extname), "the X server has no X-Resource extension")
    owner = [c for c in d.res_query_clients().clients if window & ~c.resource_mask == c.resource_base]
    check(len(owner) == 1, "no single X client owns window %#x" % window)
    counts = d.res_query_client_resources(owner[0].resource_base).types
    return {d.get_atom_name(t.resource_type): t.count for t in counts}


def main():
    require_tools()
    with Session() as s:
        win = s.find_window("^Mirandelle$", TIMEOUT)
        x, y, _, _ = s.geometry(win)
        away, link = (x + 60, y + 60), (x + LINK[0], y + LINK[1])

        def popups():
            return [w for w in s.windows() if w != win]

        def menu_and_hint():
            s.click(*link, button=3)
            s.wait_until(popups, TIMEOUT, what="the link's menu")
            s.key("Escape")
            s.wait_until(lambda: not popups(), TIMEOUT, what="the menu to close")
            # The hint shows once the pointer rests on the link after coming from elsewhere.
            s.move(*away)
            s.move(link[0] - 3, link[1])
            s.move(*link)
            s.wait_until(popups, TIMEOUT, what="the link's hint")
            s.move(*away)
            s.wait_until(lambda: not popups(), TIMEOUT, what="the hint to go")

        menu_and_hint()  # the first of each may set up what lasts
        before = client_resources(s, win)
        for _ in range(ROUNDS):
            menu_and_hint()
        after = client_resources(s, win)
        grown = {t: (before.get(t, 0), n) for t, n in after.items() if n > before.get(t, 0) + SLACK}
        check(not grown, "after %d more menus and hints the program holds more in the X server "
              "(type: before, after): %s" % (ROUNDS, grown))
        check(s.running(), "the program died: %s" % s.stderr())
    print("%d menus and hints came and went; the program's X resources stayed at %s" % (ROUNDS, after))


if __name__ == "__main__":
    main()
