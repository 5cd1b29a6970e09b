#!/usr/bin/env python3
"""Measures the game's start-up side by side with the least an SDL2 program can do, in one Xvfb.

    MIRANDELLE_BIN=build/mirandelle python3 tests/e2e/measure_startup.py [runs]
    MIRANDELLE_BIN=build/mirandelle python3 tests/e2e/measure_startup.py [runs] --scales 1,2,3

With --scales the game is measured at each scale (MIRANDELLE_SCALE), and so is
the floor (its window as large), each side by side with itself at the first
scale: what the floor gains from one scale to the next is the display's and the
machine's part of the cost of the larger window.

The floor is tests/bench/sdlfloor.c (a navy 652 x 423 window through SDL's
software frame buffer), built here with cc. The game and the floor are run
alternately, `runs` times each (default 9), after one warm-up run of each that
is not counted; the warm-up also records each program's settled frame (its
client area a second after it appeared).

For each run:
- mapped: exec to the MapNotify of its window (X events on the root window);
- frame: exec to the first moment the window's client area equals the settled
  frame, pixel for pixel (for the game: navy gaps, the painted title and the
  32 card backs; for the floor: navy). It is watched on every 16th row, which
  is quick to read whatever the window's size, and the moment counts once the
  whole area is found equal;
- cpu: CPU time the process has used at that moment (/proc/PID/schedstat,
  steadier than wall time when the machine is shared);
- rss and private: VmRSS, and Private_Clean + Private_Dirty from
  /proc/PID/smaps_rollup, one second after the first frame.
Prints each run, the medians, and the ratios game / floor.
"""

import ctypes
import ctypes.util
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Xvfb  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FLOOR_SOURCE = os.path.join(ROOT, "tests", "bench", "sdlfloor.c")
CLIENT = (652, 423)
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", XMapEvent), ("pad", ctypes.c_long * 24)]


class XServer:
    """Two connections to the X server: one hears windows being mapped, one reads screen pixels."""

    def __init__(self, display):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XGetImage.restype = ctypes.POINTER(XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.events = x11.XOpenDisplay(display.encode())
        self.pixels = x11.XOpenDisplay(display.encode())
        if not self.events or not self.pixels:
            raise RuntimeError("cannot open display %s" % display)
        self.root = x11.XDefaultRootWindow(self.pixels)
        x11.XSelectInput(self.events, x11.XDefaultRootWindow(self.events), SUBSTRUCTURE_NOTIFY_MASK)
        x11.XSync(self.events, 0)

    def drain_maps(self):
        """How many windows were mapped since the last call."""
        maps, event = 0, XEvent()
        while self.x11.XPending(self.events):
            self.x11.XNextEvent(self.events, ctypes.byref(event))
            if event.type == MAP_NOTIFY:
                maps += 1
        return maps

    def grab(self, x, y, w, h):
        """The raw pixels of a screen rectangle, or None when it cannot be read."""
        image = self.x11.XGetImage(self.pixels, self.root, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return None
        img = image.contents
        data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        self.x11.XDestroyImage(image)
        return data

    def close(self):
        self.x11.XCloseDisplay(self.events)
        self.x11.XCloseDisplay(self.pixels)


def cpu_ms(pid):
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0]) / 1e6


def memory_kb(pid):
    rss = 0
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
    private = 0
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            if line.startswith(("Private_Clean:", "Private_Dirty:")):
                private += int(line.split()[1])
    return rss, private


def build_floor(folder):
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2"], check=True, stdout=subprocess.PIPE,
                           text=True).stdout.split()
    out = os.path.join(folder, "sdlfloor")
    subprocess.run(["cc", "-O2", "-o", out, FLOOR_SOURCE] + flags, check=True)
    return out


class Subject:
    """One program under measurement: where its client area lies, what its settled frame is."""

    def __init__(self, name, binary, server, env, client=CLIENT, args=()):
        self.name, self.binary, self.server, self.env = name, binary, server, env
        self.client, self.args = client, list(args)
        self.area, self.settled, self.settled_rows = None, None, None
        self.runs = []

    def rows(self):
        """Every 16th row of the client area, as raw pixels."""
        x, y, w, h = self.area
        return [self.server.grab(x, y + row, w, 1) for row in range(0, h, 16)]

    def wait_frame(self, proc, start, timeout=20.0):
        """Returns (mapped ms, frame ms, cpu ms) of a run that has just been started."""
        mapped = None
        while True:
            now = time.perf_counter()
            if mapped is None and self.server.drain_maps():
                mapped = (now - start) * 1000
            if mapped is not None and self.rows() == self.settled_rows:
                cpu = cpu_ms(proc.pid)
                if self.server.grab(*self.area) == self.settled:
                    return mapped, (now - start) * 1000, cpu
            if proc.poll() is not None:
                sys.exit("%s ended with code %d before its first frame" % (self.name, proc.returncode))
            if now - start > timeout:
                proc.kill()
                sys.exit("%s: no first frame within %.0f s" % (self.name, timeout))

    def warm_up(self):
        proc = subprocess.Popen([self.binary] + self.args, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.5)
        self.area = client_area(self.env, self.client)
        self.settled = self.server.grab(*self.area)
        self.settled_rows = self.rows()
        self.end(proc)

    def measure(self):
        self.server.drain_maps()
        start = time.perf_counter()
        proc = subprocess.Popen([self.binary] + self.args, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        mapped, frame, cpu = self.wait_frame(proc, start)
        time.sleep(1.0)
        rss, private = memory_kb(proc.pid)
        self.end(proc)
        self.runs.append((mapped, frame, cpu, rss, private))
        print("%-6s mapped %6.1f ms  frame %6.1f ms  cpu %6.1f ms  VmRSS %6d kB  private %6d kB"
              % (self.name, mapped, frame, cpu, rss, private))

    def end(self, proc):
        proc.terminate()
        proc.wait(5)
        # The next run starts from a screen without this window.
        while self.server.grab(*self.area) == self.settled if self.settled else False:
            time.sleep(0.01)

    def medians(self):
        return [statistics.median(column) for column in zip(*self.runs)]


def client_area(env, size):
    """The screen rectangle of the single mapped window of that size (no window manager: no frame)."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=env, stdout=subprocess.PIPE,
                         text=True).stdout.split()
    for window in out:
        geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env, stdout=subprocess.PIPE,
                             text=True).stdout
        values = dict(line.split("=", 1) for line in geo.split())
        if (int(values["WIDTH"]), int(values["HEIGHT"])) == tuple(size):
            return int(values["X"]), int(values["Y"]), size[0], size[1]
    sys.exit("no visible %d x %d window" % tuple(size))


def main():
    args = sys.argv[1:]
    scales = None
    if "--scales" in args:
        i = args.index("--scales")
        scales = [int(v) for v in args[i + 1].split(",")]
        del args[i:i + 2]
    runs = int(args[0]) if args else 9
    game = os.environ.get("MIRANDELLE_BIN")
    if not game:
        sys.exit("MIRANDELLE_BIN is not set")
    folder = tempfile.mkdtemp(prefix="mirandelle-startup-")
    xvfb = Xvfb((2048, 1300) if scales else (1024, 768))
    try:
        env = dict(os.environ, DISPLAY=xvfb.display)
        env.pop("WAYLAND_DISPLAY", None)
        server = XServer(xvfb.display)
        if scales:
            floor = build_floor(folder)
            subjects = [Subject("game@%d" % k, game, server, dict(env, MIRANDELLE_SCALE=str(k)),
                                (CLIENT[0] * k, CLIENT[1] * k)) for k in scales]
            subjects += [Subject("floor@%d" % k, floor, server, env, (CLIENT[0] * k, CLIENT[1] * k), [str(k)])
                         for k in scales]
        else:
            subjects = [Subject("game", game, server, env), Subject("floor", build_floor(folder), server, env)]
        for s in subjects:
            s.warm_up()
        for _ in range(runs):
            for s in subjects:
                s.measure()
        server.close()
    finally:
        xvfb.close()
        shutil.rmtree(folder, ignore_errors=True)
    names = ("mapped ms", "frame ms", "cpu ms", "VmRSS kB", "private kB")
    # Each program beside itself at the first scale; without scales, the game beside the floor.
    reference = {s.name: (subjects[len(scales) * (j // len(scales))] if scales else subjects[-1]).medians()
                 for j, s in enumerate(subjects)}
    print("\nmedians of %d alternated runs each; ratios to %s" %
          (runs, "the same program at %d x" % scales[0] if scales else subjects[-1].name))
    print("%-12s" % "" + "".join("%10s %6s" % (s.name, "ratio") for s in subjects))
    for i, name in enumerate(names):
        cells = ""
        for s in subjects:
            v, first = s.medians()[i], reference[s.name][i]
            cells += "%10.1f %6.2f" % (v, v / first if first else float("nan"))
        print("%-12s%s" % (name, cells))


if __name__ == "__main__":
    main()
