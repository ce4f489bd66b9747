"""A RIFF MP3 through the real window: an Enter keeps the INFO texts that
RIFF readers show in step with the ID3v1 block, RIFF→ID3 gives the plain
MP3 back, and Undo Enter puts the conversion back. mediainfo reads the file."""

import os
import shutil
import subprocess
import unittest

from harness import ProgramTest, padded, read, tag_of, wait_for


def mediainfo(path, field):
    return subprocess.run(["mediainfo", "--Inform=General;%" + field + "%", path], check=True,
                          capture_output=True).stdout.decode("latin-1").strip()


@unittest.skipUnless(shutil.which("mediainfo"), "mediainfo is not installed")
class RiffMp3(ProgramTest):

    def test_enter_on_a_riff_mp3_is_seen_by_mediainfo_and_riff_to_id3_gives_the_mp3_back(self):
        t = self.mp3("b.mp3", title="Morning", artist="Art", year="1999")
        original = read(t)
        p = self.program(t)
        p.menu("Down", "Return")  # ID3→RIFF
        p.answer("リロードします！！", "Return")
        converted = read(t)
        self.assertEqual(converted[:4], b"RIFF")
        self.assertEqual(mediainfo(t, "Title"), "Morning")

        p.focus("Text2")
        p.key("ctrl+a")
        p.type("Night Song")
        p.key("Return")
        wait_for("the new title in the block", lambda: tag_of(t)["title"] == padded("Night Song"))
        self.assertEqual(mediainfo(t, "Title"), "Night Song")
        self.assertEqual(mediainfo(t, "Performer"), "Art")
        self.assertEqual(read(t)[:4], b"RIFF")

        # Undone: the INFO texts go back with the block.
        p.focus("Text3")
        p.key("ctrl+alt+z")
        wait_for("the converted bytes", lambda: read(t) == converted)

        p.menu("Down", "Down", "Return")  # RIFF→ID3
        wait_for("the plain MP3", lambda: read(t) == original)
        p.key("ctrl+alt+z")
        wait_for("the RIFF MP3 again", lambda: read(t) == converted)
        self.assertEqual(sorted(os.listdir(self.work)), ["b.mp3"])

    def test_a_title_over_its_limit_stays_whole_in_info_over_later_enters(self):
        t = self.mp3("c.mp3", title="Short")
        p = self.program(t)
        p.menu("Down", "Return")  # ID3→RIFF
        p.answer("リロードします！！", "Return")
        long_title = "A title of forty bytes, over its thirty!"
        p.focus("Text2")
        p.key("ctrl+a")
        p.type(long_title)
        p.key("Return")  # no question on a RIFF MP3
        wait_for("the cut title in the block", lambda: tag_of(t)["title"] == long_title[:30].encode())
        self.assertEqual(mediainfo(t, "Title"), long_title)

        # Another field changed: the whole title stays in INFO.
        p.focus("Text3")
        p.key("ctrl+a")
        p.type("Someone")
        p.key("Return")
        wait_for("the new artist", lambda: tag_of(t)["artist"] == padded("Someone"))
        self.assertEqual(mediainfo(t, "Title"), long_title)
        self.assertEqual(mediainfo(t, "Performer"), "Someone")


if __name__ == "__main__":
    unittest.main()
