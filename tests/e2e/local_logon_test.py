"""The local logon through the sysop's console: the two questions answered at the keyboard,
the caller on node 1 with 500 minutes, and nothing written back."""
import copy
import os
import re
import select
import subprocess
import sys
import time
import unittest

import pyte

from door_run import COLUMNS, ROWS, RUN_LIMIT, Console, PcScreen, console_pty
from fixture_bbs import FixtureBbs, node_record, pcboard14

QUILLON = sys.argv.pop(1)

NAME_QUESTION = "Please enter your full complete name? "
GRAPHICS_QUESTION = "Do you want ANSI graphics (Y/N)? "
YELLOW, LIGHT_GREEN = 14, 10


def run_answering(drive, tail, answers):
    """Runs the door on a console pty and types each answer once its question shows, a key at
    a time as a person types: each key once the cursor has moved for the one before. Returns
    the exit code, the console at the end, and the console as each answer began."""
    master, slave, env = console_pty()
    process = subprocess.Popen(
        [QUILLON, "--drive", "C:" + drive, "--console", os.ttyname(slave), "--", *tail],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
        start_new_session=True)
    screen = PcScreen(COLUMNS, ROWS)
    stream = pyte.ByteStream(screen)
    pending = list(answers)
    keys = b""
    cursor = None  # where the cursor stood when the last key was typed
    seen = []
    deadline = time.monotonic() + RUN_LIMIT
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.05)
            if ready:
                try:
                    stream.feed(os.read(master, 65536))
                except OSError:
                    break
            elif process.poll() is not None:
                break
            if not keys and pending and pending[0][0] in "\n".join(screen.display):
                seen.append(Console(copy.deepcopy(screen)))
                keys = pending.pop(0)[1]
            if keys and (cursor is None or cursor != (screen.cursor.x, screen.cursor.y)):
                cursor = (screen.cursor.x, screen.cursor.y)
                os.write(master, keys[:1])
                keys = keys[1:]
        else:
            raise AssertionError("the door did not end in time:\n" + "\n".join(screen.display))
        process.wait(timeout=RUN_LIMIT)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        os.close(slave)
        os.close(master)
    return process.returncode, Console(screen), seen


class LocalLogon(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write_config(node_count="2")
        self.bbs.write_nodes([node_record("D", " 1", "JANE DOE", ""),
                              node_record("R", " 2", "BOB", "")])
        self.drop_file = pcboard14({111: bytes([2])})  # a BBS's file for node 2: not read
        self.bbs.write("Pcb/PCBoard.Sys", self.drop_file)

    def logon(self, name, graphics):
        code, console, seen = run_answering(
            self.bbs.root, [r"C:\DOOR.CFG", "LOCAL"],
            [(NAME_QUESTION, name), (GRAPHICS_QUESTION, graphics)])
        self.assertEqual(code, 0, console.text())
        self.assertEqual(len(seen), 2, "both questions were asked")
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), self.drop_file, "nothing written back")
        return console, seen

    def test_name_and_ansi(self):
        console, seen = self.logon(b"jane doe\r", b"yes\r")
        asked = seen[0]
        self.assertEqual(asked.row(1), NAME_QUESTION.rstrip())
        self.assertEqual(asked.colour(1, 1), YELLOW)
        self.assertEqual(seen[1].row(2), GRAPHICS_QUESTION.rstrip())
        self.assertEqual(seen[1].colour(2, 1), LIGHT_GREEN)
        self.assertIn("Checking whose online", console.row(3), console.text())
        self.assertNotIn("Checking whose online", console.row(4))
        status = console.row(24)
        self.assertRegex(status, r"^1 +\(Local\) JANE DOE ")
        self.assertIn("(GR)", status)
        self.assertRegex(status, r"Timeleft : +(500|499)$")

    def test_enter_alone_gives_no_graphics_and_keys_edit_the_name(self):
        console, _ = self.logon(b"  bob\x7f\x7fill smith \r", b"\r")
        status = console.row(24)
        self.assertRegex(status, r"\(Local\) BILL SMITH ")
        self.assertIn("(NGR)", status)


if __name__ == "__main__":
    unittest.main()
