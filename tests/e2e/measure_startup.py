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
- mapped: exec to the MapNotify of its window (X events on the root window,
  read as they come);
- frame: exec to the first full frame: the last drawing into the window
  (DAMAGE events, which the server sends once it has drawn, watched from the
  window's creation, read as they come) before a pause in drawing of 100 ms
  after which a read of the window finds it equal to the settled frame, pixel
  for pixel (for the game: navy gaps, the painted title and the 32 card backs;
  for the floor: navy). The window is read only in such pauses, so the
  watching adds no work to the server while the program starts; a drawing
  that changes nothing just after the frame (a repaint on exposure) counts as
  the frame, a millisecond or two late;
- cpu: CPU time the process has used when the frame was found, after the
  pause (/proc/PID/schedstat, steadier than wall time when the machine is
  shared; an idle program uses none);
- rss and private: VmRSS, and Private_Clean + Private_Dirty from
  /proc/PID/smaps_rollup, one second after the first frame.
Prints each run, the medians, and the ratios game / floor.
"""

import ctypes
import ctypes.util
import os
import select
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
CREATE_NOTIFY, DESTROY_NOTIFY, MAP_NOTIFY = 16, 17, 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
DAMAGE_REPORT_RAW_RECTANGLES = 0
QUIET_MS = 100  # no drawing for this long: the window is read


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class XCreateWindowEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("override_redirect", ctypes.c_int)]


class XMapEvent(ctypes.Structure):
    """Also the layout of DestroyNotify, up to the window."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class XDamageNotifyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                ("level", ctypes.c_int), ("more", ctypes.c_int), ("timestamp", ctypes.c_ulong)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xcreatewindow", XCreateWindowEvent),
                ("xmap", XMapEvent), ("xdamage", XDamageNotifyEvent),
                ("pad", ctypes.c_long * 24)]


def monotonic_ms():
    return time.clock_gettime(time.CLOCK_MONOTONIC) * 1000


class XServer:
    """One connection to the X server that hears windows being created and mapped,
    and what is drawn into the one being measured."""

    def __init__(self, display):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        damage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.POINTER(XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                 ctypes.POINTER(ctypes.c_int)]
        damage.XDamageCreate.restype = ctypes.c_ulong
        damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        damage.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11, self.damage = x11, damage
        self.dpy = x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display %s" % display)
        base, error = ctypes.c_int(), ctypes.c_int()
        if not damage.XDamageQueryExtension(self.dpy, ctypes.byref(base), ctypes.byref(error)):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.damage_notify = base.value  # XDamageNotify is the extension's first event
        self.root = x11.XDefaultRootWindow(self.dpy)
        x11.XSelectInput(self.dpy, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        x11.XSync(self.dpy, 0)

    def events(self, wait_ms=0):
        """What the server has sent, waiting up to wait_ms for the first of it."""
        self.x11.XFlush(self.dpy)
        if not self.x11.XPending(self.dpy) and wait_ms > 0:
            select.select([self.x11.XConnectionNumber(self.dpy)], [], [], wait_ms / 1000)
        out = []
        while self.x11.XPending(self.dpy):
            e = XEvent()
            self.x11.XNextEvent(self.dpy, ctypes.byref(e))
            out.append(e)
        return out

    def watch(self, window):
        return self.damage.XDamageCreate(self.dpy, window, DAMAGE_REPORT_RAW_RECTANGLES)

    def unwatch(self, damage):
        # At once: the damage goes with its window, and the window may go soon.
        self.damage.XDamageDestroy(self.dpy, damage)
        self.x11.XSync(self.dpy, 0)

    def grab(self, window, w, h):
        """The raw pixels of a window, or None when it cannot be read."""
        image = self.x11.XGetImage(self.dpy, window, 0, 0, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return None
        img = image.contents
        data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        self.x11.XDestroyImage(image)
        return data

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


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
    """One program under measurement: its window's size, and the frame it settles on."""

    def __init__(self, name, binary, server, env, client=CLIENT, args=()):
        self.name, self.binary, self.server, self.env = name, binary, server, env
        self.client, self.args = client, list(args)
        self.settled = None
        self.runs = []

    def start(self):
        return subprocess.Popen([self.binary] + self.args, env=self.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    def is_window(self, e):
        c = e.xcreatewindow
        return (e.type == CREATE_NOTIFY and c.parent == self.server.root
                and (c.width, c.height) == tuple(self.client))

    def wait_frame(self, proc, start, timeout=20000):
        """Returns (window, mapped ms, frame ms, cpu ms) of a run that has just been started.

        The frame counts from the last drawing into the window (the server tells
        of each once it has done it) before a pause in drawing after which a read
        of the window finds the settled frame."""
        window = damage = mapped = last = None
        while True:
            events = self.server.events(wait_ms=QUIET_MS if last is not None else 50)
            now = monotonic_ms()
            for e in events:
                if window is None and self.is_window(e):
                    window = e.xcreatewindow.window
                    damage = self.server.watch(window)
                elif e.type == MAP_NOTIFY and e.xmap.window == window and mapped is None:
                    mapped = now - start
                elif e.type == self.server.damage_notify and e.xdamage.damage == damage:
                    last = now
            if not events and last is not None and mapped is not None:
                pixels = self.server.grab(window, *self.client)
                # Drawing during the read makes it say nothing: read again after the next pause.
                if not any(e.type == self.server.damage_notify and e.xdamage.damage == damage
                           for e in self.server.events()):
                    if pixels == self.settled:
                        self.server.unwatch(damage)
                        return window, mapped, last - start, cpu_ms(proc.pid)
                last = monotonic_ms()
            if proc.poll() is not None:
                sys.exit("%s ended with code %d before its first frame" % (self.name, proc.returncode))
            if now - start > timeout:
                proc.kill()
                sys.exit("%s: no first frame within %.0f s" % (self.name, timeout / 1000))

    def warm_up(self):
        proc = self.start()
        window, deadline = None, monotonic_ms() + 20000
        while window is None and monotonic_ms() < deadline:
            for e in self.server.events(wait_ms=50):
                if self.is_window(e):
                    window = e.xcreatewindow.window
        if window is None:
            proc.kill()
            sys.exit("%s: no %d x %d window" % ((self.name,) + tuple(self.client)))
        time.sleep(1.5)
        self.settled = self.server.grab(window, *self.client)
        self.end(proc, window)

    def measure(self):
        start = monotonic_ms()
        proc = self.start()
        window, mapped, frame, cpu = self.wait_frame(proc, start)
        time.sleep(1.0)
        rss, private = memory_kb(proc.pid)
        self.end(proc, window)
        self.runs.append((mapped, frame, cpu, rss, private))
        print("%-8s mapped %6.1f ms  frame %6.1f ms  cpu %6.1f ms  VmRSS %6d kB  private %6d kB"
              % (self.name, mapped, frame, cpu, rss, private))

    def end(self, proc, window):
        proc.terminate()
        proc.wait(5)
        # The next run starts once this window is gone from the screen.
        deadline = monotonic_ms() + 5000
        while monotonic_ms() < deadline:
            if any(e.type == DESTROY_NOTIFY and e.xmap.window == window for e in self.server.events(wait_ms=50)):
                break
        self.server.events(wait_ms=20)

    def medians(self):
        return [statistics.median(column) for column in zip(*self.runs)]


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
