#!/usr/bin/env python3
"""Listens as a blind player: the screen reader Orca, in French, speaks the game while it is
played from the keyboard alone.

On a private session bus with the accessibility bus, Orca runs with a French locale (made here
once, into the build folder, when the system has none), speech-dispatcher's espeak-ng voice in
French with its sound sent to ALSA's null device, and its debug log, whose "SPEECH OUTPUT:"
lines are what it says. The game then starts: Orca must say the focused card's position and that
it is face down. The test plays from the keyboard (arrows and Space), learning each picture from
the accessible tree as the card turns, until it finds a pair, and waits at each step for Orca to
say it, as a player listens before the next key: the card the cursor reaches, each card turned
with its position and picture, and each move's announcement, the pair's ("paire trouvée, il
reste 15 paires") last. Only those words are matched, not Orca's whole sentences.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from reader import in_private_session  # noqa: E402

in_private_session(__file__)

from atspi_play import HIDDEN, BlindPlayer  # noqa: E402
from game import check, session  # noqa: E402
from harness import SLOWNESS, HarnessError, require_tools  # noqa: E402
from reader import Tree, card_face  # noqa: E402

SPEECHD_CONF = """LogLevel 2
AudioOutputMethod "alsa"
AudioALSADevice "null"
DefaultModule espeak-ng
DefaultLanguage "fr"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
"""


def french_locale(folder):
    """A folder for LOCPATH holding fr_FR.UTF-8, made once (it takes a second or two)."""
    if not os.path.isdir(os.path.join(folder, "fr_FR.UTF-8")):
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["localedef", "-i", "fr_FR", "-f", "UTF-8", os.path.join(folder, "fr_FR.UTF-8")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return folder


class Orca:
    """Orca on the session's display, in French, its speech read from its debug log."""

    def __init__(self, display, home, locale_dir):
        self.log = os.path.join(home, "orca.log")
        for d in (".config/speech-dispatcher", "prefs"):
            os.makedirs(os.path.join(home, d), exist_ok=True)
        with open(os.path.join(home, ".config/speech-dispatcher/speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF)
        self.env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"), LOCPATH=locale_dir, LANG="fr_FR.UTF-8",
                        LANGUAGE="fr")
        self.env.pop("LC_ALL", None)
        # Orca writes its log in blocks; the test waits on each line as it is said.
        with open(os.path.join(home, "prefs", "orca-customizations.py"), "w") as f:
            f.write("from orca import debug\nif debug.debugFile:\n    debug.debugFile.reconfigure(line_buffering=True)\n")
        self.read = 0  # sentences already taken by wait_said
        self.out = os.path.join(home, "orca.out")
        with open(self.out, "wb") as out:
            self.proc = subprocess.Popen(["orca", "-u", os.path.join(home, "prefs"), "--debug-file", self.log],
                                         env=self.env, stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                                         start_new_session=True)

    def said(self):
        """Every sentence spoken so far."""
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return [m.group(1) for m in re.finditer(r"SPEECH OUTPUT: '(.*)'\{", f.read())]

    def wait_said(self, words, what, timeout=10.0):
        """Waits for a sentence holding the words, said after the last one taken; the sentences
        up to it are taken."""
        deadline = time.monotonic() + timeout * SLOWNESS
        while True:
            lines = self.said()
            for i in range(self.read, len(lines)):
                if words in lines[i]:
                    self.read = i + 1
                    self.wait_quiet()
                    return lines[i]
            if self.proc.poll() is not None:
                with open(self.out, errors="replace") as f:
                    raise HarnessError("Orca ended (%s) while waiting for it to say %s: %s"
                                       % (self.proc.returncode, what, f.read().strip()[-600:]))
            if time.monotonic() > deadline:
                raise HarnessError("Orca did not say %s (%r) within %.0f s; it said: %s"
                                   % (what, words, timeout * SLOWNESS, lines[self.read:][-12:]))
            time.sleep(0.02)

    def wait_quiet(self, quiet=0.15, timeout=5.0):
        """Waits for Orca to be done with what it heard: its log still for a moment. (Orca
        notes the name of the object it has just spoken after speaking: a name changed
        meanwhile would be taken for the one it already said, and not spoken.)"""
        deadline = time.monotonic() + timeout * SLOWNESS
        size, since = -1, time.monotonic()
        while time.monotonic() < deadline:
            now = os.path.getsize(self.log)
            if now != size:
                size, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return
            time.sleep(0.02)

    def close(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        # speech-dispatcher, started for Orca, outlives it by a few seconds unless told.
        pid = os.path.join(self.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "pid", "speech-dispatcher.pid")
        try:
            with open(pid) as f:
                os.kill(int(f.read().strip()), signal.SIGTERM)
        except (OSError, ValueError):
            pass


def others_gone():
    """Orca refuses to start while another Orca of the same user runs, on any display: waits
    for such a one to end (another test's), then fails plainly."""
    deadline = time.monotonic() + 60 * SLOWNESS
    while subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], stdout=subprocess.DEVNULL).returncode == 0:
        if time.monotonic() > deadline:
            raise HarnessError("another Orca of this user keeps running: this test needs to run its own")
        time.sleep(0.2)


def main():
    require_tools()
    for tool in ("orca", "speech-dispatcher", "localedef", "pgrep"):
        if shutil.which(tool) is None:
            raise HarnessError("cannot run the Orca test, missing: " + tool)
    others_gone()
    home = tempfile.mkdtemp(prefix="mirandelle-orca-")
    build = os.environ.get("MIRANDELLE_BUILD") or home
    orca = None
    try:
        with session("orca", start=False) as s:
            orca = Orca(s.xvfb.display, home, french_locale(os.path.join(build, "locale")))
            orca.wait_said("Lecteur d’écran activé", "that it started, in French", 20)
            t = Tree()
            s.start()
            player = BlindPlayer(t, t.wait_app("Mirandelle"))
            at = t.wait(lambda: next((p for p, c in player.cards.items() if "focused" in t.states(c)), None),
                        "a card with the focus")
            orca.wait_said("Ligne %d, colonne %d, cachée" % at, "the focused card's place as the window opens")
            pair = play_from_keyboard(s, t, orca, player, at)
            print("Orca said:", orca.said()[-4:])
    except BaseException:
        if orca and os.path.exists(orca.log):
            orca.close()
            kept = os.path.join(os.environ.get("MIRANDELLE_SHOTS") or tempfile.gettempdir(),
                                "mirandelle-orca-%d.log" % os.getpid())
            shutil.copy(orca.log, kept)
            print("Orca's debug log: %s" % kept, file=sys.stderr)
        raise
    finally:
        if orca:
            orca.close()
        shutil.rmtree(home, ignore_errors=True)
    print("a pair found by ear: %s" % (pair,))
    print("1 passed, 0 failed")


def play_from_keyboard(s, t, orca, player, at):
    """Arrows and Space until a pair is found, each picture learnt from the tree as its card
    turns, each step waiting for Orca to say it: the card reached, its picture, the move's
    announcement. Returns the pair's places and picture."""
    def go(target):
        keys = (["Down"] * (target[0] - at[0]) + ["Up"] * (at[0] - target[0])
                + ["Right"] * (target[1] - at[1]) + ["Left"] * (at[1] - target[1]))
        for k in keys:
            s.key(k)
        if keys:
            orca.wait_said("Ligne %d, colonne %d, cachée" % target, "the card the cursor reaches")
        return target

    def turn(place):
        seen = len(t.names.get(place, []))
        s.key("space")
        face = t.wait(lambda: next((card_face(n) for n in t.names.get(place, [])[seen:] if card_face(n) != HIDDEN),
                                   None), "card %s to turn up" % (place,))
        orca.wait_said("Ligne %d, colonne %d, %s" % (place + (face,)), "the card's place and picture")
        return face

    unseen = sorted(player.cards)
    known = {}
    for _ in range(16):
        a = unseen.pop(0)
        at = go(a)
        fa = turn(a)
        b = next((p for p, f in known.items() if f == fa), None) or unseen.pop(0)
        at = go(b)
        fb = turn(b)
        if fa == fb:
            orca.wait_said("%s, %s, paire trouvée, il reste 15 paires" % (fa, fb), "the pair's announcement")
            return (a, b), fa
        orca.wait_said("%s, %s, pas de paire" % (fa, fb), "the mismatch's announcement")
        known[a], known[b] = fa, fb
    raise HarnessError("no pair found in 16 moves")


if __name__ == "__main__":
    main()
