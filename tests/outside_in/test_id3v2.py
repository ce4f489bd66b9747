"""The ID3v2 tag through the real window: "Also write ID3v2" ticked from the
menu, Enter keeps the tag at the front in step, and every other byte stays."""

import unittest

from harness import Changes, ProgramTest, padded, read, tag_of


def frame(frame_id, body):
    return frame_id.encode("ascii") + len(body).to_bytes(4, "big") + b"\0\0" + body


def text(value):
    return b"\x01\xff\xfe" + value.encode("utf-16-le")


def id3v2(frames, padding=512):
    data = b"".join(frames) + b"\0" * padding
    size = len(data)
    return b"ID3\x03\x00\x00" + bytes((size >> s) & 0x7F for s in (21, 14, 7, 0)) + data


def frames_of(data):
    """(id, bytes) of each frame of the ID3v2.3 tag `data` begins with, and the tag's length."""
    size = 10 + sum(b << (21 - 7 * i) for i, b in enumerate(data[6:10]))
    out, p = [], 10
    while p + 10 <= size and data[p] != 0:
        n = int.from_bytes(data[p + 4:p + 8], "big")
        out.append((data[p:p + 4].decode("ascii"), data[p:p + 10 + n]))
        p += 10 + n
    return out, size


PICTURE = frame("APIC", b"\x00image/png\x00\x03\x00" + bytes(range(256)) * 4)
TRACK = frame("TRCK", b"\x003/12")


class Id3v2(ProgramTest):

    def track(self, album):
        path = self.mp3("a.mp3", title="夜明け", artist="由紀さおり", album="新盤", year="1969", genre=13)
        front = id3v2([frame("TIT2", text("夜明け")), frame("TPE1", text("由紀さおり")), frame("TALB", text(album)),
                       frame("TYER", b"\x001969"), TRACK, PICTURE, frame("TCON", b"\x00Pop")])
        with open(path, "r+b") as f:
            rest = f.read()
            f.seek(0)
            f.write(front + rest)
        return path, front, rest

    def test_enter_with_the_option_ticked_from_the_menu_writes_the_tag_in_front(self):
        path, front, rest = self.track("旧盤")
        p = self.program(path)
        p.menu("Right", "Up", "Return")  # Edit → Also write ID3v2, its last item
        p.focus("Text4")
        p.key("End")
        p.type("盤")
        change = Changes(path)
        p.key("Return")
        data = p.wait_written(change)
        frames, size = frames_of(data)
        before, _ = frames_of(front)
        self.assertEqual(data[3], 3)  # still ID3v2.3
        self.assertEqual(dict(frames)["TALB"], frame("TALB", text("新盤盤")))
        self.assertEqual([f for f in frames if f[0] != "TALB"], [f for f in before if f[0] != "TALB"])
        self.assertEqual(data[size:-128], rest[:-128])
        self.assertEqual(tag_of(data)["album"], padded("新盤盤"))
        # Undo Enter (Ctrl+Alt+Z) puts the whole file back.
        change = Changes(path)
        p.key("ctrl+alt+z")
        self.assertEqual(p.wait_written(change), front + rest)

    def test_without_the_option_only_the_id3v1_block_changes(self):
        path, front, rest = self.track("旧盤")
        p = self.program(path)
        p.focus("Text4")
        p.key("End")
        p.type("盤")
        change = Changes(path)
        p.key("Return")
        data = p.wait_written(change)
        self.assertEqual(data[:-128], front + rest[:-128])
        self.assertEqual(tag_of(data)["album"], padded("新盤盤"))

    def test_config_position_15_ticks_the_option(self):
        path, front, rest = self.track("旧盤")
        p = self.program(path, config="000000000000001")
        p.focus("Text4")
        p.key("End")
        p.type("盤")
        change = Changes(path)
        p.key("Return")
        data = p.wait_written(change)
        frames, size = frames_of(data)
        self.assertEqual(dict(frames)["TALB"], frame("TALB", text("新盤盤")))
        self.assertEqual(data[size:-128], rest[:-128])

    def test_enter_without_an_edit_keeps_longer_texts_and_a_genre_nobody_chose(self):
        # The ID3v1 copies are the tag's texts cut to 30 bytes; genre byte 255 ("none").
        title = "きみと歩いた道、もう一度だけ振り返る"
        comment = "リマスター盤のためのとても長いコメントです"
        path = self.mp3("a.mp3", title=title[:15], artist="由紀さおり", comment=comment[:15], genre=255)
        front = id3v2([frame("TIT2", text(title)), frame("TPE1", text("由紀さおり")),
                       frame("COMM", b"\x01jpn\xff\xfe\0\0" + comment.encode("utf-16-le")),
                       frame("TCON", b"\x00J-Pop"), PICTURE])
        with open(path, "r+b") as f:
            rest = f.read()
            f.seek(0)
            f.write(front + rest)
        p = self.program(path, config="000000000000001")
        p.focus("Text2")
        change = Changes(path)
        p.key("Return")
        data = p.wait_written(change)
        self.assertEqual(data, front + rest)
        # An album typed now goes into TALB; the rest still keeps its bytes.
        p.focus("Text4")
        p.type("新盤")
        change = Changes(path)
        p.key("Return")
        data = p.wait_written(change)
        frames, size = frames_of(data)
        before, _ = frames_of(front)
        self.assertEqual([f for f in frames if f[0] != "TALB"], before)
        self.assertEqual(dict(frames)["TALB"], frame("TALB", text("新盤")))
        self.assertEqual(tag_of(data)["title"], padded(title[:15]))
        self.assertEqual(tag_of(data)["genre"], 255)

    def test_a_file_without_a_tag_gets_one_that_undo_takes_away(self):
        path = self.mp3("a.mp3", title="夜明け", artist="Saori Yuki", year="1969", genre=255)
        original = read(path)
        p = self.program(path, config="000000000000001")
        p.focus("Text4")
        p.type("新盤")
        change = Changes(path)
        p.key("Return")
        data = p.wait_written(change)
        frames, size = frames_of(data)
        self.assertEqual(data[:6], b"ID3\x03\x00\x00")
        # Non-empty fields only: ASCII as Latin-1, Japanese as UTF-16 with its byte order mark.
        self.assertEqual(frames, [("TIT2", frame("TIT2", text("夜明け"))),
                                  ("TPE1", frame("TPE1", b"\x00Saori Yuki")),
                                  ("TALB", frame("TALB", text("新盤"))),
                                  ("TYER", frame("TYER", b"\x001969"))])
        self.assertEqual(data[size:], original[:-128] + data[-128:])
        self.assertEqual(tag_of(data)["album"], padded("新盤"))
        change = Changes(path)
        p.key("ctrl+alt+z")
        self.assertEqual(p.wait_written(change), original)

    def test_enter_repairs_shift_jis_in_latin1_frames(self):
        # What old Windows rippers wrote: code page 932 bytes in Latin-1 frames.
        path = self.mp3("a.mp3", title="夜明けのスキャット", artist="由紀さおり", genre=255)
        front = id3v2([frame("TIT2", b"\x00" + "夜明けのスキャット".encode("cp932")),
                       frame("TPE1", b"\x00" + "由紀さおり".encode("cp932")), TRACK, PICTURE])
        with open(path, "r+b") as f:
            rest = f.read()
            f.seek(0)
            f.write(front + rest)
        p = self.program(path, config="000000000000001")
        p.focus("Text2")
        change = Changes(path)
        p.key("Return")
        data = p.wait_written(change)
        frames, size = frames_of(data)
        self.assertEqual(frames, [("TIT2", frame("TIT2", text("夜明けのスキャット"))),
                                  ("TPE1", frame("TPE1", text("由紀さおり"))), ("TRCK", TRACK), ("APIC", PICTURE)])
        self.assertEqual(data[size:], rest)


if __name__ == "__main__":
    unittest.main()
