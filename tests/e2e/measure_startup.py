#!/usr/bin/env python3
"""Measures the program's start-up: time from exec to the main window's first frame under Xvfb, and its memory.

    MIRANDELLE_BIN=build/mirandelle python3 tests/e2e/measure_startup.py [runs]

One Xvfb serves every run. A first run (not counted) finds where the window
appears and warms the file caches; each measured run then starts the program
and polls two pixels of the screen through Xlib (ctypes, no extra package)
until both corners of the window's client area are navy: the first frame has
been presented. At that moment the CPU time the program has used is read too
(/proc/PID/schedstat): unlike the wall time it hardly moves when other work
shares the machine. The program's resident memory (VmRSS, and its peak VmHWM)
is read half a second later. Prints each run and the medians.
"""

import ctypes
import ctypes.util
import os
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Session  # noqa: E402

NAVY = (0, 0, 128)
CLIENT = (652, 423)


class ScreenPixels:
    """Reads single screen pixels straight from the X server: far finer than a screenshot per poll."""

    def __init__(self, display):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.c_void_p
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XGetPixel.restype = ctypes.c_ulong
        x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.dpy = x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display %s" % display)
        self.root = x11.XDefaultRootWindow(self.dpy)

    def pixel(self, x, y):
        image = self.x11.XGetImage(self.dpy, self.root, x, y, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return None
        value = self.x11.XGetPixel(image, 0, 0)
        self.x11.XDestroyImage(image)
        return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def cpu_ms(pid):
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0]) / 1e6


def memory_kb(pid):
    values = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0])
    return values


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 15
    with Session(start=False) as s:
        # The warm-up run: where the window's client area lies on the screen.
        s.start()
        window = s.find_window("^Mirandelle$")
        x, y, w, h = s.geometry(window)
        if (w, h) != CLIENT:
            sys.exit("the main window is %dx%d, not %dx%d" % ((w, h) + CLIENT))
        s.stop()
        corners = [(x + 2, y + 2), (x + w - 3, y + h - 3)]
        screen = ScreenPixels(s.xvfb.display)
        # The screen before a run must not already show the frame.
        if all(screen.pixel(*c) == NAVY for c in corners):
            sys.exit("the screen still shows the window after the program ended")

        times, cpus, rss, hwm = [], [], [], []
        for run in range(runs):
            start = time.perf_counter()
            proc = subprocess.Popen([s.binary], env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            while not all(screen.pixel(*c) == NAVY for c in corners):
                if proc.poll() is not None:
                    sys.exit("the program ended with code %d before its first frame" % proc.returncode)
                if time.perf_counter() - start > 20:
                    proc.kill()
                    sys.exit("no first frame within 20 s")
            elapsed = (time.perf_counter() - start) * 1000
            cpu = cpu_ms(proc.pid)
            time.sleep(0.5)
            mem = memory_kb(proc.pid)
            proc.terminate()
            proc.wait(5)
            # Wait until the window has gone, so the next run starts from a bare screen.
            while all(screen.pixel(*c) == NAVY for c in corners):
                time.sleep(0.01)
            times.append(elapsed)
            cpus.append(cpu)
            rss.append(mem["VmRSS"])
            hwm.append(mem["VmHWM"])
            print("run %2d: first frame %7.1f ms (CPU %6.1f ms), VmRSS %6d kB, VmHWM %6d kB"
                  % (run + 1, elapsed, cpu, mem["VmRSS"], mem["VmHWM"]))
        screen.close()
    print("median of %d runs: first frame %.1f ms (min %.1f, max %.1f), CPU %.1f ms, VmRSS %d kB, VmHWM %d kB"
          % (runs, statistics.median(times), min(times), max(times), statistics.median(cpus),
             statistics.median(rss), statistics.median(hwm)))


if __name__ == "__main__":
    main()
