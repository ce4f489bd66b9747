"""Cue sheets and CDDB files through the import window's Load, the Edit
menu's name commands, and where the import window comes up."""

import os
import re
import unittest

from harness import (FORM1, FORM2, IMPORT_TITLE, TITLE, Changes, ProgramTest, padded, tag_of, wait_for)


class ImportFiles(ProgramTest):

    def tracks(self, count):
        return [self.mp3("%d.mp3" % i, title="曲%02d" % i, artist="歌手", album="盤", year="1999")
                for i in range(count)]

    def enter(self, p, path):
        change = Changes(path)
        p.key("Return")
        return tag_of(p.wait_written(change))

    def load(self, p, path):
        p.focus("Text2")
        p.key("ctrl+u")
        p.wait_window(IMPORT_TITLE)
        p.wait_active(IMPORT_TITLE)
        p.open_dialog("Command1", "Open", form=FORM2, owner=IMPORT_TITLE)
        p.choose_file(path)
        p.focus("Text2")

    def test_shift_jis_cue_sheet_puts_its_titles_on_consecutive_tracks(self):
        t = self.tracks(4)
        cue = os.path.join(self.work, "夜の盤.cue")
        text = ("REM GENRE J-Pop\r\nREM DATE 1998\r\nREM COMMENT \"ExactAudioCopy v1.6\"\r\n"
                "PERFORMER \"夜の歌手\"\r\nTITLE \"夜の盤\"\r\n"
                "FILE \"01.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"ソース\"\r\n    INDEX 01 00:00:00\r\n"
                "FILE \"02.wav\" WAVE\r\n  TRACK 02 AUDIO\r\n    TITLE \"二曲目\"\r\n"
                "    INDEX 00 03:58:12\r\n    INDEX 01 04:00:00\r\n"
                "FILE \"03.wav\" WAVE\r\n  TRACK 03 AUDIO\r\n    FLAGS DCP\r\n    INDEX 01 00:00:00\r\n"
                "FILE \"04.wav\" WAVE\r\n  TRACK 04 AUDIO\r\n    TITLE 表の曲\r\n    INDEX 01 00:00:00\r\n")
        with open(cue, "wb") as f:
            f.write(text.encode("cp932"))
        p = self.program(*t)
        self.load(p, cue)
        want = ["ソース", "二曲目", "", "表の曲"]
        for path, title in zip(t, want):
            tag = self.enter(p, path)
            self.assertEqual((tag["title"], tag["artist"], tag["album"]),
                             (padded(title), padded("夜の歌手"), padded("夜の盤")))

    def test_cddb_file_with_quirks_puts_its_titles_on_consecutive_tracks(self):
        t = self.tracks(3)
        # freedb's file named by the disc id: LF and CR LF, comments, DTITLE
        # and a title over two lines, the cut inside a double-byte character.
        cddb = os.path.join(self.work, "8a0b3c0d")
        long_title = "長い長い題名".encode("cp932")
        data = (b"# xmcd\n#\n# Track frame offsets:\n#\t150\n#\t21052\n#\n# Disc length: 2710 seconds\n#\n"
                b"DISCID=8a0b3c0d\r\n" + "DTITLE=夜の歌手 / 夜".encode("cp932") + b"\r\n" +
                "DTITLE=の盤".encode("cp932") + b"\nDYEAR=1998\nDGENRE=J-Pop\n" +
                "TTITLE0=一曲目".encode("cp932") + b"\r\nTTITLE1=" + long_title[:5] + b"\nTTITLE1=" +
                long_title[5:] + b"\r\n" + "TTITLE2=ソ\\\\ソ".encode("cp932") + b"\nEXTD=\nEXTT0=\nPLAYORDER=\n")
        with open(cddb, "wb") as f:
            f.write(data)
        p = self.program(*t)
        self.load(p, cddb)
        for path, title in zip(t, ["一曲目", "長い長い題名", "ソ\\ソ"]):
            tag = self.enter(p, path)
            self.assertEqual((tag["title"], tag["artist"], tag["album"]),
                             (padded(title), padded("夜の歌手"), padded("夜の盤")))
            self.assertEqual(tag["year"], b"1999")

    def test_fields_from_file_name_then_full_width_names_from_the_menu(self):
        a = self.mp3("(T07)雨の歌.mp3", title="古い", artist="歌手")
        b = self.mp3("b.mp3", title="次")
        p = self.program(a, b)
        p.focus("Text2")
        p.key("ctrl+4")
        p.key("ctrl+alt+n")
        tag = self.enter(p, a)
        self.assertEqual((tag["title"], tag["artist"]), (padded("雨の歌"), padded("歌手")))
        self.assertTrue(os.path.exists(a))

        # Back on it: a title the name check refuses stops Enter ...
        p.click("List1", dy=8)
        p.focus("Text2")
        p.key("ctrl+1", "ctrl+a")
        p.type("Hello, Goodbye; 10:30?")
        before = Changes(a)
        p.key("Return")
        p.answer("えらー", "Return")
        self.assertFalse(before.changed())
        # ... until the Edit menu's tick puts it full-width into the name only.
        p.menu("Right", "Up", "Up", "Return")
        p.focus("Text2")
        p.key("Return")
        renamed = os.path.join(self.work, "Hello， Goodbye； 10：30？.mp3")
        p.wait_for_file(renamed, gone=a)
        self.assertEqual(tag_of(renamed)["title"], padded("Hello, Goodbye; 10:30?"))

    def test_import_window_comes_up_beside_the_main_window_inside_the_screen(self):
        p = self.program(self.mp3("a.mp3"))
        main = p.window
        # Far right: no room to its right, so the import window goes left of it.
        p.display.xdotool("windowmove", "--sync", main, "600", "300")
        p.focus("Text2")
        p.key("ctrl+u")
        found = wait_for("the import window", lambda: p.windows(IMPORT_TITLE))
        p.placed.add(found[0])  # where the program put it, not the harness

        def geometry(window):
            out = p.display.xdotool("getwindowgeometry", "--shell", window)
            return tuple(int(re.search(r"%s=(-?\d+)" % k, out).group(1)) for k in ("X", "Y", "WIDTH", "HEIGHT"))

        mx, my, mw, mh = geometry(main)
        wait_for("the import window left of the main window",
                 lambda: geometry(found[0])[0] + geometry(found[0])[2] <= mx and geometry(found[0])[0] >= 0)
        x, y, w, h = geometry(found[0])
        self.assertGreaterEqual(y, 0)
        self.assertLessEqual(y + h, 800)
        self.assertLess(abs(y - my), 40)


if __name__ == "__main__":
    unittest.main()
