#!/usr/bin/env python3
"""The Windows program as a file: a GUI program for x64 (PE32+) or x86 (PE32) that imports
only Windows' own DLLs and nothing that Windows 7 SP1 lacks (newer_than_windows7.txt), and
carries its icon (also for screens of two and three times the density, and in 32-bit colour
at the sizes Windows shows), the link's cursor (also at two and three times), a French
version record and a manifest that declares per-monitor DPI awareness and Windows 7 to 11.

    python3 tests/win32/check_program.py [--arch x64|x86] build-win/mirandelle.exe [VERSION]

The version record must show VERSION, by default the one in the checkout's VERSION file.

Reads the PE headers, the import table and the resource tree with the standard library.
"""

import os
import re
import struct
import sys

# What every Windows from 7 SP1 has: nothing of ours need be installed beside the program.
# OLEACC and OLEAUT32 serve screen readers.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "ole32.dll", "msvcrt.dll", "oleacc.dll",
               "oleaut32.dll"}
RT_ICON, RT_GROUP_CURSOR, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 12, 14, 16, 24
# Machine and optional header's magic of each architecture.
ARCHES = {"x64": (0x8664, 0x20B, "PE32+"), "x86": (0x14C, 0x10B, "PE32")}
# How a manifest names each processor: Windows refuses one that names another.
MANIFEST_ARCH = {"x64": "amd64", "x86": "x86"}
# supportedOS ids of the Windows versions the program declares it was made for.
WINDOWS_IDS = {"7": "35138b9a-5d96-4fbd-8e2d-a2440225f93a", "8": "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
               "8.1": "1f676c76-80e1-4239-95bb-83d0f6d0da78", "10 and 11": "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"}


def newer_than_windows7():
    """{(dll, function)} from the list beside this script."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "newer_than_windows7.txt")
    found = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if words:
                found.add((words[0].lower(), words[1]))
    return found


class Program:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        pe = self.u32(0x3C)
        self.check(self.data[pe:pe + 4] == b"PE\0\0", "not a PE file")
        machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", self.data, pe + 4)
        self.machine = machine
        opt = pe + 24
        self.magic = self.u16(opt)
        self.subsystem = self.u16(opt + 68)
        self.wide = self.magic == 0x20B  # PE32+: 64-bit addresses, and the directories 16 bytes further
        first = opt + (112 if self.wide else 96)
        self.directories = [struct.unpack_from("<II", self.data, first + 8 * i) for i in range(16)]
        table = opt + optional_size
        self.sections = [struct.unpack_from("<IIII", self.data, table + 40 * i + 8) for i in range(sections)]

    @staticmethod
    def check(condition, message):
        if not condition:
            raise AssertionError(message)

    def u16(self, at):
        return struct.unpack_from("<H", self.data, at)[0]

    def u32(self, at):
        return struct.unpack_from("<I", self.data, at)[0]

    def offset(self, rva):
        for size, address, raw_size, raw in self.sections:
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise AssertionError("RVA %#x lies in no section" % rva)

    def c_string(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode()

    def imports(self):
        """{dll: [function names]}, as the import table has them (ordinals as "#n")."""
        found, at = {}, self.offset(self.directories[1][0])
        size, flag = (8, 1 << 63) if self.wide else (4, 1 << 31)
        while self.u32(at + 12):
            names = found.setdefault(self.c_string(self.u32(at + 12)), [])
            thunk = self.offset(self.u32(at) or self.u32(at + 16))
            while True:
                entry = struct.unpack_from("<Q" if self.wide else "<I", self.data, thunk)[0]
                if not entry:
                    break
                names.append("#%d" % (entry & 0xFFFF) if entry & flag else self.c_string((entry & 0x7FFFFFFF) + 2))
                thunk += size
            at += 20
        return found

    def resources(self):
        """{(type, name): data} with names as strings or numbers, the first language of each."""
        base = self.offset(self.directories[2][0])

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + numbered):
                key, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                if key & 0x80000000:
                    at = base + (key & 0x7FFFFFFF)
                    key = self.data[at + 2:at + 2 + 2 * self.u16(at)].decode("utf-16-le")
                yield key, target

        found = {}
        for kind, names in entries(0):
            for name, languages in entries(names & 0x7FFFFFFF):
                _, leaf = next(entries(languages & 0x7FFFFFFF))
                rva, size = struct.unpack_from("<II", self.data, base + leaf)
                found[(kind, name)] = self.data[self.offset(rva):self.offset(rva) + size]
        return found


def icon_group(data):
    """(width, height, colour count, bits per pixel, resource id) of each image of an icon group
    (0 colours: 256 or more; 0 pixels: 256)."""
    reserved, kind, count = struct.unpack_from("<HHH", data)
    Program.check(kind == 1, "not an icon group")
    return [tuple(struct.unpack_from("<BBBBHHIH", data, 6 + 14 * i)[j] for j in (0, 1, 2, 5, 7)) for i in range(count)]


def check_icon(resources):
    """The two 32 x 32 images of 16 and 256 colours, those for 2 x and 3 x, and every size
    Windows shows from 100 to 200 % in 32-bit colour whose alpha is more than on and off."""
    images = icon_group(resources[(RT_GROUP_ICON, "MAINICON")])
    sizes = [(w or 256, colours, bits) for w, h, colours, bits, _ in images]
    expected = [(32, 16, 4), (32, 0, 8), (64, 0, 8), (96, 0, 8), (16, 0, 32), (24, 0, 32), (48, 0, 32), (256, 0, 32)]
    Program.check(sizes == expected, "MAINICON holds (size, colours, bits) %s, not %s" % (sizes, expected))
    for w, h, _, bits, ident in images:
        data = resources[(RT_ICON, ident)]
        if w == 0:
            Program.check(data.startswith(b"\x89PNG\r\n\x1a\n") and struct.unpack_from(">II", data, 16) == (256, 256),
                          "the 256-pixel icon is not a 256 x 256 PNG")
        elif bits == 32:
            alpha = set(data[40 + 3:40 + 4 * w * w:4])
            Program.check(0 in alpha and 255 in alpha and len(alpha) > 2,
                          "the %d-pixel icon's alpha is not smooth: %s" % (w, sorted(alpha)[:8]))


def cursor_group(data):
    """(width, height, bits per pixel) of each image of a cursor group; the height counts both masks."""
    reserved, kind, count = struct.unpack_from("<HHH", data)
    Program.check(kind == 2, "not a cursor group")
    return [tuple(struct.unpack_from("<HHHH", data, 6 + 14 * i)[j] for j in (0, 1, 3)) for i in range(count)]


def checkout_version():
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "VERSION")) as f:
        return f.read().strip()


def check_version(data, version):
    """The version record of VERSION: MAJOR.MINOR.PATCH, as numbers and as text."""
    major, minor, patch = (int(n) for n in version.split("."))
    fixed = data.index(struct.pack("<I", 0xFEEF04BD))
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", data, fixed + 8)
    file_type = struct.unpack_from("<I", data, fixed + 36)[0]
    numbers = (major << 16 | minor, patch << 16)
    Program.check((file_ms, file_ls) == numbers,
                  "file version %d.%d.%d.%d, not %s" % (file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF,
                                                       version))
    Program.check((product_ms, product_ls) == numbers, "product version not %s" % version)
    Program.check(file_type == 1, "file type %d, not an application" % file_type)
    text = data.decode("utf-16-le", errors="replace")
    Program.check("040C04E4" in text, "no strings in French, code page 1252")
    Program.check(struct.pack("<HH", 0x040C, 1252) in data, "no French translation entry")
    for key in ("FileVersion", "ProductVersion"):
        Program.check(re.search(key + "\0+" + re.escape(version) + "\0", text), "%s is not %s" % (key, version))
    Program.check(re.search("ProductName\0+Mirandelle\0", text), "the version record does not name the game")


def check_imports(program):
    imports = {dll.lower(): names for dll, names in program.imports().items()}
    program.check(set(imports) <= SYSTEM_DLLS, "imports beyond Windows' own DLLs: %s" % sorted(imports))
    newer = sorted("%s %s" % (dll, name) for dll, names in imports.items() for name in names
                   if (dll, name) in newer_than_windows7())
    program.check(not newer, "imports what Windows 7 SP1 lacks, so it would not start there "
                  "(look it up while running instead): %s" % ", ".join(newer))
    return imports


def check_manifest(manifest, arch):
    Program.check(b"asInvoker" in manifest, "no manifest")
    Program.check(re.search(rb"<dpiAwareness[^>]*>\s*PerMonitorV2\b", manifest) and b"true/pm" in manifest,
                  "the manifest does not declare per-monitor DPI awareness")
    Program.check(re.search(rb'processorArchitecture="%s"' % MANIFEST_ARCH[arch].encode(), manifest),
                  "the manifest does not name the program's processor, %s" % MANIFEST_ARCH[arch])
    Program.check(b'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' in manifest,
                  "the manifest does not ask for the current common controls")
    missing = [name for name, key in WINDOWS_IDS.items() if key.encode() not in manifest.lower()]
    Program.check(not missing, "the manifest does not declare Windows %s" % ", ".join(missing))


def main():
    args = sys.argv[1:]
    arch = None
    if args[:1] == ["--arch"]:
        arch, args = args[1], args[2:]
    program = Program(args[0])
    version = args[1] if len(args) > 1 else checkout_version()
    kinds = [name for name, (machine, magic, _) in ARCHES.items() if (program.machine, program.magic) == (machine, magic)]
    program.check(kinds, "machine %#x, optional header %#x: neither x64 nor x86" % (program.machine, program.magic))
    program.check(arch in (None, kinds[0]), "an %s program, not %s" % (kinds[0], arch))
    program.check(program.subsystem == 2, "subsystem %d, not a GUI program" % program.subsystem)
    imports = check_imports(program)
    resources = program.resources()
    check_icon(resources)
    cursors = cursor_group(resources[(RT_GROUP_CURSOR, "HAND")])
    program.check(cursors == [(32, 64, 1), (64, 128, 1), (96, 192, 1)],
                  "HAND holds %s, not black and white cursors of 32, 64 and 96 pixels" % cursors)
    check_version(resources[(RT_VERSION, 1)], version)
    check_manifest(resources[(RT_MANIFEST, 1)], kinds[0])
    print("%s: %s GUI program (%s), imports %d functions of %s, none newer than Windows 7 SP1; MAINICON, HAND, "
          "version %s (040C, 1252), per-monitor DPI manifest for Windows 7 to 11"
          % (args[0], ARCHES[kinds[0]][2], kinds[0], sum(map(len, imports.values())), ", ".join(sorted(imports)),
             version))


if __name__ == "__main__":
    main()
