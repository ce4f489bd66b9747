"""Folders handed to the program as a file manager's "Open with" hands them,
and settings files from the user's own folder."""

import os
import unittest

from harness import Changes, ProgramTest, padded, read, tag_of


class Folders(ProgramTest):

    def album(self):
        """A folder as a user's album looks: tracks in any letter case, a
        hidden file, notes and a subfolder."""
        folder = os.path.join(self.work, "My Album")
        os.makedirs(os.path.join(folder, "sub"))
        for name, title in (("b.MP3", "second"), ("a.mp3", "first"), ("C.mp3", "third"),
                            (".hidden.mp3", "hidden"), (os.path.join("sub", "0.mp3"), "nested")):
            self.mp3(os.path.join("My Album", name), title=title, artist="Artist", year="2024")
        with open(os.path.join(folder, "notes.txt"), "wb") as f:
            f.write(b"notes")
        return folder

    def enter(self, p, path, title):
        change = Changes(path)
        p.key("ctrl+a")
        p.type(title)
        p.key("Return")
        return tag_of(p.wait_written(change))

    def test_a_folder_argument_adds_its_mp3_files_in_add_folders_order_and_a_pipe_is_left_out(self):
        folder = self.album()
        before = {n: read(os.path.join(folder, n)) for n in ("C.mp3", ".hidden.mp3", "sub/0.mp3", "notes.txt")}
        pipe = os.path.join(self.work, "pipe.mp3")
        os.mkfifo(pipe)
        p = self.program(pipe, folder)
        p.focus("Text2")
        # The first entry is a.mp3, the next b.MP3: the folder's files by name, without regard to case.
        self.assertEqual(self.enter(p, os.path.join(folder, "a.mp3"), "ONE")["title"], padded("ONE"))
        self.assertEqual(self.enter(p, os.path.join(folder, "b.MP3"), "TWO")["title"], padded("TWO"))
        p.key("Escape")
        self.assertEqual(p.wait_exit(), 0)
        self.assertEqual({n: read(os.path.join(folder, n)) for n in before}, before)
        self.assertIn("Quillmar: %s is neither a file nor a folder; it was not added.\n" % pipe, p.output())

    def test_the_users_own_move2_in_utf8_names_the_destination(self):
        track = self.mp3("a.mp3", title="first")
        done = os.path.join(self.work, "済み")
        os.makedirs(done)
        # Move ticked (position 13); the program folder's Move2.txt names no folder.
        p = self.program(track, config="00000000000010",
                         user_settings={"Move2.txt": (done + "\n").encode("utf-8")})
        p.focus("Text2")
        p.key("Return")
        moved = os.path.join(done, "a.mp3")
        p.wait_for_file(moved, gone=track)
        self.assertEqual(tag_of(moved)["title"], padded("first"))


if __name__ == "__main__":
    unittest.main()
