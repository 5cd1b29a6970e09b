"""The platform's layers, checked from the includes: each layer includes only
the layers below it, and each system's API is named only in its back end's
folder (the headers each back end lists in its system_headers.txt).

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
# Each back end names its system's headers in its folder (one regular
# expression a line, # for comments): only that folder may include them.
HEADER_LIST = "system_headers.txt"
# Every kind of source a back end may be written in.
SOURCES = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".m", ".mm")


def system_headers(root):
    """[(pattern, folder)] from each back end's list."""
    found = []
    drivers = os.path.join(root, "platform", "drivers")
    for name in sorted(os.listdir(drivers)):
        listing = os.path.join(drivers, name, HEADER_LIST)
        if not os.path.isfile(listing):
            continue
        with open(listing, encoding="utf-8") as f:
            lines = f.read().splitlines()
        for line in lines:
            line = line.strip()
            if line and not line.startswith("#"):
                found.append((re.compile(line), "platform/drivers/%s/" % name))
    return found


# #import is Objective-C's include.
INCLUDE = re.compile(r'^\s*#\s*(?:include|import)\s*([<"])([^>"]+)[>"]', re.M)


def layer_of(path):
    if path.startswith("platform/drivers/"):
        return "platform/drivers"
    for name in ALLOWED:
        if path.startswith(name + "/"):
            return name
    return None


def faults(root):
    found = []
    headers = system_headers(root)
    for top in ("platform", "board", "controls", "app"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                with open(os.path.join(root, path), encoding="utf-8") as f:
                    text = f.read()
                layer = layer_of(path)
                driver = "/".join(path.split("/")[:3]) + "/" if layer == "platform/drivers" and path.count("/") > 2 else None
                for quote, target in INCLUDE.findall(text):
                    if quote == '"' and target.startswith("platform/"):
                        allowed = ALLOWED.get(layer)
                        if allowed is not None and not target.startswith(allowed) and not (driver and target.startswith(driver)):
                            found.append("%s includes %s, a layer above it or another back end" % (path, target))
                        if layer is None and target.startswith("platform/drivers/") and target != "platform/drivers/backend.h":
                            found.append("%s includes %s: only the seam is for code outside the platform" % (path, target))
                    homes = [home for pattern, home in headers if pattern.search(target)]
                    if homes and not any(path.startswith(home) for home in homes):
                        found.append("%s includes <%s>, which only %s may" % (path, target, " or ".join(homes)))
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
