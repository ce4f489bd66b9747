"""Drives the built quillmar from outside: its own X server, real input
events through xdotool, results read from the disk and the window list."""

import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

BIN = os.environ.get("QUILLMAR_BIN", "")
# Generous: other builds share the machine. A wait ends as soon as its
# condition holds, so a long limit costs nothing when all goes well.
TIMEOUT = float(os.environ.get("QUILLMAR_UI_TIMEOUT", "30"))
# The first window after a start: a sanitizer build starting beside a dozen
# other tests on two cores takes far longer than any later step.
START_TIMEOUT = max(TIMEOUT, float(os.environ.get("QUILLMAR_START_TIMEOUT", "120")))

TITLE = "Quillmar\u3000\u03b232"
IMPORT_TITLE = "Import from TXT"


def px(twips):
    return round(twips / 15)


# Controls of the main window in twips (left, top, width, height) relative to
# its client area, and of the import window.
FORM1 = {
    "List1": (120, 360, 3015, 3660),
    "Command1": (240, 4680, 2895, 375),
    "Command2": (7260, 3720, 612, 240),
    "Command3": (2040, 4200, 1095, 375),
    "Command4": (840, 4200, 1095, 375),
    "Text1": (5760, 4800, 3255, 252),
    "Text2": (4200, 300, 3375, 270),
    "Text3": (4200, 780, 3375, 270),
    "Text4": (4200, 1260, 3375, 270),
    "Text5": (4200, 1740, 1095, 270),
    "Text6": (4200, 2220, 3375, 270),
    "Text7": (5760, 4380, 792, 348),
    "Text8": (6600, 4380, 495, 348),
    "Text9": (7140, 4380, 372, 345),
    "Combo1": (4200, 2640, 1692, 300),
    "Combo2": (6480, 4020, 2535, 300),
    "Check6": (6480, 3300, 1512, 375),
    "Check14": (6480, 3660, 972, 372),
}
# The client area of the main window is as high as its controls' extent plus
# the top margin; what the window has above that is its menu bar.
FORM1_CLIENT_HEIGHT = 353
PLACES = {TITLE: (0, 0), IMPORT_TITLE: (700, 0)}
FORM2 = {
    "Command1": (4080, 3600, 855, 495),
    "Command2": (4080, 4320, 855, 495),
    "List1": (240, 1560, 3735, 3120),
    "Text1": (240, 360, 3735, 270),
    "Text2": (240, 960, 3735, 270),
}


def run(*args, check=True):
    return subprocess.run(args, check=check, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def run_env(env, *args):
    return subprocess.run(args, env=env, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True).stdout


def change_keys(display, keysyms):
    """Gives each keycode of `keysyms` its keysym, one request for each run
    of consecutive keycodes. Every keymap change costs the window manager a
    reload of its input method, which it does before it maps its next
    window: one request per key (as xmodmap sends them) held the first
    window back by seconds."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise AssertionError("cannot open display %s to change its keymap" % display)
    runs = []
    for code in sorted(keysyms):
        if runs and runs[-1][0] + len(runs[-1][1]) == code:
            runs[-1][1].append(keysyms[code])
        else:
            runs.append((code, [keysyms[code]]))
    for first, syms in runs:
        # The same keysym with and without Shift.
        table = (ctypes.c_ulong * (2 * len(syms)))(*(sym for sym in syms for _ in range(2)))
        x11.XChangeKeyboardMapping(connection, first, 2, table, len(syms))
    x11.XSync(connection, 0)
    x11.XCloseDisplay(connection)


def keysym(c):
    """The keysym xdotool looks for when it types `c` as "U" and its code:
    Latin-1 has keysyms of its own (é is 0xe9, not 0x10000e9). A key bound
    to any other keysym is not found, and xdotool then rebinds a spare key
    for that one press, which the program may read back too late."""
    return ord(c) if 0xa0 <= ord(c) <= 0xff else 0x1000000 + ord(c)


def wait_for(what, condition, timeout=TIMEOUT, pause=0.02):
    """Polls `condition` until it returns something true; fails after `timeout`."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out after %g s waiting for %s" % (timeout, what() if callable(what) else what))
        time.sleep(pause)


class Display:
    """An Xvfb server of its own with a plain window manager on it (openbox):
    without one the keyboard focus stays nowhere once a dialog has closed,
    which no user ever sees."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="quillmar-x-")
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name, XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                        HOME=self.folder)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the window manager", lambda: self._wm_running())
        # Every character the scenarios type gets its key before any program
        # starts, so that no program sees the keymap change under it.
        here = os.path.dirname(os.path.abspath(__file__))
        texts = ""
        for name in sorted(os.listdir(here)):
            if name.endswith(".py"):
                with open(os.path.join(here, name), encoding="utf-8") as f:
                    texts += f.read()
        self.keycodes_for("".join(sorted(set(texts))))

    def _wm_running(self):
        result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        return "window id" in result.stdout

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        if check and result.returncode != 0:
            raise AssertionError("xdotool %s: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def keycodes_for(self, text):
        """Binds every character of `text` that the keymap lacks to a key of
        its own, once: typing then never changes the keymap, which the
        program reads back asynchronously (xdotool's own rebinding for each
        character loses or swaps characters that way)."""
        if not hasattr(self, "bound"):
            self.bound = {}
            modifiers = set(re.findall(r"\(0x([0-9a-f]+)\)", run_env(self.env, "xmodmap", "-pm")))
            modifiers = {int(m, 16) for m in modifiers}
            self.spare = [k for k in range(255, 130, -1) if k not in modifiers]
        wanted = []
        for c in text:
            if ord(c) > 0x7e and c not in self.bound:
                if not self.spare:
                    raise AssertionError("no spare key left for %r" % c)
                self.bound[c] = self.spare.pop(0)
                wanted.append(c)
        if wanted:
            change_keys(self.name, {self.bound[c]: keysym(c) for c in wanted})

    def close(self):
        for process in (self.wm, self.xvfb):
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


class Program:
    """The built quillmar in a scratch program folder of its own, its
    settings files beside it, started on a display with the given files."""

    def __init__(self, display, root, config="00000000000000", move2=None, user_settings=None, state=None):
        self.display = display
        self.root = root
        # $XDG_STATE_HOME (the undo history): the run's own unless a test shares one.
        self.state = state or os.path.join(root, "state")
        self.folder = os.path.join(root, "program")
        os.makedirs(self.folder)
        exe = os.path.join(self.folder, "quillmar")
        try:
            os.link(BIN, exe)
        except OSError:
            shutil.copy2(BIN, exe)
        data = os.path.dirname(BIN)
        for name in ("genrestr.txt", "genrenum.txt", "Move2.txt"):
            shutil.copy(os.path.join(data, name), self.folder)
        with open(os.path.join(self.folder, "config.txt"), "wb") as f:
            f.write(config.encode() + b"\r\n")
        if move2 is not None:
            with open(os.path.join(self.folder, "Move2.txt"), "wb") as f:
                f.write(b"".join(line.encode("cp932") + b"\r\n" for line in move2))
        # The user's own settings folder, empty unless the test fills it.
        self.user_settings = os.path.join(root, "config", "quillmar")
        os.makedirs(self.user_settings)
        for name, data in (user_settings or {}).items():
            with open(os.path.join(self.user_settings, name), "wb") as f:
                f.write(data)
        self.process = None
        self.shown = False
        self.placed = set()
        self.log = os.path.join(root, "program.log")

    def start(self, *paths, wait_active=True):
        env = dict(self.display.env, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   XDG_STATE_HOME=self.state, XDG_CONFIG_HOME=os.path.join(self.root, "config"))
        self.shown = False
        self.started = time.monotonic()
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen([os.path.join(self.folder, "quillmar"), "--", *paths], env=env,
                                            cwd=self.root, stdout=log, stderr=subprocess.STDOUT)
        if wait_active:
            self.window = self.wait_window(TITLE)
            self.wait_active(TITLE)
        return self

    # Windows.
    def windows(self, title):
        """Visible windows of this program whose title is exactly `title`."""
        out = self.display.xdotool("search", "--all", "--onlyvisible", "--pid", str(self.process.pid),
                                   "--name", "^" + re.escape(title) + "$", check=False)
        return [w for w in out.split()]

    def wait_window(self, title):
        if self.shown:
            window = wait_for("a window titled %r" % title, lambda: (self.windows(title) or [None])[0] or self._alive())
        else:
            window = wait_for(lambda: "the first window of the program started %.1f s ago, titled %r (%s)" % (
                time.monotonic() - self.started, title, self._cpu_used()),
                lambda: (self.windows(title) or [None])[0] or self._alive(), timeout=START_TIMEOUT)
            self.shown = True
        if title in PLACES and window not in self.placed:
            # Side by side, as a user would keep them: a click meant for one
            # never lands on the other.
            self.placed.add(window)
            x, y = PLACES[title]
            self.display.xdotool("windowmove", "--sync", window, str(x), str(y), check=False)
        return window

    def _alive(self):
        if self.process.poll() is not None:
            raise AssertionError("the program ended (%d):\n%s" % (self.process.returncode, self.output()))
        return None

    def wait_no_window(self, title):
        wait_for("no window titled %r (active: %r)" % (title, self.active_title()), lambda: not self.windows(title))

    def active_title(self):
        out = self.display.xdotool("getactivewindow", "getwindowname", check=False)
        return out.rstrip("\n")

    def wait_active(self, title):
        """Waits until the window titled `title` has the keyboard focus."""
        wait_for("%r to be the active window" % title,
                 lambda: self.active_title() == title or self._alive())

    # Input.
    def key(self, *keys):
        self.display.xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        """Types `text`, Japanese included, as key presses."""
        self.display.keycodes_for(text)
        for run_ in re.findall(r"[\x20-\x7e]+|[^\x20-\x7e]+", text):
            if ord(run_[0]) <= 0x7e:
                self.display.xdotool("type", "--clearmodifiers", "--", run_)
            else:
                self.display.xdotool("key", "--clearmodifiers", *("U%04X" % ord(c) for c in run_))

    def click(self, control, form=FORM1, title=TITLE, dx=None, dy=None):
        """Clicks a control at its place (by default its middle)."""
        window = self.wait_window(title)
        left, top, width, height = (px(v) for v in form[control])
        x = left + (width // 2 if dx is None else dx)
        y = top + (height // 2 if dy is None else dy)
        if form is FORM1:
            y += self.menu_height()
        if self.active_title() != title:
            # The other window may cover this one: bring it up first, as a
            # click on its title bar would.
            self.display.xdotool("windowactivate", "--sync", window, check=False)
            self.wait_active(title)
        self.display.xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")

    def menu(self, *keys):
        """Opens the menu bar's first menu with a click and presses `keys` in it."""
        window = self.wait_window(TITLE)
        self.display.xdotool("mousemove", "--window", window, "20", str(self.menu_height() // 2), "click", "1")
        self.key(*keys)

    def menu_height(self):
        out = self.display.xdotool("getwindowgeometry", "--shell", self.wait_window(TITLE))
        height = int(re.search(r"HEIGHT=(\d+)", out).group(1))
        return height - FORM1_CLIENT_HEIGHT

    def focus(self, control):
        """Puts the keyboard focus into a control by clicking it."""
        self.click(control)

    def answer(self, title, *keys):
        """Waits for a message box titled `title`, presses `keys` there and
        waits for it to go."""
        box = self.wait_window(title)
        self.wait_active(title)
        self.key(*keys)
        self._wait_closed(box, title)

    def choose_file(self, path, title="Open"):
        """Types a path into a file dialog and accepts it."""
        dialog = self.wait_window(title)
        self.wait_active(title)
        self.key("ctrl+a")
        self.type(path)
        self.key("Return")
        self._wait_closed(dialog, title)

    def _wait_closed(self, window, title):
        # Gone, and the focus back on a window of the program (the window
        # manager hands it on once the dialog is down).
        wait_for("the window %r to close" % title, lambda: window not in self.windows(title))
        wait_for("the focus to come back after %r" % title,
                 lambda: self.active_title() not in ("", title) or self._alive())

    def open_dialog(self, control, title, form=FORM1, owner=TITLE):
        """Clicks a button that opens a dialog and waits for it. A click
        that comes while the program is still leaving its last dialog is
        lost, as it would be for a user, who then clicks again."""
        self.click(control, form=form, title=owner)
        try:
            wait_for("a window titled %r" % title, lambda: self.windows(title), timeout=5)
        except AssertionError:
            self.click(control, form=form, title=owner)
        return self.wait_window(title)

    def titles(self):
        """Titles of this program's visible windows."""
        out = self.display.xdotool("search", "--all", "--onlyvisible", "--pid", str(self.process.pid), "--name", ".",
                                   check=False)
        names = []
        for w in out.split():
            names.append(self.display.xdotool("getwindowname", w, check=False).rstrip("\n"))
        return names

    def _no_stray_box(self, waiting_for):
        self._alive()
        stray = [t for t in self.titles() if t not in (TITLE, IMPORT_TITLE)]
        if stray:
            raise AssertionError("while waiting for %s a box came up: %r" % (waiting_for, stray))

    def wait_for_file(self, path, gone=None):
        """Waits until `path` exists (and `gone` no longer does)."""
        what = "%s to appear" % path + ("" if gone is None else " and %s to go" % gone)
        folder = os.path.dirname(path)
        told = lambda: what + " (%s holds %r)" % (folder, sorted(os.listdir(folder)) if os.path.isdir(folder) else None)
        def done():
            if os.path.exists(path) and (gone is None or not os.path.exists(gone)):
                return True
            self._no_stray_box(what)
            return False
        wait_for(told, done)

    def which_written(self, changes):
        """Waits until one of `changes`' files was written; returns its path."""
        def done():
            hit = [c.path for c in changes if c.changed()]
            if hit:
                return hit
            self._no_stray_box("one of %s to be written" % [c.path for c in changes])
            return None
        hit = wait_for("a write", done)
        if len(hit) != 1:
            raise AssertionError("more than one file written: %r" % hit)
        return hit[0]

    def wait_written(self, change):
        """Waits until `change`'s file was written; fails at once when a box
        nobody expected comes up instead."""
        def done():
            if change.changed():
                return True
            self._no_stray_box("%s to be written" % change.path)
            return False
        wait_for("%s to be written" % change.path, done)
        return read(change.path)

    # The process.
    def _cpu_used(self):
        try:
            return "it used %.1f CPU seconds" % self.cpu_seconds()
        except OSError:
            return "it has ended"

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.process.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def wait_exit(self):
        wait_for("the program to end", lambda: self.process.poll() is not None)
        return self.process.returncode

    def output(self):
        try:
            with open(self.log, "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()


# Files.
def tag_bytes(title=b"", artist=b"", album=b"", year=b"", comment=b"", genre=12):
    def field(value, width):
        value = value.encode("cp932") if isinstance(value, str) else value
        assert len(value) <= width
        return value + b" " * (width - len(value))
    return (b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) +
            field(comment, 30) + bytes([genre]))


BODY = b"\xff\xfb\x90\x64" + bytes(range(256)) * 8


def write_mp3(path, body=BODY, **tag):
    with open(path, "wb") as f:
        f.write(body + tag_bytes(**tag))
    return path


def read(path):
    with open(path, "rb") as f:
        return f.read()


def tag_of(path_or_bytes):
    """The fields of the tag block at the end of a file, as they stand."""
    data = path_or_bytes if isinstance(path_or_bytes, bytes) else read(path_or_bytes)
    block = data[-128:]
    assert block[:3] == b"TAG", block[:3]
    return {"title": block[3:33], "artist": block[33:63], "album": block[63:93], "year": block[93:97],
            "comment": block[97:127], "genre": block[127]}


def padded(text, width=30):
    data = text.encode("cp932")
    return data + b" " * (width - len(data))


def mtime(path):
    try:
        return os.stat(path).st_mtime_ns
    except FileNotFoundError:
        return None


class Changes:
    """Notes a file's state so that a test can wait until it was written."""

    def __init__(self, path):
        self.path = path
        self.before = mtime(path)
        self.content = read(path) if self.before is not None else None

    def changed(self):
        return mtime(self.path) != self.before or (os.path.exists(self.path) and read(self.path) != self.content)

    def wait(self):
        wait_for("%s to be written" % self.path, self.changed)
        return read(self.path)


class ProgramTest(unittest.TestCase):
    """One display for the whole class; one program and a scratch folder
    per test."""

    display = None

    @classmethod
    def setUpClass(cls):
        if not BIN or not os.access(BIN, os.X_OK):
            raise unittest.SkipTest("QUILLMAR_BIN does not name the built program")
        cls.display = Display()

    @classmethod
    def tearDownClass(cls):
        if cls.display:
            cls.display.close()

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="quillmar-ui-")
        self.work = os.path.join(self.root, "work")
        os.makedirs(self.work)
        self.programs = []

    def tearDown(self):
        for p in self.programs:
            p.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    def program(self, *paths, wait_active=True, **settings):
        """Starts the program on `paths` and waits for its main window; one
        that a former step of the test left running goes first."""
        for earlier in self.programs:
            earlier.stop()
        root = os.path.join(self.root, "run%d" % len(self.programs))
        os.makedirs(root)
        p = Program(self.display, root, **settings)
        self.programs.append(p)
        return p.start(*paths, wait_active=wait_active)

    def mp3(self, name, **tag):
        return write_mp3(os.path.join(self.work, name), **tag)
