#!/usr/bin/env python3
"""Checks that everything showing the program's version shows the one in VERSION.

    tools/check_version.py [--source DIR] [--build DIR]... [--dist DIR]

Always: VERSION is MAJOR.MINOR.PATCH and the change log's newest entry is for it.
--build: what a configured build made of it (the manual page, the AppStream
release, the Debian package's settings; the manifest and the numbers of the
Windows version record). --dist: the artefacts tools/release.sh made, opened
one by one (the package's control file and files, each Windows program's
version record and manifest, the read-me, the source archive, the web page).
"""

import argparse
import gzip
import io
import os
import re
import struct
import sys
import tarfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "win32"))
import check_program  # noqa: E402

MONTHS = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()
MONTHS_FR = "janvier février mars avril mai juin juillet août septembre octobre novembre décembre".split()
# The manifest's name for the processor of each PE machine.
MANIFEST_ARCH = {0x8664: "amd64", 0x14C: "x86"}

problems = []


class Program(check_program.Program):
    """check_program's reader, for 32-bit programs too: their data directories lie 16 bytes sooner."""

    def __init__(self, path):
        super().__init__(path)
        if self.magic == 0x10B:
            opt = self.u32(0x3C) + 24
            self.directories = [struct.unpack_from("<II", self.data, opt + 96 + 8 * i) for i in range(16)]


def expect(condition, message):
    if not condition:
        problems.append(message)
    return condition


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


class Release:
    """The version and its date, from VERSION and the change log's newest entry."""

    def __init__(self, source):
        self.version = read(os.path.join(source, "VERSION")).strip()
        if not re.fullmatch(r"(\d+)\.(\d+)\.(\d+)", self.version):
            sys.exit("check_version: VERSION holds %r, not MAJOR.MINOR.PATCH" % self.version)
        changelog = read(os.path.join(source, "packaging", "changelog"))
        self.check_changelog(changelog, "packaging/changelog")
        day, month, year = re.search(r"^ -- .*>  \w{3}, (\d\d?) (\w{3}) (\d{4}) ", changelog, re.M).groups()
        self.date = "%s-%02d-%02d" % (year, MONTHS.index(month) + 1, int(day))
        self.month = "%s %s" % (MONTHS_FR[MONTHS.index(month)], year)

    def check_changelog(self, text, where):
        top = re.match(r"mirandelle \(([^)]*)\)", text)
        expect(top and top.group(1) == self.version,
               "%s: the newest entry is for %s, not %s" % (where, top and top.group(1), self.version))

    def check_manual(self, text, where):
        th = re.search(r'^\.TH MIRANDELLE 6 "([^"]*)" "([^"]*)"', text, re.M)
        expect(th and th.groups() == (self.month, "Mirandelle " + self.version),
               "%s: .TH shows %s, not (%r, 'Mirandelle %s')" % (where, th and th.groups(), self.month, self.version))

    def check_metainfo(self, text, where):
        newest = re.search(r'<release version="([^"]*)" date="([^"]*)"', text)
        expect(newest and newest.groups() == (self.version, self.date),
               "%s: the newest release is %s, not %s of %s" % (where, newest and newest.groups(), self.version,
                                                               self.date))

    def check_manifest(self, text, where, arch=None):
        identity = re.search(r'<assemblyIdentity [^>]*version="([^"]*)" processorArchitecture="([^"]*)"', text)
        expect(identity and identity.group(1) == self.version + ".0",
               "%s: the manifest's version is %s, not %s.0" % (where, identity and identity.group(1), self.version))
        if arch:
            expect(identity and identity.group(2) == arch,
                   "%s: the manifest names the processor %s, not %s" % (where, identity and identity.group(2), arch))

    def check_program(self, data, where):
        path = os.path.join(scratch(), "program.exe")
        with open(path, "wb") as f:
            f.write(data)
        program = Program(path)
        resources = program.resources()
        try:
            check_program.check_version(resources[(check_program.RT_VERSION, 1)], self.version)
        except AssertionError as error:
            expect(False, "%s: %s" % (where, error))
        self.check_manifest(resources[(check_program.RT_MANIFEST, 1)].decode("utf-8"), where,
                            MANIFEST_ARCH.get(program.machine, "machine %#x" % program.machine))

    # ---- a configured build
    def check_build(self, build):
        generated = os.path.join(build, "generated")
        cache = read(os.path.join(build, "CMakeCache.txt"))
        project = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache, re.M)
        expect(project and project.group(1) == self.version,
               "%s: configured for %s, not %s" % (build, project and project.group(1), self.version))
        if os.path.exists(os.path.join(generated, "mirandelle.manifest")):
            self.check_manifest(read(os.path.join(generated, "mirandelle.manifest")), build)
            header = read(os.path.join(generated, "mirandelle_version.h"))
            numbers = [re.search(r"_%s (\d+)" % part, header).group(1) for part in ("MAJOR", "MINOR", "PATCH")]
            expect(".".join(numbers) == self.version and '"%s"' % self.version in header,
                   "%s: the version record's numbers are %s" % (build, numbers))
        else:
            self.check_manual(read(os.path.join(generated, "mirandelle.6")), build)
            self.check_metainfo(read(os.path.join(generated, "com.example.mirandelle.metainfo.xml")), build)
            cpack = read(os.path.join(build, "CPackConfig.cmake"))
            expect('set(CPACK_PACKAGE_VERSION "%s")' % self.version in cpack,
                   "%s: the Debian package's version is not %s" % (build, self.version))

    # ---- the artefacts
    def check_dist(self, dist):
        v = self.version
        names = sorted(os.listdir(dist))
        wanted = {"mirandelle_%s_amd64.deb" % v, "mirandelle-%s-windows-x64.zip" % v,
                  "mirandelle-%s-windows-x86.zip" % v, "mirandelle-%s-src.tar.gz" % v}
        optional = {"mirandelle-%s-web.zip" % v, "SHA256SUMS"}
        expect(wanted <= set(names), "%s: %s missing" % (dist, sorted(wanted - set(names))))
        expect(set(names) <= wanted | optional, "%s: %s are not this version's" % (dist, sorted(set(names) - wanted - optional)))
        for name in names:
            path = os.path.join(dist, name)
            if name.endswith(".deb"):
                self.check_deb(path)
            elif name.endswith(".tar.gz"):
                self.check_source(path)
            elif "-windows-" in name:
                with zipfile.ZipFile(path) as z:
                    self.check_program(z.read("mirandelle.exe"), name)
                    readme = z.read("LISEZMOI.txt").decode("utf-8-sig")
                    expect(readme.startswith("Mirandelle %s " % v), "%s: LISEZMOI.txt is not for %s" % (name, v))
            elif name.endswith("-web.zip"):
                with zipfile.ZipFile(path) as z:
                    pages = [z.read(n) for n in z.namelist() if n.endswith((".html", ".js"))]
                    expect(any(v.encode() in page for page in pages), "%s: no page or script shows %s" % (name, v))

    def check_deb(self, path):
        members = ar_members(path)
        control = tar_file(members["control.tar.gz"], "./control").decode()
        shown = re.search(r"^Version: (.*)$", control, re.M)
        expect(shown and shown.group(1) == self.version, "%s: Version %s" % (path, shown and shown.group(1)))
        data = members["data.tar.gz"]
        self.check_changelog(gzip.decompress(tar_file(data, "./usr/share/doc/mirandelle/changelog.gz")).decode(),
                             path + " changelog.gz")
        self.check_manual(gzip.decompress(tar_file(data, "./usr/share/man/man6/mirandelle.6.gz")).decode(),
                          path + " mirandelle.6.gz")
        self.check_metainfo(tar_file(data, "./usr/share/metainfo/com.example.mirandelle.metainfo.xml").decode(),
                            path + " metainfo")

    def check_source(self, path):
        prefix = "mirandelle-%s/" % self.version
        with tarfile.open(path) as t:
            names = t.getnames()
            expect(all(n.startswith(prefix) or n + "/" == prefix for n in names), "%s: not all under %s" % (path, prefix))
            expect(t.extractfile(prefix + "VERSION").read().decode().strip() == self.version,
                   "%s: its VERSION is not %s" % (path, self.version))


def ar_members(path):
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"!<arch>\n"):
        sys.exit("check_version: %s is not an ar archive" % path)
    members, at = {}, 8
    while at < len(data):
        name, size = data[at:at + 16].decode().strip().rstrip("/"), int(data[at + 48:at + 58])
        members[name] = data[at + 60:at + 60 + size]
        at += 60 + size + size % 2
    return members


def tar_file(compressed, name):
    with tarfile.open(fileobj=io.BytesIO(compressed)) as t:
        return t.extractfile(name).read()


_scratch = []


def scratch():
    if not _scratch:
        import tempfile
        _scratch.append(tempfile.TemporaryDirectory())
    return _scratch[0].name


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--build", action="append", default=[])
    parser.add_argument("--dist")
    args = parser.parse_args()
    release = Release(args.source)
    for build in args.build:
        release.check_build(build)
    if args.dist:
        release.check_dist(args.dist)
    for problem in problems:
        print("check_version: " + problem, file=sys.stderr)
    if problems:
        sys.exit(1)
    print("check_version: everything shows %s (%s)" % (release.version, release.date))


if __name__ == "__main__":
    main()
