#!/usr/bin/env python3
"""Writes a zip archive whose bytes depend only on the files put in it.

    tools/make_zip.py OUT.zip NAME=FILE... [DIR/]

NAME=FILE stores FILE as NAME; DIR/ (a trailing slash) stores every file
under DIR by its path inside DIR. Members go in by name, in byte order, each
dated SOURCE_DATE_EPOCH (in UTC; the archive's dates cannot go before 1980),
with the same attributes and no extra fields, so the owner, umask, time zone
and folder of whoever builds leave no trace.
"""

import os
import sys
import time
import zipfile

# The earliest time a zip archive can hold.
ZIP_EPOCH = 315532800


def members(arguments):
    found = {}
    for argument in arguments:
        if argument.endswith("/"):
            for folder, _, files in os.walk(argument):
                for name in files:
                    path = os.path.join(folder, name)
                    found[os.path.relpath(path, argument).replace(os.sep, "/")] = path
        else:
            name, sep, path = argument.partition("=")
            if not sep or not name or not path:
                sys.exit("make_zip: %s is neither NAME=FILE nor DIR/" % argument)
            found[name] = path
    return sorted(found.items(), key=lambda item: item[0].encode())


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip().splitlines()[2].strip())
    if "SOURCE_DATE_EPOCH" not in os.environ:
        sys.exit("make_zip: SOURCE_DATE_EPOCH is not set (the date every member is given)")
    stamp = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), ZIP_EPOCH))[:6]
    out = sys.argv[1]
    with zipfile.ZipFile(out + ".part", "w") as archive:
        for name, path in members(sys.argv[2:]):
            info = zipfile.ZipInfo(name, stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            # Made on "MS-DOS" with no attributes: what Windows' own archives hold.
            info.create_system = 0
            info.external_attr = 0
            with open(path, "rb") as f:
                archive.writestr(info, f.read(), compresslevel=9)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main()
