"""The platform's layers, checked from the includes: each layer includes only
the layers below it, and each system's API is named only in its back end's folder.

    python3 tests/layers/check_layers.py [SOURCE_DIR]
"""
import os
import re
import sys

# What each place may include of platform/: layers look down, never up.
ALLOWED = {
    "platform/core": ("platform/core/",),
    "platform/draw": ("platform/core/", "platform/draw/"),
    "platform/drivers": ("platform/core/", "platform/draw/", "platform/drivers/backend.h"),
    "platform/ui": ("platform/core/", "platform/draw/", "platform/drivers/backend.h", "platform/ui/"),
}
# Each system's headers, and the only folder that may include them.
SYSTEM_HEADERS = [
    (re.compile(r"^(SDL2?/)?SDL"), "platform/drivers/sdl/"),
    (re.compile(r"^X11/"), "platform/drivers/sdl/"),
    (re.compile(r"^(ft2build\.h|freetype/|fontconfig/)"), "platform/drivers/sdl/"),
    (re.compile(r"^(windows|shellapi|shlobj|shellscalingapi|commctrl|wingdi|winuser)\.h$", re.I), "platform/drivers/win32/"),
    (re.compile(r"^emscripten"), "platform/drivers/web/"),
]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def layer_of(path):
    if path.startswith("platform/drivers/"):
        return "platform/drivers"
    for name in ALLOWED:
        if path.startswith(name + "/"):
            return name
    return None


def faults(root):
    found = []
    for top in ("platform", "board", "controls", "app"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp", ".c")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                text = open(os.path.join(root, path), encoding="utf-8").read()
                layer = layer_of(path)
                driver = "/".join(path.split("/")[:3]) + "/" if layer == "platform/drivers" and path.count("/") > 2 else None
                for quote, target in INCLUDE.findall(text):
                    if quote == '"' and target.startswith("platform/"):
                        allowed = ALLOWED.get(layer)
                        if allowed is not None and not target.startswith(allowed) and not (driver and target.startswith(driver)):
                            found.append("%s includes %s, a layer above it or another back end" % (path, target))
                        if layer is None and target.startswith("platform/drivers/") and target != "platform/drivers/backend.h":
                            found.append("%s includes %s: only the seam is for code outside the platform" % (path, target))
                    for pattern, home in SYSTEM_HEADERS:
                        if pattern.search(target) and not path.startswith(home):
                            found.append("%s includes <%s>, which only %s may" % (path, target, home))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    found = faults(os.path.abspath(root))
    for line in found:
        print(line)
    if found:
        sys.exit(1)
    print("layers: every include looks down")


if __name__ == "__main__":
    main()
