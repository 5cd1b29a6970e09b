#!/usr/bin/env python3
"""Measures the page's start-up beside the least a page can do, in one chromium.

    tests/web/measure_startup.py [runs]     (MIRANDELLE_WEB: the page's folder, default build-web/site)

The floor is tests/web/floor/ (a navy 652 x 423 canvas filled from
WebAssembly, built here with em++ and the game's flags). The game and the
floor load alternately in fresh tabs, `runs` times each (default 9), with the
browser's cache off, after one warm-up of each that is not counted. The game
loads twice in each round: cold (from the server, past its service worker)
and warm (a second visit: every file from the service worker's store, which
one visit before the rounds filled).

For each run:
- frame: from the navigation's start to the putImageData that completed the
  first full frame (the last put into a canvas of the page within 300 ms of the first, after which the
  game's main window shows the 32 backs; the floor has only one), read from a
  hook the page gets before its own scripts. The page is polled only for
  whether it has put anything: reading its canvases while it starts would
  take from its time;
- bytes: what the page fetched until then, and the same gzip-compressed (-9).
Prints the medians and the ratio game / floor.
"""

import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import SITE, Browser, Server  # noqa: E402
from test_page import HELPERS  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
HOOK = """
window.PUTS = [];
const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function(...a) {
  put.apply(this, a);
  // Only what shows on the page: a cursor's picture is drawn in a canvas of its own, never shown.
  if (this.canvas.isConnected) PUTS.push(performance.now());
};
"""
GAME_FILES = ["index.html", "page.js", "page.css", "mirandelle.js", "mirandelle.wasm",
              "fonts/MirandelleSans-Regular.woff2", "fonts/MirandelleSans-Bold.woff2",
              "fonts/MirandelleSans-BoldItalic.woff2"]
FLOOR_FILES = ["index.html", "floor.js", "floor.wasm"]


def build_floor(folder):
    shutil.copy(os.path.join(HERE, "floor", "index.html"), folder)
    env = dict(os.environ, NODE_PATH=os.environ.get("NODE_PATH", "/usr/share/nodejs"))
    subprocess.run(["em++", "-std=c++20", "-O3", "-fwasm-exceptions", "-mbulk-memory", "-sENVIRONMENT=web",
                    "-sDYNAMIC_EXECUTION=0",
                    os.path.join(HERE, "floor", "floor.cpp"), "-o", os.path.join(folder, "floor.js")],
                   check=True, env=env)


def sizes(root, files):
    raw = sum(os.path.getsize(os.path.join(root, f)) for f in files)
    packed = sum(len(gzip.compress(open(os.path.join(root, f), "rb").read(), 9)) for f in files)
    return raw, packed


def install_worker(browser, url):
    """One visit, until the page's service worker holds its files: the warm starts' store."""
    page = browser.open_blank()
    page.send("Page.navigate", url=url)
    page.wait_until("!!navigator.serviceWorker", what="the page")
    page.eval("navigator.serviceWorker.ready.then(r => !!r.active)", await_promise=True)
    browser.close(page)


def run(browser, url, game, worker=False):
    page = browser.open_blank()
    page.send("Network.enable")
    page.send("Network.setCacheDisabled", cacheDisabled=True)
    # A cold load is the network's: the page's service worker, once there, would serve it.
    page.send("Network.setBypassServiceWorker", bypass=not worker)
    page.send("Page.addScriptToEvaluateOnNewDocument", source=HOOK)
    page.send("Page.navigate", url=url)
    # Polled with the cheapest question, so that the watching takes nothing
    # from the page's start; the frame is judged once the drawing has settled.
    page.wait_until("window.PUTS && PUTS.length > 0", what="a first put", timeout=20)
    time.sleep(0.3)
    if game:
        page.eval(HELPERS)
        if not page.eval("T.main() && new Set(T.cells(0)).size === 1"):
            raise SystemExit("the game's first frame is not the full deal")
    frame = page.eval("PUTS[PUTS.length - 1]")  # performance.now() counts from the navigation's start
    browser.close(page)
    return frame


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 9
    floor_dir = tempfile.mkdtemp(prefix="mirandelle-floor-")
    try:
        build_floor(floor_dir)
        floor_server = Server(floor_dir)
        with Browser() as browser:
            game_url = browser.server.url + "index.html"
            install_worker(browser, game_url)
            results = {"game": [], "warm": [], "floor": []}
            for i in range(runs + 1):
                for name, url in (("game", game_url), ("warm", game_url), ("floor", floor_server.url + "index.html")):
                    t = run(browser, url, name != "floor", worker=name == "warm")
                    if i:
                        results[name].append(t)
                        print("%-5s run %d: frame %.0f ms" % (name, i, t))
        floor_server.close()
        game_raw, game_gz = sizes(SITE, GAME_FILES)
        floor_raw, floor_gz = sizes(floor_dir, FLOOR_FILES)
        g, w, f = (statistics.median(results[k]) for k in ("game", "warm", "floor"))
        print("median first frame: game %.0f ms, floor %.0f ms, ratio %.2f" % (g, f, g / f))
        print("median first frame from the service worker's store: game %.0f ms, ratio %.2f to the floor"
              % (w, w / f))
        print("first-frame bytes: game %d (gzip %d), floor %d (gzip %d)" % (game_raw, game_gz, floor_raw, floor_gz))
    finally:
        shutil.rmtree(floor_dir, ignore_errors=True)


if __name__ == "__main__":
    main()
