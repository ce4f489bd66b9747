"""The window's Move after "Replace it?" → Yes, raced by a quillmar-cli move
of the same track onto another file system: the track is never lost."""
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import BIN, BODY, FORM1, ProgramTest, px, read, wait_for, write_mp3

FOLDER_DIALOG = "フォルダを選択してください"
ROUNDS = int(os.environ.get("QUILLMAR_RACE_ROUNDS", "5"))


class WindowAndCommandLine(ProgramTest):
    def after_the_move(self, p):
        """A click on "to" waits behind the Enter: the folder dialog comes up
        once the move is over, or a box that says it could not move. A click
        lost while the question was closing is given again."""
        left, top, width, height = (px(v) for v in FORM1["Command2"])
        for attempt in range(5):
            # Not p.click: that waits for the main window to be active, which a
            # busy window or a box in front of it is not.
            p.display.xdotool("mousemove", "--window", p.window, str(left + width // 2),
                              str(top + height // 2 + p.menu_height()), "click", "1")
            try:
                return wait_for("the folder dialog or a box",
                                lambda: (FOLDER_DIALOG if p.windows(FOLDER_DIALOG) else None)
                                or ("Quillmar" if p.windows("Quillmar") else None), timeout=5)
            except AssertionError:
                continue
        raise AssertionError("neither the folder dialog nor a box came up")

    def test_window_move_raced_by_a_command_line_move_never_loses_the_track(self):
        cli = os.path.join(os.path.dirname(BIN), "quillmar-cli")
        if not os.path.isdir("/dev/shm") or os.stat("/dev/shm").st_dev == os.stat(self.work).st_dev:
            raise unittest.SkipTest("no second file system")
        body = BODY * (48 * 1024 * 1024 // len(BODY))  # long enough for the copies to overlap
        for round in range(ROUNDS):
            with self.subTest(round=round):
                dest = tempfile.mkdtemp(dir="/dev/shm", prefix="quillmar-ui-")
                try:
                    a = write_mp3(os.path.join(self.work, "a.mp3"), body=body, title=b"old")
                    with open(os.path.join(dest, "a.mp3"), "wb") as f:
                        f.write(b"older")
                    p = self.program(a, move2=[dest])
                    p.focus("Text2")
                    p.key("ctrl+m")  # Move
                    p.key("Return")
                    box = p.wait_window("Quillmar")  # a file of that name is there: replace it?
                    p.wait_active("Quillmar")
                    start = lambda: subprocess.Popen([cli, "move", "--replace", "--to", dest, "--", a],
                                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                    # Every other round the command line starts once the window is moving.
                    mover = start() if round % 2 == 0 else None
                    p.key("alt+y")
                    wait_for("the question to close", lambda: box not in p.windows("Quillmar"))
                    mover = mover or start()
                    ended = self.after_the_move(p)
                    p.key("Escape" if ended == FOLDER_DIALOG else "Return")
                    err = mover.communicate(timeout=60)[1].decode()
                    self.assertIn(mover.returncode, (0, 1), err)
                    moved = read(os.path.join(dest, "a.mp3"))
                    self.assertEqual(len(moved), len(body) + 128)
                    self.assertTrue(moved[:len(body)] == body, "the destination is not the track")
                    self.assertFalse(os.path.exists(a))
                    self.assertEqual(os.listdir(dest), ["a.mp3"])
                    self.assertEqual(os.listdir(self.work), [])
                finally:
                    for q in self.programs:
                        q.stop()
                    shutil.rmtree(dest, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
