#!/usr/bin/env python3
"""How the page starts when its server is not the one it expects: the program
is compiled by the page's own script as it arrives, so that script must cope
alone with a server that does not call it application/wasm, or has it not.

    tests/web/test_start.py      (MIRANDELLE_WEB: the page's folder, default build-web/site)
"""

import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import SITE, Browser, Server, _Quiet  # noqa: E402
from test_page import HELPERS  # noqa: E402


class _PlainWasm(_Quiet):
    # What many servers say of a file type they do not know.
    extensions_map = dict(_Quiet.extensions_map, **{".wasm": "application/octet-stream"})


def open_at(browser, url):
    page = browser.open_blank()
    page.send("Emulation.setDeviceMetricsOverride", width=900, height=600, deviceScaleFactor=1, mobile=False)
    page.send("Page.navigate", url=url)
    return page


def main():
    failures = []
    copy = tempfile.mkdtemp(prefix="mirandelle-site-")
    try:
        # The page without its program, as a half-finished upload leaves it.
        shutil.copytree(SITE, copy, dirs_exist_ok=True)
        os.remove(os.path.join(copy, "mirandelle.wasm"))
        cases = [
            ("wasm served as application/octet-stream", SITE, _PlainWasm, "plays"),
            ("wasm missing", copy, _Quiet, "says so"),
        ]
        with Browser() as browser:
            for name, root, handler, expect in cases:
                server = Server(root, handler)
                page = open_at(browser, server.url + "index.html")
                try:
                    if expect == "plays":
                        page.wait_until("document.querySelector('#stage canvas:not([hidden])') !== null",
                                        what="the main window")
                        page.eval(HELPERS)
                        page.wait_until("new Set(T.cells(0)).size === 1", what="a full deal face down")
                    else:
                        # Asked from the navigation's start: the box may not be parsed yet.
                        page.wait_until("document.getElementById('message') && !document.getElementById('message').hidden",
                                        what="the page's message")
                        text = page.eval("document.querySelector('#message .text').textContent")
                        if "mirandelle.wasm" not in text or "404" not in text:
                            raise AssertionError("the message says %r" % text)
                        if page.eval("document.querySelectorAll('#stage canvas').length"):
                            raise AssertionError("a window was made without the program")
                    print("ok   %s" % name)
                except AssertionError as e:
                    failures.append(name)
                    print("FAIL %s: %s" % (name, e))
                finally:
                    browser.close(page)
                    server.close()
    finally:
        shutil.rmtree(copy, ignore_errors=True)
    print("FAILED" if failures else "passed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
