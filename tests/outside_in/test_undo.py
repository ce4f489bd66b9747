"""Undo of Enter through the real window: Ctrl+Alt+Z puts a renamed and
moved track back at its place with its old bytes."""

import os
import subprocess
import threading
import unittest

from harness import BIN, ProgramTest, padded, read, tag_of, wait_for, write_mp3


class Undo(ProgramTest):

    def test_ctrl_alt_z_puts_a_renamed_and_moved_track_back(self):
        a = self.mp3("a.mp3", title="Old", artist="歌手", year="1999")
        b = self.mp3("b.mp3", title="Other")
        old = read(a)
        dest = os.path.join(self.work, "done")
        os.makedirs(dest)
        p = self.program(a, b, move2=[dest])
        p.focus("Text2")
        p.key("ctrl+a")
        p.type("夜明け")
        p.key("ctrl+4", "ctrl+m", "Return")  # option 4 and Move
        moved = os.path.join(dest, "(T01)夜明け.mp3")
        p.wait_for_file(moved, gone=a)
        self.assertEqual(tag_of(moved)["title"], padded("夜明け"))

        # From the artist box, which has nothing of its own on the key.
        p.focus("Text3")
        p.key("ctrl+alt+z")
        p.wait_for_file(a, gone=moved)
        wait_for("the old bytes", lambda: read(a) == old)
        self.assertEqual(os.listdir(dest), [])
        self.assertEqual(sorted(os.listdir(self.work)), ["a.mp3", "b.mp3", "done"])

        # Nothing more to undo: the key is idle. The entry is selected and
        # loaded again, so Enter names the file after its old title.
        p.key("ctrl+alt+z")
        p.focus("Text2")
        p.key("Return")
        again = os.path.join(dest, "(T01)Old.mp3")
        p.wait_for_file(again, gone=a)
        self.assertEqual(tag_of(again)["title"], padded("Old"))
        self.assertEqual(tag_of(again)["artist"], padded("歌手"))
    def test_ctrl_alt_z_after_a_restart_puts_the_track_back(self):
        a = self.mp3("a.mp3", title="Old", artist="歌手")
        old = read(a)
        state = os.path.join(self.root, "state")
        p = self.program(a, state=state)
        p.focus("Text2")
        p.key("ctrl+a")
        p.type("夜明け")
        p.key("ctrl+4", "Return")
        renamed = os.path.join(self.work, "(T01)夜明け.mp3")
        p.wait_for_file(renamed, gone=a)
        p.focus("Text2")
        p.key("Escape")
        self.assertEqual(p.wait_exit(), 0, p.output())

        # A new session, no file given: the earlier session's Enter is undone.
        p = self.program(state=state)
        p.focus("Text3")
        p.key("ctrl+alt+z")
        p.wait_for_file(a, gone=renamed)
        wait_for("the old bytes", lambda: read(a) == old)
        self.assertEqual(sorted(os.listdir(self.work)), ["a.mp3"])
        p.key("Escape")
        self.assertEqual(p.wait_exit(), 0, p.output())

        # And it stays undone: a third session has nothing to take back.
        p = self.program(state=state)
        p.focus("Text3")
        p.key("ctrl+alt+z")
        p.focus("Text2")
        p.key("Escape")
        self.assertEqual(p.wait_exit(), 0, p.output())
        self.assertEqual(read(a), old)

    def test_enters_made_while_the_command_line_rewrites_the_history_are_undone_after_a_restart(self):
        # The window's appends take no lock; meanwhile the command line reads
        # the history again and again, finds damage added to it and rewrites it.
        cli = os.path.join(os.path.dirname(BIN), "quillmar-cli")
        state = os.path.join(self.root, "state")
        history = os.path.join(state, "quillmar", "undo-history")
        env = dict(os.environ, XDG_STATE_HOME=state)
        os.makedirs(os.path.join(self.root, "cli"))
        other = write_mp3(os.path.join(self.root, "cli", "other.mp3"), title=b"x")
        subprocess.run([cli, "set", "--title", "y", "--", other], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        tracks = [self.mp3("%d.mp3" % i, title="Old%d" % i) for i in range(4)]
        old = [read(t) for t in tracks]
        stop = threading.Event()
        rewrites = []

        def rewrite():
            while not stop.is_set():
                with open(history, "ab") as f:
                    f.write(b"not a record")
                r = subprocess.run([cli, "undo", "--list"], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
                rewrites.append(b"damaged" in r.stderr)

        # Started first: the window reads the history (and would report the
        # damage) when it starts.
        p = self.program(*tracks, state=state)
        loop = threading.Thread(target=rewrite)
        loop.start()
        try:
            for i, t in enumerate(tracks):
                p.focus("Text2")
                p.key("ctrl+a")
                p.type("New%d" % i)
                p.key("Return")
                wait_for("the new title", lambda: tag_of(t)["title"] == padded("New%d" % i))
        finally:
            stop.set()
            loop.join()
        self.assertTrue(any(rewrites), "the command line never rewrote the history")
        # A last read leaves the file without the damage the loop added.
        subprocess.run([cli, "undo", "--list"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        p.focus("Text2")
        p.key("Escape")
        self.assertEqual(p.wait_exit(), 0, p.output())

        # A new session takes back every Enter, the latest first.
        p = self.program(state=state)
        for t, o in reversed(list(zip(tracks, old))):
            p.focus("Text3")
            p.key("ctrl+alt+z")
            wait_for("the old bytes of " + os.path.basename(t), lambda: read(t) == o)
        self.assertEqual([read(t) for t in tracks], old)
        p.key("Escape")
        self.assertEqual(p.wait_exit(), 0, p.output())

    def test_conversions_and_a_riff_enter_are_undone_after_restarts(self):
        t = self.mp3("t.mp3", title="Morning", artist="Art", year="1999")
        original = read(t)
        state = os.path.join(self.root, "state")
        p = self.program(t, state=state)
        p.menu("Down", "Return")  # ID3→RIFF
        p.answer("リロードします！！", "Return")
        converted = read(t)
        self.assertEqual(converted[:4], b"RIFF")
        p.focus("Text2")
        p.key("ctrl+a")
        p.type("Night Song")
        p.key("Return")
        wait_for("the new title in the block", lambda: tag_of(t)["title"] == padded("Night Song"))
        p.focus("Text2")
        p.key("Escape")
        self.assertEqual(p.wait_exit(), 0, p.output())

        # Each session takes back one step: the Enter with its INFO texts,
        # then the conversion, byte for byte.
        for expected in (converted, original):
            p = self.program(state=state)
            p.focus("Text3")
            p.key("ctrl+alt+z")
            wait_for("the bytes before the step", lambda: read(t) == expected)
            p.focus("Text2")
            p.key("Escape")
            self.assertEqual(p.wait_exit(), 0, p.output())
        self.assertEqual(sorted(os.listdir(self.work)), ["t.mp3"])

        # RIFF→ID3 in one session, undone in the next.
        p = self.program(t, state=state)
        p.menu("Down", "Return")  # ID3→RIFF
        p.answer("リロードします！！", "Return")
        wait_for("the RIFF MP3", lambda: read(t) == converted)
        p.menu("Down", "Down", "Return")  # RIFF→ID3
        wait_for("the plain MP3", lambda: read(t) == original)
        p.focus("Text2")
        p.key("Escape")
        self.assertEqual(p.wait_exit(), 0, p.output())
        p = self.program(state=state)
        p.focus("Text3")
        p.key("ctrl+alt+z")
        wait_for("the RIFF MP3 again", lambda: read(t) == converted)
        p.focus("Text2")
        p.key("Escape")
        self.assertEqual(p.wait_exit(), 0, p.output())


if __name__ == "__main__":
    unittest.main()
