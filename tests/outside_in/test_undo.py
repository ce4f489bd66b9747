"""Undo of Enter through the real window: Ctrl+Alt+Z puts a renamed and
moved track back at its place with its old bytes."""

import os
import unittest

from harness import ProgramTest, padded, read, tag_of, wait_for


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
