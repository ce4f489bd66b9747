"""Every row of the key tables, typed through the window system into the
focused control, checked by what lands on the disk."""

import os
import time
import unittest

from harness import ProgramTest, Changes, TITLE, IMPORT_TITLE, padded, read, tag_of

TAG_FIELDS = {"Text2": ("title", 30), "Text3": ("artist", 30), "Text4": ("album", 30), "Text5": ("year", 4),
              "Text6": ("comment", 30)}
VALUES = {"title": "新しい題", "artist": "新しい歌手", "album": "新盤", "year": "2024", "comment": "ｺﾒﾝﾄ"}
NUMBER_FIELDS = list(TAG_FIELDS) + ["Text8"]


class KeyTables(ProgramTest):

    def tracks(self, count):
        return [self.mp3("%d.mp3" % i, title="曲%02d" % i, artist="歌手%d" % i, album="盤%d" % i,
                         year="19%02d" % i, comment="c%d" % i, genre=12) for i in range(count)]

    def enter(self, p, path, key="Return"):
        change = Changes(path)
        p.key(key)
        return tag_of(p.wait_written(change))

    def test_every_enter_applies_and_moves_on(self):
        # Plain, Ctrl, Shift and keypad Enter: each writes the track and loads the next.
        for control in NUMBER_FIELDS + ["Combo1"]:
            with self.subTest(control=control):
                t = self.tracks(4)
                p = self.program(*t)
                p.focus(control)
                for i, enter in enumerate(("Return", "ctrl+Return", "shift+Return", "KP_Enter")):
                    self.assertEqual(self.enter(p, t[i], enter), self.own_tag(i))

    def own_tag(self, i):
        return dict(title=padded("曲%02d" % i), artist=padded("歌手%d" % i), album=padded("盤%d" % i),
                    year=b"19%02d" % i, comment=padded("c%d" % i), genre=12)

    def test_escape_ends_the_program_without_applying(self):
        for control in NUMBER_FIELDS:
            with self.subTest(control=control):
                t = self.tracks(1)[0]
                before, stamp = read(t), os.stat(t).st_mtime_ns
                p = self.program(t)
                p.focus(control)
                p.type("7")
                started = time.monotonic()
                p.key("Escape")
                self.assertEqual(p.wait_exit(), 0, p.output())
                print("Esc in %s: ended after %.3f s" % (control, time.monotonic() - started))
                self.assertEqual((read(t), os.stat(t).st_mtime_ns), (before, stamp))

    def test_escape_in_the_genre_box_keeps_the_window(self):
        t = self.tracks(1)[0]
        p = self.program(t)
        p.focus("Combo1")
        p.key("Escape")
        change = Changes(t)
        p.key("Return")  # still there, and its keys still count
        self.assertEqual(tag_of(p.wait_written(change)), self.own_tag(0))
        self.assertEqual(p.titles(), [TITLE])

    def test_ctrl_h_holds_the_fields_own_value_on_the_next_track(self):
        for control, (field, width) in TAG_FIELDS.items():
            with self.subTest(control=control):
                a, b = self.tracks(2)
                p = self.program(a, b)
                p.focus(control)
                p.key("ctrl+shift+h")  # not Ctrl alone: toggles nothing
                p.key("ctrl+h")
                p.key("ctrl+a")
                p.type(VALUES[field])
                first = self.enter(p, a)
                self.assertEqual(first[field], padded(VALUES[field], width))
                second = self.enter(p, b)
                expected = dict(title=padded("曲01"), artist=padded("歌手1"), album=padded("盤1"),
                                year=b"1901", comment=padded("c1"), genre=12)
                expected[field] = padded(VALUES[field], width)
                self.assertEqual(second, expected)

    def test_ctrl_h_in_the_track_number_holds_nothing(self):
        a, b = self.tracks(2)
        untouched = read(b)
        p = self.program(a, b)
        p.focus("Text8")
        p.key("ctrl+h")
        self.enter(p, a)
        p.focus("Text8")
        self.enter(p, b)
        self.assertEqual(read(b), untouched)

    def test_ctrl_h_in_the_genre_box_holds_the_genre(self):
        a, b = self.tracks(2)
        p = self.program(a, b)
        p.focus("Combo1")
        p.key("ctrl+h")
        p.key("ctrl+a")
        p.type("Jazz")
        self.assertEqual(self.enter(p, a)["genre"], 8)
        second = self.enter(p, b)
        self.assertEqual((second["genre"], second["title"]), (8, padded("曲01")))

    def test_ctrl_u_ctrl_m_ctrl_s_and_the_five_options_in_every_field(self):
        for control in NUMBER_FIELDS:
            with self.subTest(control=control):
                self.options_road(control)

    def options_road(self, control):
        work = os.path.join(self.work, control)
        os.makedirs(work)
        dest = os.path.join(self.work, control + "-dest")
        os.makedirs(dest)
        t = [self.mp3(os.path.join(control, "%d.mp3" % i), title="曲%02d" % i, artist="歌手", album="盤",
                      year="1999", comment="", genre=12) for i in range(6)]
        p = self.program(*t, move2=[dest])

        # Ctrl+U shows the import window and hides it again.
        p.focus(control)
        p.key("ctrl+u")
        p.wait_window(IMPORT_TITLE)
        p.wait_active(IMPORT_TITLE)  # the window manager focuses a new window
        p.focus(control)
        p.key("ctrl+u")
        p.wait_no_window(IMPORT_TITLE)

        def enter_renames(source, name):
            p.key("Return")
            target = os.path.join(work, name)
            p.wait_for_file(target, gone=source)
            return target

        p.focus(control)
        p.key("ctrl+1")
        enter_renames(t[0], "曲00.mp3")
        p.key("ctrl+2")
        enter_renames(t[1], "(歌手)曲01.mp3")
        p.key("ctrl+3")
        enter_renames(t[2], "(盤(T03))曲02.mp3")
        p.key("ctrl+4")
        enter_renames(t[3], "(T04)曲03.mp3")
        p.focus("Text1")
        p.key("ctrl+a")
        p.type("五番.mp3")
        p.focus(control)
        p.key("ctrl+5")
        enter_renames(t[4], "五番.mp3")
        # Option 5 again clears it; Move and "start from this number" on.
        p.key("ctrl+5", "ctrl+m", "ctrl+s")
        p.key("Return")
        p.wait_for_file(os.path.join(dest, "5.mp3"), gone=t[5])
        # The list starts over at its first entry, numbered on from "06".
        p.key("ctrl+4")
        p.key("Return")
        p.wait_for_file(os.path.join(dest, "(T07)曲00.mp3"), gone=os.path.join(work, "曲00.mp3"))
        self.assertEqual(sorted(os.listdir(work)), sorted(["(歌手)曲01.mp3", "(盤(T03))曲02.mp3", "(T04)曲03.mp3",
                                                           "五番.mp3"]))

    def test_list_keys(self):
        a, b, c, d = self.tracks(4)
        removed = read(c)
        p = self.program(a, b, c, d)
        # The list holds the focus at start, its first entry selected.
        p.key("Down", "Down")          # c
        p.key("shift+Up")              # a c b d, c selected
        p.key("Down", "Down")          # d
        p.key("ctrl+shift+Up")         # a c d b, d selected
        p.key("Up", "Delete")          # c leaves the list: a d b, d selected
        p.key("Up", "shift+Down")      # d a b, a selected
        p.key("Tab")
        written = []
        for _ in range(3):  # Enter writes the selected track and goes on
            changes = [Changes(path) for path in (a, b, c, d)]
            p.key("Return")
            written.append(os.path.basename(p.which_written(changes)))
        self.assertEqual(written, ["0.mp3", "1.mp3", "3.mp3"])
        self.assertEqual(read(c), removed)  # removed from the list only


if __name__ == "__main__":
    unittest.main()
