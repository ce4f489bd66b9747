"""Characters without a code page 932 form, asked about before they are
written, and the ID3v1.1 comment beside a track number."""

import os
import unittest

from harness import BODY, Changes, ProgramTest, padded, read, tag_bytes, tag_of

QUESTION = "No code page 932 form"


class NoForm(ProgramTest):

    def test_no_to_the_question_leaves_the_file_and_the_focus_in_the_field(self):
        a = self.mp3("a.mp3", title="Old", artist="Art", album="Alb", year="1999", comment="Cmt")
        b = self.mp3("b.mp3", title="Other")
        before = read(a)
        p = self.program(a, b)
        p.focus("Text3")
        p.key("End")
        p.type("é")
        # Enter in another field: the question names the artist.
        p.focus("Text2")
        p.key("Return")
        p.answer(QUESTION, "alt+n")
        self.assertEqual(read(a), before)
        self.assertTrue(os.path.exists(a))
        # The focus is back in the artist box: the é goes, an e comes, Enter writes.
        change = Changes(a)
        p.key("BackSpace")
        p.type("e")
        p.key("Return")
        written = tag_of(p.wait_written(change))
        self.assertEqual((written["title"], written["artist"]), (padded("Old"), padded("Arte")))

    def test_yes_writes_the_substitute(self):
        a = self.mp3("a.mp3", title="Old", artist="Art")
        p = self.program(a)
        p.focus("Text2")
        p.key("ctrl+a")
        p.type("Pokémon")
        change = Changes(a)
        p.key("Return")
        p.answer(QUESTION, "alt+y")
        self.assertEqual(tag_of(p.wait_written(change))["title"], padded("Pok?mon"))

    def test_a_comment_beside_a_track_number_ends_in_zeros(self):
        a = os.path.join(self.work, "v11.mp3")
        block = bytearray(tag_bytes(title="Old", comment="CD rip"))
        block[125], block[126] = 0, 7
        with open(a, "wb") as f:
            f.write(BODY + bytes(block))
        p = self.program(a)
        p.focus("Text2")
        p.key("End")
        p.type("x")
        change = Changes(a)
        p.key("Return")
        written = tag_of(p.wait_written(change))
        self.assertEqual(written["title"], padded("Oldx"))
        self.assertEqual(written["comment"], b"CD rip" + bytes(23) + b"\x07")


if __name__ == "__main__":
    unittest.main()
