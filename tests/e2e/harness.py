"""Shared helper for the end-to-end tests: the real program in its own Xvfb, driven with xdotool.

Python standard library, plus the programs Xvfb, xdotool, import and convert, and
python3-xlib for reading pixels and window properties and sending the desktop's messages.

    from harness import Session, require_tools

    require_tools()                          # fails at once, naming what is missing
    with Session() as s:                     # Xvfb on a free display, then $MIRANDELLE_BIN
        win = s.find_window("^Mirandelle$")  # a visible window of the program, by title
        x, y, w, h = s.geometry(win)         # screen position and size of its client area
        shot = s.screenshot()                # the whole screen, as an Image
        shot = s.screenshot(window=win)      # what shows of one window
        shot.pixel(x + 2, y + 2)             # (r, g, b)
        s.click(x + 50, y + 170)             # or s.press / s.release for a held button
        s.wait_until(lambda: ..., what="the card turns")  # polls, fails with a message
        s.window_property(win, "WM_CLASS")   # a property as the window manager reads it
        s.ask_to_close(win)                  # the desktop's close (WM_DELETE_WINDOW)
    # leaving the block ends the program (SIGTERM, then SIGKILL) and Xvfb

A session may start the program again after it ended (start()), on the same display: a test
file keeps one session, so that its X server and Wine start once. (The tests themselves go
through game.py, which ends each one the same way.)

A window is found once it is mapped, which may be before its first frame:
wait for its pixels (wait_screen) before judging them. Everything is in
screen coordinates. Without a window manager a window has no
frame, so its position is the position of its client area. The environment:
MIRANDELLE_BIN the program to start, MIRANDELLE_SHOTS a folder where the
screenshot of a failed wait is kept (default: the system's temporary folder),
MIRANDELLE_E2E_SLOWNESS a factor for every time limit (default 1: an emulated
machine, tools/x86/, runs the program several times slower).

A Windows program (MIRANDELLE_BIN ending in .exe) runs under Wine, in the
prefix MIRANDELLE_WINEPREFIX (default: "wine" beside the program), at the
screen DPI the session's `dpi` says (default Wine's own, 96). A session
starts Wine's server and helper processes (class Wine) on its own display
(the clipboard is served from there) with none of the harness's files open,
at its first start of the program, and keeps them for the next ones: starting
them takes seconds. It ends the program as Windows would (a close to its
windows, by taskkill), and ends them all (wineserver -k) before its display
goes. Without a window manager Wine waits 2 s for one whenever a window with
a caption is hidden or the program ends, and its output ends lines with CRLF.
"""

import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TOOLS = ("Xvfb", "xdotool", "import", "convert")
WINE_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}
# Every time limit is multiplied by it: waits for what must happen, not pauses.
SLOWNESS = float(os.environ.get("MIRANDELLE_E2E_SLOWNESS") or 1)


def is_windows_program(binary):
    return binary.lower().endswith(".exe")


def wine_environment(binary):
    """What Wine needs beside the environment: quiet, no installer prompts, the test prefix."""
    prefix = os.environ.get("MIRANDELLE_WINEPREFIX") or os.path.join(os.path.dirname(binary), "wine")
    return dict(WINE_ENV, WINEPREFIX=os.path.abspath(prefix))


def quietly(cmd, env, timeout):
    """Runs a helper with none of our files open: Wine's helpers outlive it and would hold our pipes."""
    subprocess.run(cmd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=timeout * SLOWNESS, check=False)


class Wine:
    """Wine's server and helper processes for the prefix of a Windows program, serving one X
    display (None: none), from start() to close(). A prefix has one server: starting it ends
    whatever ran there before, for another display."""

    def __init__(self, binary, display=None):
        hidden = ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")
        self.env = dict({k: v for k, v in os.environ.items() if k not in hidden}, **wine_environment(binary))
        if display:
            self.env["DISPLAY"] = display
        self.started = False
        # The screen DPI this object put in the prefix (None: none, Wine's own 96).
        self.dpi = None

    def start(self):
        """A persistent server and its helpers, made ready by one small program, which first makes
        the prefix if there is none."""
        self.stop()
        quietly(["wineserver", "-p"], self.env, 30)
        quietly(["wine", "cmd", "/c", "exit"], self.env, 180)
        self.set_colours()
        self.started = True

    # The classic scheme, which the Linux program draws with and the tests' pictures
    # expect: a Windows program reads the user's colours, and Wine's own differ.
    CLASSIC_COLOURS = {
        "Scrollbar": "192 192 192", "Background": "0 128 128", "ActiveTitle": "0 0 128",
        "InactiveTitle": "128 128 128", "Menu": "192 192 192", "Window": "255 255 255",
        "WindowFrame": "0 0 0", "MenuText": "0 0 0", "WindowText": "0 0 0", "TitleText": "255 255 255",
        "ActiveBorder": "192 192 192", "InactiveBorder": "192 192 192", "AppWorkSpace": "128 128 128",
        "Hilight": "0 0 128", "HilightText": "255 255 255", "ButtonFace": "192 192 192",
        "ButtonShadow": "128 128 128", "GrayText": "128 128 128", "ButtonText": "0 0 0",
        "InactiveTitleText": "192 192 192", "ButtonHilight": "255 255 255", "ButtonDkShadow": "0 0 0",
        "ButtonLight": "223 223 223", "InfoText": "0 0 0", "InfoWindow": "255 255 225",
    }

    def set_colours(self):
        """Gives the prefix the classic colour scheme (read when a program starts)."""
        handle, path = tempfile.mkstemp(suffix=".reg")
        with os.fdopen(handle, "w", encoding="utf-16") as f:
            f.write("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Colors]\r\n")
            for name, value in self.CLASSIC_COLOURS.items():
                f.write('"%s"="%s"\r\n' % (name, value))
        try:
            quietly(["wine", "regedit", "/S", path], self.env, 30)
        finally:
            os.unlink(path)

    def stop(self):
        """Ends every process of the prefix, the server last."""
        quietly(["wineserver", "-k"], self.env, 30)
        quietly(["wineserver", "-w"], self.env, 30)
        self.started = False

    def set_dpi(self, dpi):
        """The screen DPI of the programs started from now on (None: Wine's own again, so that the
        prefix is left as it was found). Wine reads it from the prefix as a program starts."""
        if dpi == self.dpi:
            return
        key = ["HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/f"]
        if dpi:
            quietly(["wine", "reg", "add"] + key + ["/t", "REG_DWORD", "/d", str(dpi)], self.env, 30)
        else:
            quietly(["wine", "reg", "delete"] + key, self.env, 30)
        self.dpi = dpi

    def end_program(self, binary):
        """Windows' polite end of a program: a close to each of its windows."""
        quietly(["wine", "taskkill", "/im", os.path.basename(binary)], self.env, 30)

    def close(self):
        if self.started:
            self.set_dpi(None)
        self.stop()


def run_without_display(extra=None, timeout=30, wine=None):
    """Runs the program to its end with no display of the harness's (none at all, or the
    extra environment's); returns its exit code, standard output and standard error. A
    Windows program runs with the given Wine (made without a display), started if need be."""
    binary = os.environ["MIRANDELLE_BIN"]
    hidden = ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")
    env = dict({k: v for k, v in os.environ.items() if k not in hidden}, **(extra or {}))
    cmd = [binary]
    if is_windows_program(binary):
        if not wine.started:
            wine.start()
        env.update(wine_environment(binary))
        cmd = ["wine", binary]
    r = subprocess.run(cmd, env=env, capture_output=True, timeout=timeout * SLOWNESS)
    return tuple([r.returncode] + [o.decode(errors="replace").replace("\r\n", "\n") for o in (r.stdout, r.stderr)])


class HarnessError(AssertionError):
    pass


def require_tools():
    """Fails with one plain message when a tool or the program is missing (tools/setup.sh installs them)."""
    binary = os.environ.get("MIRANDELLE_BIN", "")
    tools = TOOLS + (("wine", "wineserver") if is_windows_program(binary) else ())
    missing = [t for t in tools if shutil.which(t) is None]
    if not binary or not os.access(binary, os.R_OK):
        missing.append("MIRANDELLE_BIN (the program to test)")
    if missing:
        raise HarnessError("cannot run end-to-end tests, missing: " + ", ".join(missing))


class Image:
    """An RGB picture read from a binary PPM (P6, 8 bits per sample)."""

    @classmethod
    def from_rgb(cls, width, height, rgb, origin=(0, 0)):
        return cls(b"P6 %d %d 255\n" % (width, height) + rgb, origin)

    def __init__(self, ppm, origin=(0, 0)):
        fields, pos = [], 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            if ppm[pos:pos + 1] == b"#":
                pos = ppm.index(b"\n", pos) + 1
                continue
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise HarnessError("not an 8-bit P6 picture")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[pos + 1:pos + 1 + self.width * self.height * 3]
        # Screen position of the picture's first pixel: coordinates stay screen ones.
        self.ox, self.oy = origin

    def pixel(self, x, y):
        """The (r, g, b) of a screen pixel."""
        i = ((y - self.oy) * self.width + (x - self.ox)) * 3
        return tuple(self.data[i:i + 3])

    def region(self, x, y, w, h):
        """The raw RGB bytes of a screen rectangle, row by row (for comparing or hashing)."""
        rows = []
        for row in range(y - self.oy, y - self.oy + h):
            i = (row * self.width + (x - self.ox)) * 3
            rows.append(self.data[i:i + w * 3])
        return b"".join(rows)

    def count(self, x, y, w, h, rgb):
        """How many pixels of a screen rectangle are exactly that colour."""
        px = bytes(rgb)
        data = self.region(x, y, w, h)
        return sum(1 for i in range(0, len(data), 3) if data[i:i + 3] == px)

    def is_uniform(self, x, y, w, h, rgb):
        return self.region(x, y, w, h) == bytes(rgb) * (w * h)


class Xvfb:
    """An X server of its own on a free display; `display` is ":N"."""

    def __init__(self, size=(1024, 768), first=100, last=599, args=()):
        self.size, self.proc, self.display, self.args = size, None, None, list(args)
        candidates = list(range(first, last + 1))
        random.shuffle(candidates)
        for n in candidates:
            if os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
                continue
            if self._try(n):
                return
        raise HarnessError("no free X display between :%d and :%d" % (first, last))

    def _try(self, n):
        # -displayfd: the server writes its number once it takes connections,
        # or closes the pipe unwritten when the display is taken.
        r, w = os.pipe()
        proc = subprocess.Popen(
            # -noreset: by default the server starts afresh each time its last client
            # leaves, and a program connecting meanwhile (while the harness's own short
            # clients, xdotool and import, come and go) is refused its display.
            ["Xvfb", ":%d" % n, "-screen", "0", "%dx%dx24" % self.size, "-nolisten", "tcp", "-noreset",
             "-displayfd", str(w)]
            + self.args,
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        # Read up to the newline: the number and the newline may come in two
        # writes, and the server dies if the pipe is closed between them.
        answer = b""
        try:
            while not answer.endswith(b"\n"):
                chunk = os.read(r, 64)
                if not chunk:
                    break
                answer += chunk
        finally:
            os.close(r)
        if answer.strip() == str(n).encode():
            self.proc, self.display = proc, ":%d" % n
            return True
        proc.wait()
        return False

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None


class Session:
    """Xvfb, the program started in it, and the means to look at and drive the screen."""

    def __init__(self, binary=None, args=(), size=(1024, 768), start=True, shared_memory=True):
        self.binary = binary or os.environ.get("MIRANDELLE_BIN")
        if not self.binary:
            raise HarnessError("MIRANDELLE_BIN is not set")
        self.args = list(args)
        self.size = size
        # Without shared memory the program's pictures travel in its X requests,
        # where a PaintRecorder can see them. (python-xlib fails on a second X
        # server whose extensions differ: keep one setting in a test.)
        self.xvfb = Xvfb(size, args=() if shared_memory else ("-extension", "MIT-SHM"))
        self.env = dict(os.environ, DISPLAY=self.xvfb.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        # A Windows program's Wine, started with the program the first time (None on Linux).
        self.wine = Wine(self.binary, self.xvfb.display) if is_windows_program(self.binary) else None
        if self.wine:
            self.env.update(wine_environment(self.binary))
        self.proc = None
        # A Windows program's screen DPI (None: Wine's 96), set in the prefix at each start.
        self.dpi = None
        self._xlib = None
        self._tmp = tempfile.mkdtemp(prefix="mirandelle-e2e-")
        if start:
            try:
                self.start()
            except BaseException:
                self.close()  # no `with` block will do it: the constructor did not return
                raise

    # ---- the program ----

    def command(self):
        """The command line that starts the program."""
        return (["wine"] if self.wine else []) + [self.binary] + self.args

    def start(self):
        """Starts the program (again, once it has ended); its output goes to files kept for a
        failure's message."""
        for f in (getattr(self, "_out", None), getattr(self, "_err", None)):
            if f:
                f.close()
        self._out = open(os.path.join(self._tmp, "stdout"), "wb")
        self._err = open(os.path.join(self._tmp, "stderr"), "wb")
        if self.running():
            raise HarnessError("the program is already running")
        if self.wine:
            # Wine's helpers serve one display (the clipboard among them): this one.
            if not self.wine.started:
                self.wine.start()
            self.wine.set_dpi(self.dpi)
        self.proc = subprocess.Popen(self.command(), env=self.env, stdout=self._out, stderr=self._err)
        return self.proc

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def output(self, name):
        """What the program wrote so far to "stdout" or "stderr", with Unix line ends."""
        with open(os.path.join(self._tmp, name), "rb") as f:
            return f.read().decode(errors="replace").replace("\r\n", "\n")

    def stderr(self):
        return self.output("stderr")

    def stop(self, timeout=5.0):
        """Ends the program as the desktop would (SIGTERM; for a Windows program a close to each
        of its windows), killing it if it hangs; returns its exit code."""
        if self.proc is None:
            return None
        if self.proc.poll() is None:
            if self.wine:
                self.wine.end_program(self.binary)
            else:
                self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout * SLOWNESS)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
                raise HarnessError("the program did not end within %.0f s of SIGTERM" % (timeout * SLOWNESS))
        return self.proc.returncode

    def close(self):
        try:
            self.stop()
        finally:
            if self._xlib:
                self._xlib.close()
            if self.wine:
                self.wine.close()
            self.xvfb.close()
            for f in (getattr(self, "_out", None), getattr(self, "_err", None)):
                if f:
                    f.close()
            shutil.rmtree(self._tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    # ---- tools ----

    def run(self, *cmd, timeout=10, check=True):
        """Runs a tool on this display and returns its standard output as bytes."""
        r = subprocess.run(list(cmd), env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=timeout * SLOWNESS)
        if check and r.returncode != 0:
            raise HarnessError("%s failed (%d): %s" % (" ".join(cmd), r.returncode, r.stderr.decode(errors="replace")))
        return r.stdout

    def xdotool(self, *args, check=True):
        return self.run("xdotool", *[str(a) for a in args], check=check).decode()

    # ---- windows ----

    def windows(self, name=None, visible=True):
        """Windows of the program (by its pid), optionally only those whose title matches a regex."""
        args = ["search", "--all", "--pid", self.proc.pid]
        if visible:
            args.append("--onlyvisible")
        if name:
            args += ["--name", name]
        out = self.xdotool(*args, check=False)
        return [int(w) for w in out.split()]

    def find_window(self, name=None, timeout=10.0):
        """Waits for a visible window of the program and returns its id."""
        found = self.wait_until(lambda: self.windows(name), timeout, what="a visible window %s" % (name or ""))
        return found[0]

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen."""
        values = {}
        for line in self.xdotool("getwindowgeometry", "--shell", window).split():
            key, _, value = line.partition("=")
            values[key] = int(value)
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def is_visible(self, window):
        return window in self.windows()

    def xlib(self):
        """A python-xlib connection to this display."""
        if self._xlib is None:
            try:
                from Xlib import display
            except ImportError:
                raise HarnessError("cannot run end-to-end tests, missing: python3-xlib")
            self._xlib = display.Display(self.xvfb.display)
        return self._xlib

    def window_property(self, window, name):
        """A window's property as the window manager reads it: a list of numbers, bytes
        for text (WM_CLASS: b"name\\0Class\\0"), or None when the window has none."""
        d = self.xlib()
        atom = d.intern_atom(name)
        prop = d.create_resource_object("window", window).get_full_property(atom, 0)
        if prop is None:
            return None
        value = prop.value
        return value if isinstance(value, (bytes, str)) else list(value)

    def ask_to_close(self, window):
        """The desktop's close, as a window manager sends it: WM_DELETE_WINDOW."""
        from Xlib import X
        from Xlib.protocol import event
        d = self.xlib()
        protocols, delete = d.intern_atom("WM_PROTOCOLS"), d.intern_atom("WM_DELETE_WINDOW")
        w = d.create_resource_object("window", window)
        w.send_event(event.ClientMessage(window=w, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])),
                     event_mask=0)
        d.flush()

    # ---- the screen ----

    def grab(self, x, y, w, h):
        """The RGB bytes of a screen rectangle, row by row, read straight from the X server:
        milliseconds, where a program that writes a picture file takes a tenth of a second."""
        from Xlib import X, error
        try:
            image = self.xlib().screen().root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
        except error.XError as e:
            raise HarnessError("cannot read the screen at %d,%d %dx%d: %s" % (x, y, w, h, e))
        data = image.data if isinstance(image.data, bytes) else image.data.encode("latin-1")
        stride = len(data) // h  # 32 bits a pixel on a 24-bit screen, blue first
        rgb = bytearray(w * h * 3)
        for row in range(h):
            line = data[row * stride:row * stride + w * 4]
            rgb[row * w * 3:(row + 1) * w * 3:3] = line[2::4]
            rgb[row * w * 3 + 1:(row + 1) * w * 3:3] = line[1::4]
            rgb[row * w * 3 + 2:(row + 1) * w * 3:3] = line[0::4]
        return bytes(rgb)

    def screenshot(self, region=None, keep=None, window=None):
        """The screen, or a screen rectangle (x, y, w, h), or what shows of a window, as an Image in
        screen coordinates; `keep` also saves it as PNG."""
        if window is not None:
            region = self.geometry(window)
        if not keep:
            x, y, w, h = region or (0, 0) + self.xvfb.size
            return Image.from_rgb(w, h, self.grab(x, y, w, h), (x, y))
        png = keep
        cmd = ["import", "-window", "root"]
        origin = (0, 0)
        if region:
            x, y, w, h = region
            cmd += ["-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage"]
            origin = (x, y)
        self.run(*cmd, png)
        return Image(self.run("convert", png, "-depth", "8", "ppm:-"), origin)


    def save_failure_shot(self, label="failure"):
        folder = os.environ.get("MIRANDELLE_SHOTS") or tempfile.gettempdir()
        path = os.path.join(folder, "mirandelle-%s-%d.png" % (label, os.getpid()))
        try:
            self.screenshot(keep=path)
        except Exception:  # the shot is a courtesy; the real failure is reported by the caller
            return None
        return path

    def report_failure(self, label):
        """On a failure: a screenshot while the program still runs, and where it went."""
        shot = self.save_failure_shot(label) if self.running() else None
        if shot:
            print("screenshot of the failure: %s" % shot, file=sys.stderr)

    # ---- input ----

    def pointer(self):
        """The pointer's screen position."""
        values = dict(line.partition("=")[::2] for line in self.xdotool("getmouselocation", "--shell").split())
        return int(values["X"]), int(values["Y"])

    def move(self, x, y):
        # xdotool's --sync waits for the pointer to move, which it never does onto
        # where it already is, or past the screen's edge.
        x, y = min(max(x, 0), self.size[0] - 1), min(max(y, 0), self.size[1] - 1)
        if self.pointer() != (x, y):
            self.xdotool("mousemove", "--sync", x, y)

    def press(self, x, y, button=1):
        """Moves to (x, y) and presses a button (1 left, 2 middle, 3 right) without releasing it."""
        self.move(x, y)
        self.xdotool("mousedown", button)

    def release(self, x=None, y=None, button=1):
        if x is not None:
            self.move(x, y)
        self.xdotool("mouseup", button)

    def click(self, x, y, button=1):
        self.press(x, y, button)
        self.release(button=button)

    def key(self, *keys, window=None):
        """Types key names as xdotool knows them ("Return", "alt+F4"), to the focused window or the given one."""
        if window is not None:
            self.xdotool("windowfocus", "--sync", window)
        self.xdotool("key", "--clearmodifiers", *keys)

    def key_down(self, key):
        """Presses a key (an xdotool name) and holds it; the program may see it repeat."""
        self.xdotool("keydown", key)

    def key_up(self, key):
        self.xdotool("keyup", key)

    def type(self, text, window=None):
        if window is not None:
            self.xdotool("windowfocus", "--sync", window)
        self.xdotool("type", "--clearmodifiers", "--", text)

    # ---- waiting ----

    def wait_until(self, predicate, timeout=10.0, interval=0.05, what="the condition"):
        """Polls predicate until it returns something true and returns that; fails after timeout seconds
        (times SLOWNESS)."""
        timeout *= SLOWNESS
        deadline = time.monotonic() + timeout
        while True:
            value = predicate()
            if value:
                return value
            if not self.running():
                raise HarnessError("the program ended (code %s) while waiting for %s; stderr: %s"
                                   % (self.proc.returncode, what, self.stderr().strip()))
            if time.monotonic() >= deadline:
                shot = self.save_failure_shot()
                raise HarnessError("timed out after %.1f s waiting for %s (screenshot: %s)" % (timeout, what, shot))
            time.sleep(interval)

    def wait_screen(self, predicate, region=None, timeout=10.0, what="the screen to change"):
        """Takes screenshots until predicate(image) is true; returns that image."""
        return self._wait_picture(lambda: self.screenshot(region), predicate, timeout, what)

    def wait_window(self, window, predicate, timeout=10.0, what="the window to change"):
        """Captures a window until predicate(image) is true; returns that image."""
        return self._wait_picture(lambda: self.screenshot(window=window), predicate, timeout, what)

    def _wait_picture(self, take, predicate, timeout, what):
        holder = []

        def check():
            img = take()
            if predicate(img):
                holder.append(img)
                return True
            return False

        self.wait_until(check, timeout, interval=0.02, what=what)
        return holder[0]

    def wait_pixel(self, x, y, rgb, timeout=10.0):
        """Waits until a screen pixel has exactly that colour."""
        return self.wait_screen(lambda img: img.pixel(x, y) == tuple(rgb), (x, y, 1, 1), timeout,
                                what="pixel (%d, %d) to be %s" % (x, y, tuple(rgb)))


class PaintRecorder:
    """Records the pictures that clients put into one window (X PutImage requests, seen
    through the RECORD extension), in order, as (x, y, Image) with window coordinates.
    The session must run without shared memory (Session(shared_memory=False)).

        with PaintRecorder(s, win) as rec:
            s.click(...)
            s.wait_until(...)
        rec.puts   # [(x, y, Image), ...]
    """

    PUT_IMAGE = 72

    def __init__(self, session, window):
        from Xlib.ext import record
        self._record = record
        self.window, self.puts = window, []
        self._control = session.xlib()
        from Xlib import display
        self._data = display.Display(session.xvfb.display)
        self._context = self._control.record_create_context(0, [record.AllClients], [{
            "core_requests": (self.PUT_IMAGE, self.PUT_IMAGE), "core_replies": (0, 0),
            "ext_requests": (0, 0, 0, 0), "ext_replies": (0, 0, 0, 0), "delivered_events": (0, 0),
            "device_events": (0, 0), "errors": (0, 0), "client_started": False, "client_died": False}])
        self._control.sync()
        import threading
        self._thread = threading.Thread(target=self._data.record_enable_context, args=(self._context, self._heard))
        self._thread.start()

    def _heard(self, reply):
        if reply.category != self._record.FromClient:
            return
        data, pos = reply.data, 0
        while pos + 4 <= len(data):
            words = int.from_bytes(data[pos + 2:pos + 4], "little")
            body = pos + 4
            if words == 0:  # a big request: the length follows
                words = int.from_bytes(data[pos + 4:pos + 8], "little")
                body = pos + 8
            end = pos + 4 * words
            if data[pos] == self.PUT_IMAGE:
                self._put(data[body:end])
            pos = end

    def _put(self, request):
        drawable = int.from_bytes(request[0:4], "little")
        if drawable != self.window:
            return
        w, h = int.from_bytes(request[8:10], "little"), int.from_bytes(request[10:12], "little")
        x, y = int.from_bytes(request[12:14], "little", signed=True), int.from_bytes(request[14:16], "little", signed=True)
        pixels = request[20:20 + w * h * 4]  # 32 bits a pixel, blue first
        rgb = bytearray(w * h * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = pixels[2::4], pixels[1::4], pixels[0::4]
        self.puts.append((x, y, Image(b"P6 %d %d 255\n" % (w, h) + bytes(rgb), origin=(x, y))))

    def close(self):
        self._control.record_disable_context(self._context)
        self._control.sync()
        self._thread.join(10)
        self._control.record_free_context(self._context)
        self._control.sync()
        self._data.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False
