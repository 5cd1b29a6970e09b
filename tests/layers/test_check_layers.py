#!/usr/bin/env python3
"""The layer check on a small tree of its own: a system's header outside the
folder of the back end that lists it is a fault whatever the source's kind,
and a back end added with its list is known without touching the check."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from check_layers import faults  # noqa: E402

LISTS = {
    "platform/drivers/sdl/system_headers.txt": "# comment\n^(SDL2?/)?SDL\n",
    "platform/drivers/mac/system_headers.txt": "^(Cocoa|AppKit)/\n",
    "platform/drivers/posix/system_headers.txt": "^unistd\\.h$\n",
    "platform/drivers/other/system_headers.txt": "^unistd\\.h$\n",
}

# (file, its text, whether the check must find a fault there)
CASES = [
    ("platform/ui/window.cpp", "#include <SDL.h>\n", True),
    ("platform/ui/window.mm", "#import <Cocoa/Cocoa.h>\n", True),
    ("board/glue.m", "  #  import <AppKit/AppKit.h>\n", True),
    ("controls/glue.c", "#include <SDL2/SDL_video.h>\n", True),
    ("app/glue.cc", "#include <SDL.h>\n", True),
    ("platform/drivers/mac/text.mm", "#include <SDL.h>\n", True),
    ("platform/drivers/mac/window.mm", "#import <Cocoa/Cocoa.h>\n#include \"platform/drivers/backend.h\"\n", False),
    ("platform/drivers/sdl/x.cpp", "#include <SDL.h>\n", False),
    # A header two back ends list is either's.
    ("platform/drivers/other/system.cpp", "#include <unistd.h>\n", False),
    ("platform/core/system.cpp", "#include <unistd.h>\n", True),
    # What no back end lists is anyone's.
    ("platform/core/maths.cpp", "#include <cmath>\n", False),
    ("platform/ui/notes.txt", "#include <SDL.h>\n", False),
    # The layers themselves, in any kind of source.
    ("platform/core/up.mm", "#include \"platform/ui/forms.h\"\n", True),
]


class SystemHeaders(unittest.TestCase):
    def test_each_case(self):
        for path, text, fault in CASES:
            with self.subTest(path=path), tempfile.TemporaryDirectory() as root:
                for name, body in list(LISTS.items()) + [(path, text)]:
                    os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
                    with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                        f.write(body)
                found = faults(root)
                self.assertEqual(bool(found), fault, found)
                if fault:
                    self.assertTrue(all(line.startswith(path) for line in found), found)


if __name__ == "__main__":
    unittest.main()
