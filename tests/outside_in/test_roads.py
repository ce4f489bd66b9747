"""Whole roads through the windows: the import window, the file dialogs,
conversion from the menu, the message boxes, moving, and what the two
editable boxes hold."""

import os
import stat
import unittest

from harness import (BODY, FORM1, FORM2, IMPORT_TITLE, TITLE, Changes, ProgramTest, padded, read, tag_of,
                     tag_bytes, wait_for)


class Roads(ProgramTest):

    def tracks(self, count, folder=None):
        names = [os.path.join(folder, "%d.mp3" % i) if folder else "%d.mp3" % i for i in range(count)]
        if folder:
            os.makedirs(os.path.join(self.work, folder), exist_ok=True)
        return [self.mp3(n, title="曲%02d" % i, artist="歌手", album="盤", year="1999", genre=12)
                for i, n in enumerate(names)]

    def enter(self, p, path):
        change = Changes(path)
        p.key("Return")
        return tag_of(p.wait_written(change))

    def test_import_window_titles_artist_and_album_land_on_consecutive_tracks(self):
        t = self.tracks(3)
        titles = os.path.join(self.work, "titles.txt")
        with open(titles, "wb") as f:
            f.write("夜の歌手\r\n夜の盤\r\n一曲目\r\n二曲目\r\n".encode("cp932"))
        p = self.program(*t)
        p.focus("Text2")
        p.key("ctrl+u")
        p.wait_window(IMPORT_TITLE)
        p.wait_active(IMPORT_TITLE)
        # Load, cancelled: nothing changes; Load again.
        p.open_dialog("Command1", "Open", form=FORM2, owner=IMPORT_TITLE)
        p.answer("Open", "Escape")
        p.open_dialog("Command1", "Open", form=FORM2, owner=IMPORT_TITLE)
        p.choose_file(titles)
        p.focus("Text2")
        first = self.enter(p, t[0])
        self.assertEqual((first["title"], first["artist"], first["album"]),
                         (padded("一曲目"), padded("夜の歌手"), padded("夜の盤")))
        second = self.enter(p, t[1])
        self.assertEqual((second["title"], second["artist"], second["album"]),
                         (padded("二曲目"), padded("夜の歌手"), padded("夜の盤")))
        # Fewer titles than tracks: the third keeps its own title.
        third = self.enter(p, t[2])
        self.assertEqual((third["title"], third["artist"]), (padded("曲02"), padded("夜の歌手")))

        # Its close box clears "Use TXT File": Ctrl+U then shows it again, empty.
        p.click("Text1", form=FORM2, title=IMPORT_TITLE)
        p.key("alt+F4")
        p.wait_no_window(IMPORT_TITLE)
        p.focus("Text2")
        p.key("ctrl+u")
        p.wait_window(IMPORT_TITLE)

    def test_use_txt_file_box_shows_and_hides_the_import_window(self):
        p = self.program(*self.tracks(1))
        p.click("Check6")
        p.wait_window(IMPORT_TITLE)
        p.wait_active(IMPORT_TITLE)
        p.click("Check6")
        p.wait_no_window(IMPORT_TITLE)

    def test_add_file_and_add_folder_through_their_dialogs_on_an_empty_list(self):
        single = self.mp3("single.mp3", title="一")
        folder = os.path.join(self.work, "album")
        os.makedirs(os.path.join(folder, "sub"))
        b = self.mp3("album/b.mp3", title="b")
        a = self.mp3("album/A.MP3", title="a")
        self.mp3("album/sub/c.mp3", title="c")
        with open(os.path.join(folder, "notes.txt"), "wb") as f:
            f.write(b"x")
        p = self.program()
        # Each dialog cancelled once (adding nothing), then used.
        folders = "ﾌｫﾙﾀﾞを選択してください"
        p.open_dialog("Command4", "Open")  # Add File
        p.answer("Open", "Escape")
        p.open_dialog("Command4", "Open")
        p.choose_file(single)
        p.open_dialog("Command3", folders)  # Add Folder
        p.answer(folders, "Escape")
        p.open_dialog("Command3", folders)
        p.choose_file(folder, title=folders)
        # The list: single.mp3, then the folder's MP3 files by name.
        p.click("List1", dx=30, dy=6)
        p.key("Tab")
        written = []
        for _ in range(3):
            changes = [Changes(path) for path in (single, a, b)]
            p.key("Return")
            written.append(os.path.relpath(p.which_written(changes), self.work))
        self.assertEqual(written, ["single.mp3", "album/A.MP3", "album/b.mp3"])

    def test_conversion_from_the_menu_and_its_messages(self):
        t = self.tracks(1)[0]
        original = read(t)
        p = self.program(t)
        p.menu("Down", "Return")  # ID3→RIFF
        p.answer("リロードします！！", "Return")
        converted = read(t)
        self.assertEqual(converted[:4], b"RIFF")
        self.assertEqual(converted[-128:], original[-128:])
        self.assertIn(BODY, converted)
        p.menu("Down", "Return")
        p.answer("Quillmar", "Return")  # "already RIFF": nothing done
        self.assertEqual(read(t), converted)

    def test_add_tag_question(self):
        bare = [os.path.join(self.work, n) for n in ("bare0.mp3", "bare1.mp3")]
        for path in bare:
            with open(path, "wb") as f:
                f.write(BODY)
        p = self.program(*bare, wait_active=False)
        p.answer("?", "alt+n")  # asked before the window shows; No leaves the file
        p.wait_active(TITLE)
        self.assertEqual(read(bare[0]), BODY)
        p.key("Down")
        p.answer("?", "alt+y")
        wait_for("the block to be appended", lambda: read(bare[1]) == BODY + b"TAG" + b" " * 124 + b"\xff")

    def test_over_long_field_question(self):
        t = self.tracks(1)[0]
        original = read(t)
        p = self.program(t)
        p.focus("Text2")
        p.key("ctrl+a")
        p.type("x" * 31)
        p.key("Return")
        p.answer("おおっと", "alt+n")
        self.assertEqual(read(t), original)
        p.key("Return")
        p.answer("おおっと", "alt+y")  # Yes converts, keeping the long title in the RIFF chunk
        p.answer("リロードします！！", "Return")
        self.assertEqual(read(t)[:4], b"RIFF")

    def test_read_only_question(self):
        t = self.tracks(1)[0]
        original = read(t)
        os.chmod(t, 0o444)
        p = self.program(t)
        p.focus("Text2")
        p.key("ctrl+a")
        p.type("書ける")
        p.key("Return")
        p.answer("Read Only!!", "alt+n")
        self.assertEqual((read(t), stat.S_IMODE(os.stat(t).st_mode)), (original, 0o444))
        change = Changes(t)
        p.key("Return")
        p.answer("Read Only!!", "alt+y")
        self.assertEqual(tag_of(p.wait_written(change))["title"], padded("書ける"))

    def test_ok_boxes_forbidden_character_and_taken_name(self):
        t = self.tracks(2)
        originals = [read(x) for x in t]
        p = self.program(*t)
        p.focus("Text2")
        p.key("ctrl+1")
        p.key("ctrl+a")
        p.type("a?b")
        p.key("Return")
        p.answer("えらー", "space")
        self.assertEqual(read(t[0]), originals[0])
        p.key("ctrl+a")
        p.type("1")  # 1.mp3 is taken
        p.key("Return")
        p.answer("そのファイルはもう存在してるよ。", "Return")
        self.assertEqual(sorted(os.listdir(self.work)), ["0.mp3", "1.mp3"])
        self.assertEqual(tag_of(t[0])["title"], padded("1"))  # written, not renamed

    def test_move_creates_the_destination_folder_on_request(self):
        t = self.tracks(2)
        dest = os.path.join(self.work, "new")  # one level is made
        p = self.program(*t, move2=[dest])
        p.focus("Text2")
        p.key("ctrl+m")
        p.key("Return")
        p.answer("おおっと！", "Escape")  # Cancel: nothing moved, no folder made
        p.answer("Quillmar", "Return")
        self.assertFalse(os.path.exists(os.path.join(self.work, "new")))
        self.assertTrue(os.path.exists(t[0]))
        p.key("Return")
        p.answer("おおっと！", "Return")  # OK
        p.wait_for_file(os.path.join(dest, "0.mp3"), gone=t[0])

    def test_destination_box_keeps_the_case_typed(self):
        t = self.tracks(1)[0]
        listed = os.path.join(self.work, "Dest")
        os.makedirs(listed)
        typed = os.path.join(self.work, "dest")
        p = self.program(t, move2=[listed])
        p.click("Combo2", dx=20)
        p.key("ctrl+a")
        p.type(typed)
        p.focus("Text2")
        p.key("ctrl+m")
        p.key("Return")
        p.answer("おおっと！", "Return")  # a folder of its own, made on request
        p.wait_for_file(os.path.join(typed, "0.mp3"), gone=t)
        self.assertEqual(os.listdir(listed), [])

    def test_genre_box_keeps_the_case_typed(self):
        a = self.mp3("a.mp3", title="a", genre=12)
        b = self.mp3("b.mp3", title="b", genre=5)
        p = self.program(a, b)
        p.click("Combo1", dx=20)
        p.key("ctrl+h")  # held: the next track shows it too
        p.key("ctrl+a")
        p.type("rock")  # no genre of that name: the file's byte stays
        p.focus("Text2")
        self.assertEqual(self.enter(p, a)["genre"], 12)
        self.assertEqual(self.enter(p, b)["genre"], 5)
        p.click("Combo1", dx=20)
        p.key("ctrl+a")
        p.type("Roc")  # and no completion puts "Rock" in
        self.assertEqual(self.enter(p, a)["genre"], 12)

    def test_enter_selects_the_next_tracks_field_so_that_typing_replaces_it(self):
        fields = {"Text2": ("title", "題"), "Text3": ("artist", "人"), "Text4": ("album", "盤"),
                  "Text5": ("year", "2001"), "Text6": ("comment", "ｺﾒ"), "Combo1": ("genre", "Jazz")}
        t = self.tracks(2 * len(fields))
        p = self.program(*t)
        p.click("List1", dx=30, dy=6)
        for i, (control, (field, value)) in enumerate(fields.items()):
            with self.subTest(control=control):
                p.focus(control)
                p.key("ctrl+a")
                p.type(value)
                self.enter(p, t[2 * i])
                p.type(value)  # on the next track, typed over its own text
                written = self.enter(p, t[2 * i + 1])
                want = 8 if control == "Combo1" else padded(value, 4 if field == "year" else 30)
                self.assertEqual(written[field], want)


if __name__ == "__main__":
    unittest.main()
