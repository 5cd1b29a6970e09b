#!/usr/bin/env python3
"""The page as an app: installable from its manifest, kept by its service
worker after one visit so that it starts and plays with no network, and
replaced by a new version at the next start, never under a game.

    tests/web/test_offline.py [SCENARIO ...]   (MIRANDELLE_WEB: the page's folder, default build-web/site)

Each scenario has a browser of its own (a fresh profile: nothing kept from
another) and a copy of the site, served on loopback (a secure context).
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import SITE, Browser, _Quiet  # noqa: E402
from test_page import (BOARD, CELL_H, CELL_W, CLIENT, HELPERS, Failure, Player, check,  # noqa: E402
                       end_window_shown, open_page, open_scaled, strip_back)

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NAVY = "#000080"
MAIN_SHOWN = "document.querySelector('#stage canvas:not([hidden])') !== null"
# The service worker's version, and whether it is the one serving this page.
WORKER = ("navigator.serviceWorker.getRegistration().then(r => r ? {active: !!r.active, waiting: !!r.waiting,"
          " controlled: !!navigator.serviceWorker.controller} : null)")
STORED = "caches.keys().then(k => Promise.all(k.map(n => caches.open(n).then(c => c.keys()).then(r =>"
STORED += " [n, r.map(q => new URL(q.url).pathname.slice(1)).sort()]))))"


def site_copy(folder, version=None):
    """The site in a folder of its own; with a version, changed as a new
    release would be: the page names it and the program's script differs."""
    shutil.copytree(SITE, folder)
    if version:
        index = os.path.join(folder, "index.html")
        text = open(index, encoding="utf-8").read()
        head, tail = text.split('content="Mirandelle ', 1)
        text = head + 'content="Mirandelle ' + version + " " + tail.split(" ", 1)[1]
        open(index, "w", encoding="utf-8").write(text)
        with open(os.path.join(folder, "mirandelle.js"), "a") as f:
            f.write("\n// %s\n" % version)
        subprocess.run([sys.executable, os.path.join(SOURCE, "tools", "make_worker.py"), folder,
                        os.path.join(SOURCE, "platform", "drivers", "web", "page", "sw.js.in")], check=True)


def description(page):
    return page.eval("document.querySelector('meta[name=description]').content")


def worker_ready(page):
    """Waits for the worker of the page's first visit to hold every file."""
    page.wait_until("!!navigator.serviceWorker", what="a service worker container")
    page.eval("navigator.serviceWorker.ready.then(r => !!r.active)", await_promise=True)
    return page.eval(STORED, await_promise=True)


def errors_seen(page):
    """Exceptions and console errors the page raised, from its events so far."""
    page.send("Runtime.evaluate", expression="0")  # takes in the events sent until now
    out = []
    for e in page.events:
        if e["method"] == "Runtime.exceptionThrown":
            out.append(e["params"]["exceptionDetails"].get("exception", {}).get("description", "exception"))
        elif e["method"] == "Runtime.consoleAPICalled" and e["params"]["type"] in ("error", "assert"):
            out.append(" ".join(str(a.get("value", a.get("description"))) for a in e["params"]["args"]))
    return out


def png_size(path):
    data = open(path, "rb").read(24)
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "%s is not a PNG" % path)
    return struct.unpack(">II", data[16:24])


# ---------------------------------------------------------------- scenarios

def installable(folder):
    """Chromium finds nothing missing to install the page, and reads its
    manifest without an error: a French name, standalone, landscape, navy,
    relative addresses, icons at 192 and 512 and one the phone may cut."""
    site_copy(folder)
    with Browser(root=folder) as browser:
        page = open_page(browser, width=800, height=600)
        page.eval("window.BLOCKED = []; document.addEventListener('securitypolicyviolation',"
                  " e => BLOCKED.push(e.violatedDirective + ' ' + e.blockedURI))")
        worker_ready(page)
        errors = page.send("Page.getInstallabilityErrors")["installabilityErrors"]
        check(errors == [], "installability errors: %s" % errors)
        got = page.send("Page.getAppManifest")
        check(got.get("errors") == [], "the manifest's errors: %s" % got.get("errors"))
        check(got["url"] == browser.server.url + "manifest.webmanifest", "the manifest read is %s" % got["url"])
        m = json.loads(got["data"])
        check(m["lang"] == "fr" and "mémoire" in m["name"] and m["short_name"] == "Mirandelle",
              "not French: %s" % m)
        check((m["display"], m["orientation"], m["background_color"], m["theme_color"])
              == ("standalone", "landscape", NAVY, NAVY), "display, orientation or colours: %s" % m)
        check(m["start_url"] == "./" and m["scope"] == "./", "the addresses are not relative: %s" % m)
        icons = {(i["sizes"], i.get("purpose", "any")) for i in m["icons"]}
        check({("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")} <= icons, "icons: %s" % icons)
        for i in m["icons"]:
            w, h = png_size(os.path.join(folder, i["src"]))
            check("%dx%d" % (w, h) == i["sizes"], "%s is %dx%d, not %s" % (i["src"], w, h, i["sizes"]))
        check(page.eval("BLOCKED") == [], "the page's policy blocked %s" % page.eval("BLOCKED"))


def offline(folder):
    """After one visit, the network cut: the page starts from what the worker
    kept, with the art for its screen (fetched on the visit before the
    worker served it), plays a whole game, and asks the server for nothing.
    The page keeps nothing but that version's files."""
    site_copy(folder)
    with Browser(root=folder) as browser:
        page = open_scaled(browser, 2, width=800, height=600)
        worker_ready(page)
        # The art for its screen was fetched before the worker served the page: kept for the next start too.
        end = time.time() + 10
        while True:
            stored = page.eval(STORED, await_promise=True)
            if len(stored) == 1 and {"art/cards@2x.bmp", "art/logo@2x.bmp"} <= set(stored[0][1]):
                break
            check(time.time() < end, "the worker did not keep the 2x art: %s" % stored)
            time.sleep(0.05)
        check(stored[0][0].startswith("mirandelle-") and "mirandelle.wasm" in stored[0][1]
              and "index.html" in stored[0][1], "what the worker keeps: %s" % stored)
        check(not any(n.startswith("art/") and "@3x" in n for n in stored[0][1]), "art kept for a screen not seen")
        check(page.eval("localStorage.length + sessionStorage.length") == 0 and page.eval("document.cookie") == ""
              and page.eval("indexedDB.databases().then(d => d.length)", await_promise=True) == 0,
              "the page stores something besides its files")

        for path, k in (("index.html", 2), ("", 1)):
            page.send("Network.enable")
            page.send("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                      uploadThroughput=-1)
            del _Quiet.requests[:]
            page.events.clear()
            page.send("Emulation.setDeviceMetricsOverride", width=800, height=600, deviceScaleFactor=k, mobile=False)
            page.send("Page.navigate", url=browser.server.url + path)
            page.wait_until(MAIN_SHOWN, what="the main window with no network (%s)" % (path or "./"))
            page.eval(HELPERS.replace(
                "c.width === %d && c.height === %d" % CLIENT, "c.width === %d && c.height === %d" % (k * CLIENT[0], k * CLIENT[1])))
            page.wait_until("!!T.main()", what="the main window at %dx with no network" % k)
            check(page.eval("!!navigator.serviceWorker.controller"), "the page is not served by its worker")
            back, end = strip_back(k), time.time() + 10
            while bytes(page.eval("Array.from(T.pixels(T.main(), %d, %d, %d, %d))"
                                  % (k * BOARD[0], k * BOARD[1], k * CELL_W, k * CELL_H))) != back:
                check(time.time() < end, "with no network at %dx the first card is not that scale's back" % k)
                time.sleep(0.05)
            if k == 1:
                Player(page).play()
                page.wait_until(end_window_shown(page), what="the end window with no network")
            check(_Quiet.requests == [], "the server was asked for %s with the network cut" % _Quiet.requests)
            check(errors_seen(page) == [], "errors with no network: %s" % errors_seen(page))


def new_version(folder):
    """A new version on the server: the open page keeps its own (its game goes
    on, its files all of one version) while the new one is fetched; the next
    start runs the new one, and the old one's files are gone."""
    served = os.path.join(folder, "served")
    site_copy(served)
    old = open(os.path.join(SITE, "index.html"), encoding="utf-8").read().split('content="Mirandelle ')[1].split()[0]
    with Browser(root=served) as browser:
        page = open_page(browser, width=800, height=600)
        first = worker_ready(page)
        browser.close(page)
        shutil.rmtree(served)
        site_copy(served, version="99.0-test")

        # The next start is still the version kept; the new one waits.
        page = open_page(browser, width=800, height=600)
        check(old in description(page), "the page kept says %r" % description(page))
        end = time.time() + 10
        while not (page.eval(WORKER, await_promise=True) or {}).get("waiting"):
            check(time.time() < end, "the new version was not fetched: %s" % page.eval(WORKER, await_promise=True))
            time.sleep(0.05)
        state = page.eval(WORKER, await_promise=True)
        check(state["controlled"] and state["active"], "the page lost its worker: %s" % state)
        script = page.eval("fetch('mirandelle.js').then(r => r.text())", await_promise=True)
        check("99.0-test" not in script, "the page kept fetches the new version's program")
        Player(page).play()
        page.wait_until(end_window_shown(page), what="the end window of a game played while the new version waits")
        check(old in description(page), "the page changed under the game")
        browser.close(page)

        # The next start: the new version, whole, and only it kept.
        end = time.time() + 10
        while True:
            page = open_page(browser, width=800, height=600)
            if "99.0-test" in description(page) or time.time() > end:
                break
            browser.close(page)
            time.sleep(0.2)
        check("99.0-test" in description(page), "the next start runs %r" % description(page))
        script = page.eval("fetch('mirandelle.js').then(r => r.text())", await_promise=True)
        check("99.0-test" in script, "the new page runs the old version's program")
        stored = page.eval(STORED, await_promise=True)
        check(len(stored) == 1 and stored[0][0] != first[0][0], "kept after the update: %s (before: %s)"
              % ([s[0] for s in stored], first[0][0]))
        page.wait_until("new Set(T.cells(0)).size === 1", what="a full deal in the new version")


SCENARIOS = [installable, offline, new_version]


def main():
    wanted = sys.argv[1:]
    failed = 0
    start = time.time()
    for scenario in SCENARIOS:
        if wanted and scenario.__name__ not in wanted:
            continue
        t = time.time()
        folder = tempfile.mkdtemp(prefix="mirandelle-offline-")
        try:
            scenario(os.path.join(folder, "site"))
            print("ok   %-12s %5.1f s" % (scenario.__name__, time.time() - t))
        except Exception as e:
            failed += 1
            print("FAIL %-12s %s" % (scenario.__name__, e))
            if not isinstance(e, Failure):
                traceback.print_exc()
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    print("%s in %.1f s" % ("FAILED" if failed else "passed", time.time() - start))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
