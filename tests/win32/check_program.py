#!/usr/bin/env python3
"""The Windows program as a file: a 64-bit GUI program that imports only Windows' own DLLs
and carries its icon, the link's cursor (each also for screens of two and three times the
density), a French version record and a manifest that declares per-monitor DPI awareness.

    python3 tests/win32/check_program.py build-win/mirandelle.exe

Reads the PE headers, the import table and the resource tree with the standard library.
"""

import re
import struct
import sys

# What every Windows 10 and 11 has: nothing of ours need be installed beside the program.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "ole32.dll", "msvcrt.dll"}
RT_GROUP_CURSOR, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 12, 14, 16, 24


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
        self.directories = [struct.unpack_from("<II", self.data, opt + 112 + 8 * i) for i in range(16)]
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
        names, at = [], self.offset(self.directories[1][0])
        while self.u32(at + 12):
            names.append(self.c_string(self.u32(at + 12)))
            at += 20
        return names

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
    """(width, height, colour count) of each image of an icon group (0 colours: 256 or more)."""
    reserved, kind, count = struct.unpack_from("<HHH", data)
    Program.check(kind == 1, "not an icon group")
    return [struct.unpack_from("<BBB", data, 6 + 14 * i) for i in range(count)]


def cursor_group(data):
    """(width, height, bits per pixel) of each image of a cursor group; the height counts both masks."""
    reserved, kind, count = struct.unpack_from("<HHH", data)
    Program.check(kind == 2, "not a cursor group")
    return [tuple(struct.unpack_from("<HHHH", data, 6 + 14 * i)[j] for j in (0, 1, 3)) for i in range(count)]


def check_version(data):
    fixed = data.index(struct.pack("<I", 0xFEEF04BD))
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", data, fixed + 8)
    file_type = struct.unpack_from("<I", data, fixed + 36)[0]
    Program.check((file_ms, file_ls) == (0x10000, 0), "file version %#x.%#x, not 1.0.0" % (file_ms, file_ls))
    Program.check((product_ms, product_ls) == (0x10000, 0), "product version not 1.0.0")
    Program.check(file_type == 1, "file type %d, not an application" % file_type)
    text = data.decode("utf-16-le", errors="replace")
    Program.check("040C04E4" in text, "no strings in French, code page 1252")
    Program.check(struct.pack("<HH", 0x040C, 1252) in data, "no French translation entry")
    for key in ("FileVersion", "ProductVersion"):
        Program.check(re.search(key + "\0+1\\.0\\.0\0", text), "%s is not 1.0.0" % key)
    Program.check(re.search("ProductName\0+Mirandelle\0", text), "the version record does not name the game")


def main():
    program = Program(sys.argv[1])
    program.check(program.machine == 0x8664 and program.magic == 0x20B, "not a 64-bit (PE32+) program")
    program.check(program.subsystem == 2, "subsystem %d, not a GUI program" % program.subsystem)
    imports = [name.lower() for name in program.imports()]
    program.check(set(imports) <= SYSTEM_DLLS, "imports beyond Windows' own DLLs: %s" % sorted(imports))
    resources = program.resources()
    icons = icon_group(resources[(RT_GROUP_ICON, "MAINICON")])
    program.check(icons == [(32, 32, 16), (32, 32, 0), (64, 64, 0), (96, 96, 0)],
                  "MAINICON holds %s, not 32 x 32 in 16 and 256 colours, then 64 x 64 and 96 x 96" % icons)
    cursors = cursor_group(resources[(RT_GROUP_CURSOR, "HAND")])
    program.check(cursors == [(32, 64, 1), (64, 128, 1), (96, 192, 1)],
                  "HAND holds %s, not black and white cursors of 32, 64 and 96 pixels" % cursors)
    check_version(resources[(RT_VERSION, 1)])
    manifest = resources[(RT_MANIFEST, 1)]
    program.check(b"asInvoker" in manifest, "no manifest")
    program.check(re.search(rb"<dpiAwareness[^>]*>\s*PerMonitorV2\b", manifest) and b"true/pm" in manifest,
                  "the manifest does not declare per-monitor DPI awareness")
    program.check(b'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' in manifest,
                  "the manifest does not ask for the current common controls")
    print("%s: PE32+ GUI program, imports %s; MAINICON, HAND, version 1.0.0 (040C, 1252), per-monitor DPI manifest"
          % (sys.argv[1], ", ".join(program.imports())))


if __name__ == "__main__":
    main()
