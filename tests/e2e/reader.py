"""What the screen-reader tests share: a private session bus with the accessibility bus on it
and assistive technology asked for, and a reader of the program's accessible tree (pyatspi).

    from reader import in_private_session, Tree

    in_private_session(__file__)        # re-runs the test under dbus-run-session, once
    with session("reader") as s:          # the program starts on that bus (game.session)
        t = Tree()
        app = t.wait_app("Mirandelle")
        t.names[card]                     # every name a card was given, in order, as events said

Needs the system's python3 with python3-pyatspi and python3-gi, dbus-run-session, and
at-spi2-core's /usr/libexec/at-spi-bus-launcher. The test's own environment is never the
desktop's: the session bus is new, the runtime folder too, and settings are kept in memory
(nothing is written to the user's configuration, no socket of the desktop's is replaced).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from harness import SLOWNESS, HarnessError

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
MARK = "MIRANDELLE_A11Y_SESSION"


def require_reader_tools():
    missing = [t for t in ("dbus-run-session",) if shutil.which(t) is None]
    if not os.access(LAUNCHER, os.X_OK):
        missing.append(LAUNCHER + " (at-spi2-core)")
    try:
        import pyatspi  # noqa: F401
        from gi.repository import Gio  # noqa: F401
    except ImportError:
        missing.append("python3-pyatspi and python3-gi for %s" % sys.executable)
    if missing:
        raise HarnessError("cannot run the screen-reader tests, missing: " + ", ".join(missing))


def in_private_session(script):
    """Runs the test again inside a session bus of its own (dbus-run-session), with the
    accessibility bus started and IsEnabled set, unless this is that run; returns in it."""
    if os.environ.get(MARK) == str(os.getpid()):
        return
    if os.environ.get(MARK) is None:
        require_reader_tools()
        # The launcher keeps its bus's socket in the runtime folder: one of its own, so that it
        # takes no other's (the desktop's, or another test's) place.
        runtime = tempfile.mkdtemp(prefix="mirandelle-a11y-")
        env = dict(os.environ, GSETTINGS_BACKEND="memory", XDG_RUNTIME_DIR=runtime)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        env.pop("DISPLAY", None)  # the bus's address is asked of the session bus, not of a display
        try:
            r = subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(script)] + sys.argv[1:],
                               env=dict(env, **{MARK: "start"}))
        finally:
            shutil.rmtree(runtime, ignore_errors=True)
        sys.exit(r.returncode)
    os.environ[MARK] = str(os.getpid())
    start_accessibility_bus()


def start_accessibility_bus():
    """The launcher on the private session bus, and assistive technology asked for, as a
    desktop does when its screen reader is on. The launcher ends with the session bus."""
    from gi.repository import Gio, GLib
    subprocess.Popen([LAUNCHER, "--launch-immediately"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     env=dict(os.environ))
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    deadline = time.monotonic() + 10 * SLOWNESS

    def address():
        """The accessibility bus's address, once the launcher has it running."""
        try:
            return bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None,
                                 Gio.DBusCallFlags.NO_AUTO_START, 2000, None).unpack()[0]
        except GLib.Error:  # not started yet
            return ""

    while not address():
        if time.monotonic() > deadline:
            raise HarnessError("the accessibility bus launcher did not start")
        time.sleep(0.02)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                  None, 0, 5000, None)


class Tree:
    """The accessible tree as a reader sees it, and what its events said: each object's
    names in order, the focus, and the announcements."""

    EVENTS = ("object:property-change:accessible-name", "object:state-changed", "object:children-changed")

    def __init__(self):
        import pyatspi
        from gi.repository import GLib
        self.pyatspi, self.context = pyatspi, GLib.MainContext.default()
        self.names = {}          # (row, column) of a card -> every name events gave it
        self.announced = []      # what each announcement said, in order
        self.focused = None      # the last object that said it took the focus
        pyatspi.Registry.registerEventListener(self._heard, *self.EVENTS)

    def close(self):
        self.pyatspi.Registry.deregisterEventListener(self._heard, *self.EVENTS)

    def _heard(self, event):
        p = self.pyatspi
        try:
            role = event.source.getRole()
        except Exception:  # an object already gone
            return
        if event.type == "object:property-change:accessible-name" and role == p.ROLE_PUSH_BUTTON:
            place = card_place(event.any_data)
            if place:
                self.names.setdefault(place, []).append(event.any_data)
        elif event.type.startswith("object:state-changed:showing") and event.detail1 and role == p.ROLE_NOTIFICATION:
            self.announced.append(event.source.name)
        elif event.type.startswith("object:state-changed:focused") and event.detail1:
            self.focused = event.source.name

    def pump(self):
        while self.context.iteration(False):
            pass

    def wait(self, predicate, what, timeout=10.0):
        """Serves the events until predicate() is true, and returns its value."""
        deadline = time.monotonic() + timeout * SLOWNESS
        while True:
            self.pump()
            value = predicate()
            if value:
                return value
            if time.monotonic() > deadline:
                raise HarnessError("timed out after %.0f s waiting for %s" % (timeout * SLOWNESS, what))
            time.sleep(0.005)

    def app(self, name):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.name == name:
                return a
        return None

    def wait_app(self, name):
        return self.wait(lambda: self.app(name), "the application %r on the accessibility bus" % name)

    def windows(self, app, role):
        return [w for w in children(app) if w.getRole() == role]

    def states(self, obj):
        return {self.pyatspi.stateToString(s) for s in obj.getState().getStates()}


def children(obj):
    return [obj.getChildAtIndex(i) for i in range(obj.childCount)]


def find(obj, predicate):
    """The first object under obj (obj included) for which predicate is true, depth first."""
    if predicate(obj):
        return obj
    for c in children(obj):
        found = find(c, predicate)
        if found is not None:
            return found
    return None


def card_place(name):
    """(row, column) from a card's name, "Ligne 2, colonne 3, ..."; None for another name."""
    parts = (name or "").split(", ", 2)
    if len(parts) < 3 or not parts[0].startswith("Ligne ") or not parts[1].startswith("colonne "):
        return None
    return int(parts[0][6:]), int(parts[1][8:])


def card_face(name):
    """What a card's name says of it: "cachée", "vide" or its picture."""
    return (name or "").split(", ", 2)[2]
