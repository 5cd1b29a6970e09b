"""The page in a real browser: Debian's chromium, headless, driven over its
DevTools protocol, the page served on loopback. One browser for a whole run.

    from harness import Browser

    with Browser() as b:                 # serves $MIRANDELLE_WEB (default build-web/site)
        page = b.open(width=800, height=600, scale=1)   # a fresh tab on the page
        page.wait_until("document.querySelectorAll('canvas').length > 0", what="a window")
        page.eval("document.title")
        png = page.screenshot()          # the viewport, as a TImage
        page.click(x, y)                 # mouse, in CSS pixels of the viewport
        page.touch(x, y)                 # a finger
        page.key(13)                     # a key by its Windows key code

Python's standard library and python3-websocket only.
"""

import base64
import functools
import http.server
import itertools
import json
import os
import shutil
import socketserver
import struct
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.request
import zlib

import websocket

HERE = os.path.dirname(os.path.abspath(__file__))
SITE = os.environ.get("MIRANDELLE_WEB") or os.path.join(HERE, "..", "..", "build-web", "site")


class TImage:
    """Decoded PNG (8-bit RGB or RGBA, not interlaced): what a screenshot gives."""

    def __init__(self, png):
        assert png[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
        pos, idat, self.width, self.height, channels = 8, b"", 0, 0, 3
        while pos < len(png):
            length, kind = struct.unpack(">I4s", png[pos:pos + 8])
            data = png[pos + 8:pos + 8 + length]
            if kind == b"IHDR":
                self.width, self.height, depth, colour = struct.unpack(">IIBB", data[:10])
                assert depth == 8 and colour in (2, 6), "only 8-bit RGB(A) PNGs"
                channels = 3 if colour == 2 else 4
            elif kind == b"IDAT":
                idat += data
            pos += 12 + length
        raw = zlib.decompress(idat)
        stride = self.width * channels
        rows, prev = [], bytearray(stride)
        for y in range(self.height):
            f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b, c = prev[i], prev[i - channels] if i >= channels else 0
                if f == 1:
                    line[i] = (line[i] + a) & 255
                elif f == 2:
                    line[i] = (line[i] + b) & 255
                elif f == 3:
                    line[i] = (line[i] + (a + b) // 2) & 255
                elif f == 4:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            rows.append(line)
            prev = line
        self.channels = channels
        self.rows = rows

    def pixel(self, x, y):
        r = self.rows[y]
        i = x * self.channels
        return tuple(r[i:i + 3])


class _Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm",
                                                                                 ".js": "text/javascript"})
    requests = []

    def log_message(self, *args):
        pass

    def do_GET(self):
        _Quiet.requests.append(self.path)
        super().do_GET()


class Server:
    """The static files on 127.0.0.1, on a free port (served by `handler`, a kind of _Quiet)."""

    def __init__(self, root, handler=None):
        handler = functools.partial(handler or _Quiet, directory=root)
        socketserver.TCPServer.allow_reuse_address = True
        self.httpd = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        self.httpd.daemon_threads = True
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Page:
    """One tab: commands, events, and the input a person gives."""

    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, suppress_origin=True, timeout=30)
        self.ids = itertools.count(1)
        self.events = []

    def send(self, method, **params):
        n = next(self.ids)
        self.ws.send(json.dumps({"id": n, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == n:
                if "error" in msg:
                    raise RuntimeError("%s: %s" % (method, msg["error"]))
                return msg.get("result", {})
            if "method" in msg:
                self.events.append(msg)

    def eval(self, expression, await_promise=False):
        r = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=await_promise,
                      userGesture=True)
        if "exceptionDetails" in r:
            details = r["exceptionDetails"]
            raise RuntimeError("%s: %s" % (expression, details.get("exception", {}).get("description", details)))
        return r["result"].get("value")

    def wait_until(self, expression, what, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            if self.eval(expression):
                return
            time.sleep(0.02)
        raise AssertionError("timed out waiting for %s (%s)" % (what, expression))

    def screenshot(self):
        return TImage(base64.b64decode(self.send("Page.captureScreenshot", format="png")["data"]))

    def mouse(self, kind, x, y, button="left", buttons=None):
        if buttons is None:
            buttons = 0 if kind == "mouseReleased" else {"left": 1, "right": 2, "middle": 4, "none": 0}[button]
        self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button, buttons=buttons, clickCount=1)

    def click(self, x, y, button="left"):
        self.mouse("mouseMoved", x, y, button="none")
        self.mouse("mousePressed", x, y, button)
        self.mouse("mouseReleased", x, y, button)

    def touch(self, x, y):
        self.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def key(self, code, key="", text=""):
        for kind in ("rawKeyDown" if not text else "keyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", type=kind, windowsVirtualKeyCode=code, key=key,
                      text=text if kind == "keyDown" else "")

    def close(self):
        self.ws.close()


class Browser:
    """Chromium headless with a profile of its own, and the page's server."""

    def __init__(self, extra_args=(), root=None):
        self.extra_args = list(extra_args)
        self.root = root or SITE

    def __enter__(self):
        if not os.path.exists(os.path.join(self.root, "index.html")):
            raise SystemExit("no page at %s: run tools/build-web.sh first" % self.root)
        self.profile = tempfile.mkdtemp(prefix="mirandelle-chromium-")
        self.server = Server(self.root)
        exe = shutil.which("chromium") or "/usr/bin/chromium"
        self.proc = subprocess.Popen(
            [exe, "--headless=new", "--no-sandbox", "--disable-gpu", "--remote-debugging-port=0",
             "--user-data-dir=" + self.profile, "--no-first-run", "--no-default-browser-check",
             "--disable-extensions", "--disable-background-networking", "--hide-scrollbars",
             "--mute-audio"] + self.extra_args + ["about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        end = time.time() + 30
        while not os.path.exists(port_file) or not open(port_file).read().strip():
            if time.time() > end or self.proc.poll() is not None:
                self.__exit__(None, None, None)
                raise SystemExit("chromium did not open its DevTools port")
            time.sleep(0.05)
        self.port = int(open(port_file).read().split()[0])
        self.pages = []
        return self

    def open_blank(self):
        """A new tab on about:blank."""
        req = urllib.request.Request("http://127.0.0.1:%d/json/new?about:blank" % self.port, method="PUT")
        target = json.loads(urllib.request.urlopen(req).read())
        page = Page(target["webSocketDebuggerUrl"])
        page.target = target["id"]
        page.send("Page.enable")
        page.send("Runtime.enable")
        self.pages.append(page)
        return page

    def close(self, page):
        page.close()
        urllib.request.urlopen("http://127.0.0.1:%d/json/close/%s" % (self.port, page.target)).read()
        self.pages.remove(page)

    def open(self, width=900, height=600, scale=1, path="index.html", mobile=False, touch=False):
        """A new tab at the viewport given, loaded with the page."""
        page = self.open_blank()
        page.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                  mobile=mobile)
        if touch:
            page.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        page.send("Page.navigate", url=self.server.url + path)
        return page

    def tabs(self):
        return json.loads(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port).read())

    def wait_for_tab(self, url, timeout=10):
        """A tab the page opened at the address (window.open), seen from the
        browser; it is closed, so that the page is the one in front again."""
        end = time.time() + timeout
        while time.time() < end:
            found = [t for t in self.tabs() if t.get("url", "").startswith(url)]
            if found:
                for t in found:
                    urllib.request.urlopen("http://127.0.0.1:%d/json/close/%s" % (self.port, t["id"])).read()
                return
            time.sleep(0.05)
        raise AssertionError("no tab opened at %s: %s" % (url, [t.get("url") for t in self.tabs()]))

    def __exit__(self, *exc):
        for p in getattr(self, "pages", []):
            try:
                p.close()
            except Exception:
                pass
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.server.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class Failure(Exception):
    """A check of a scenario that did not hold (shown without a traceback)."""


def run_scenarios(scenarios):
    """Runs the scenarios named on the command line (all when none is) in one browser, each
    to its end whatever the others did; a scenario may return a note to print. Exits 1 when
    any failed."""
    wanted = sys.argv[1:]
    failed = 0
    start = time.time()
    with Browser() as browser:
        for scenario in scenarios:
            if wanted and scenario.__name__ not in wanted:
                continue
            t = time.time()
            try:
                note = scenario(browser)
                print("ok   %-12s %5.1f s%s" % (scenario.__name__, time.time() - t, "  " + note if note else ""))
            except Exception as e:  # one scenario's failure does not hide the others'
                failed += 1
                print("FAIL %-12s %s" % (scenario.__name__, e))
                if not isinstance(e, Failure):
                    traceback.print_exc()
    print("%s in %.1f s" % ("FAILED" if failed else "passed", time.time() - start))
    sys.exit(1 if failed else 0)
