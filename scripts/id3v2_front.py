#!/usr/bin/env python3
"""Puts an ID3v2.3 tag of UTF-16 text frames in front of an MP3 file.

    id3v2_front.py FILE ID=TEXT ...   (e.g. TIT2=夜明けのスキャット TALB=旧盤)
"""
import sys


def frame(frame_id, text):
    body = b"\x01" + "\ufeff".encode("utf-16-le") + text.encode("utf-16-le")
    return frame_id.encode("ascii") + len(body).to_bytes(4, "big") + b"\0\0" + body


def main():
    path = sys.argv[1]
    frames = b"".join(frame(*arg.split("=", 1)) for arg in sys.argv[2:])
    frames += b"\0" * 256  # padding
    size = len(frames)
    syncsafe = bytes((size >> shift) & 0x7F for shift in (21, 14, 7, 0))
    with open(path, "rb") as f:
        rest = f.read()
    with open(path, "wb") as f:
        f.write(b"ID3\x03\x00\x00" + syncsafe + frames + rest)


if __name__ == "__main__":
    main()
