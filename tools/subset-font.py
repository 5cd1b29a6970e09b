#!/usr/bin/python3
"""Makes the page's face: the game's characters of the system's Liberation Sans
(regular, bold, bold italic, as the layouts use them), renamed as the licence
asks of a modified version, as WOFF2, with the licence beside them.

    tools/subset-font.py [OUT_DIR]     (default platform/drivers/web/fonts)

Needs Debian's fonts-liberation2, python3-fonttools and python3-brotli.
"""
import os
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SOURCE = "/usr/share/fonts/truetype/liberation2/LiberationSans-%s.ttf"
COPYRIGHT = "/usr/share/doc/fonts-liberation2/copyright"
FAMILY = "Mirandelle Sans"
STYLES = {"Regular": "Regular", "Bold": "Bold", "BoldItalic": "Bold Italic"}


def game_text():
    """Every character the game may draw: printable ASCII (numbers, names the
    player never sees change) and whatever the layouts and controls quote."""
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for folder in ("app", "controls", "board"):
        for name in sorted(os.listdir(os.path.join(ROOT, folder))):
            if name.endswith((".layout", ".cpp", ".h")):
                text = open(os.path.join(ROOT, folder, name), encoding="utf-8").read()
                for literal in re.findall(r'"((?:[^"\\\n]|\\.)*)"', text):
                    chars.update(c for c in literal if c >= " ")
    return "".join(sorted(chars))


def rename(font, style):
    """Every name record that carries the reserved name gets the game's own."""
    full = FAMILY if style == "Regular" else "%s %s" % (FAMILY, style)
    ps = "%s-%s" % (FAMILY.replace(" ", ""), style.replace(" ", ""))
    wanted = {1: FAMILY, 2: style, 3: ps, 4: full, 6: ps, 16: FAMILY, 17: style}
    name = font["name"]
    for record in list(name.names):
        if record.nameID in wanted:
            record.string = wanted[record.nameID]
        elif "Liberation" in record.toUnicode():
            name.removeNames(nameID=record.nameID)


def licence():
    """The copyright lines and the licence, from Debian's record of the fonts."""
    text = open(COPYRIGHT, encoding="utf-8").read()
    block = text.split("\n\n")[1]
    lines = []
    for line in block.splitlines():
        if line.startswith(("Files:", "License:")):
            continue
        line = line[1:] if line.startswith(" ") else line
        lines.append("" if line == "." else line.replace("Copyright:", "").strip() if line.startswith("Copyright:") else line)
    body = "\n".join(l for l in lines).strip()
    return ("The page's face, %s, is a subset of Liberation Sans, renamed as the\n"
            "licence below requires of a modified version.\n\n%s\n" % (FAMILY, body))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "platform", "drivers", "web", "fonts")
    os.makedirs(out, exist_ok=True)
    text = game_text()
    for source, style in STYLES.items():
        options = subset.Options()
        options.flavor = "woff2"
        options.layout_features = ["kern"]
        options.hinting = False
        options.name_IDs = ["*"]
        options.notdef_outline = True
        font = TTFont(SOURCE % source)
        sub = subset.Subsetter(options)
        sub.populate(text=text)
        sub.subset(font)
        rename(font, style)
        path = os.path.join(out, "%s-%s.woff2" % (FAMILY.replace(" ", ""), source))
        font.flavor = "woff2"
        font.save(path)
        print("%s: %d glyphs, %d bytes" % (path, len(font.getGlyphOrder()), os.path.getsize(path)))
    with open(os.path.join(out, "OFL.txt"), "w", encoding="utf-8") as f:
        f.write(licence())


if __name__ == "__main__":
    main()
