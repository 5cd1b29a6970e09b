#!/usr/bin/env python3
"""Writes the page's service worker for the site as built: the files it keeps,
each with its digest, and its version, a digest of them all.

    tools/make_worker.py SITE TEMPLATE

SITE/sw.js is written from TEMPLATE. Every file of SITE is listed but sw.js
itself and the font's licence; those under art/ are kept only once asked for.
The output depends on the files' names and bytes alone.
"""

import base64
import hashlib
import json
import os
import sys

LEFT_OUT = {"sw.js", "fonts/OFL.txt"}


def listed(site):
    names = []
    for folder, _, files in os.walk(site):
        for f in files:
            name = os.path.relpath(os.path.join(folder, f), site).replace(os.sep, "/")
            if name not in LEFT_OUT:
                names.append(name)
    return sorted(names)


def main():
    site, template = sys.argv[1:3]
    files, later, version = {}, {}, hashlib.sha256()
    for name in listed(site):
        data = open(os.path.join(site, name), "rb").read()
        digest = hashlib.sha256(data).digest()
        (later if name.startswith("art/") else files)[name] = "sha256-" + base64.b64encode(digest).decode()
        version.update(name.encode() + b"\0" + digest)

    def table(d):
        return json.dumps(d, indent=2, sort_keys=True)
    text = open(template, encoding="utf-8").read()
    text = text.replace("@DIGEST@", version.hexdigest()[:16]).replace("@FILES@", table(files)).replace(
        "@LATER@", table(later))
    out = os.path.join(site, "sw.js")
    # Unchanged bytes are not rewritten, so that the file keeps its time.
    if os.path.exists(out) and open(out, encoding="utf-8").read() == text:
        return
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
