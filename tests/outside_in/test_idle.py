"""The idle program uses no CPU: no layout or timer that never settles."""

import os
import time
import unittest

from harness import FORM2, IMPORT_TITLE, Program, ProgramTest

IDLE_SECONDS = 5
IDLE_LIMIT = 0.05  # CPU seconds in those 5 s


class Idle(ProgramTest):

    def test_idle_program_uses_no_cpu(self):
        track = self.mp3("a.mp3", title="a")
        empty = self.start_program()
        full = self.start_program(*([track] * 10000))
        importing = self.start_program(track, config="00000000000100")  # "Use TXT File" at start
        importing.wait_window(IMPORT_TITLE)
        programs = {"empty list": empty, "10,000 entries": full, "import window shown": importing}
        # Start-up may take its time on a loaded machine; idling is measured
        # once each program has been quiet for a moment.
        end = time.monotonic() + 10
        for p in programs.values():
            while time.monotonic() < end and self.used(p, 0.5) >= 0.01:
                pass
        before = {name: p.cpu_seconds() for name, p in programs.items()}
        time.sleep(IDLE_SECONDS)
        used = {name: round(p.cpu_seconds() - before[name], 3) for name, p in programs.items()}
        print("CPU seconds used in %d s of idling: %r" % (IDLE_SECONDS, used))
        self.assertEqual({name: u for name, u in used.items() if u >= IDLE_LIMIT}, {})

        # And the import window answers: Load opens its dialog, every time.
        for _ in range(2):
            importing.open_dialog("Command1", "Open", form=FORM2, owner=IMPORT_TITLE)
            importing.answer("Open", "Escape")

    def start_program(self, *paths, **settings):
        # Several programs at once: each in a folder of its own.
        root = os.path.join(self.root, "run%d" % len(self.programs))
        os.makedirs(root)
        p = Program(self.display, root, **settings)
        self.programs.append(p)
        return p.start(*paths)

    @staticmethod
    def used(p, seconds):
        start = p.cpu_seconds()
        time.sleep(seconds)
        return p.cpu_seconds() - start


if __name__ == "__main__":
    unittest.main()
