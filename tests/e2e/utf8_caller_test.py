"""A caller on a UTF-8 terminal (--utf8): what the door sends decodes as UTF-8 and draws the
same screen as the plain stream drawn as code page 437, and what the caller types in UTF-8
reaches the door as code page 437 (seen here in a sysop chat, which shows the caller's keys)."""
import re
import sys
import unittest

import pyte

from door_run import COLUMNS
from door_session import DoorSession
from fixture_bbs import FixtureBbs, node_record, pcboard14
from remote_run import CALLER_ROWS

QUILLON = sys.argv.pop(1)

PROMPT_ROW = 4  # node 2's status text is the prompt
F10 = b"\x1b[21~"


class Utf8Caller(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write("Pcb/PCBoard.Sys", pcboard14({11: b"Y", 13: b"38400", 18: b"38400",
                                                     125: b"1"}))
        self.bbs.write_config(board="Ma\u00f1ana \u2592\u2593 BBS", node_count="3",
                              texts={"R": "Reading \u00bbmail\u00ab", "X": "@WAIT@"})
        self.bbs.write_nodes([node_record("R", " 1", "J\u00dcRGEN", "\u00c5re"),
                              node_record("X", " 2"), node_record("R", " 3", "BOB", "")])

    def at_prompt(self, extra):
        session = DoorSession(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"], extra=extra)
        self.addCleanup(session.close)
        # The whole prompt and the answer's colour after it: all the door sends before a key.
        session.pump(lambda: "ANY KEY" in session.console.row(PROMPT_ROW) and
                     re.search(rb"to continue:\x1b\[[0-9;]*m$", session.caller.received),
                     what="the prompt")
        return session

    def test_same_screen_as_code_page_437(self):
        plain = self.at_prompt([])
        cp437 = pyte.Screen(COLUMNS, CALLER_ROWS)
        pyte.Stream(cp437).feed(bytes(plain.caller.received).decode("cp437"))
        utf8 = self.at_prompt(["--utf8"])
        bytes(utf8.caller.received).decode("utf-8")  # strictly: every byte belongs
        self.assertGreater(len(utf8.caller.received), len(plain.caller.received))
        self.assertIn("Ma\u00f1ana \u2592\u2593 BBS", utf8.caller.view.row(1))
        for row in range(1, CALLER_ROWS + 1):
            self.assertEqual(utf8.caller.view.row(row), cp437.display[row - 1].rstrip(),
                             f"row {row}")

    def test_typed_utf8_arrives_as_code_page_437(self):
        session = self.at_prompt(["--utf8"])
        session.sysop_types(F10)
        session.pump(lambda: b"This is Sam Sysop" in session.caller.received, what="the chat")
        sent = len(session.caller.received)
        session.caller_types("\u00e9".encode())
        session.pump(lambda: "\u00e9" in session.console.text(), what="the key on the console")
        session.pump(lambda: "\u00e9".encode() in session.caller.received[sent:],
                     what="the key echoed to the caller")
        session.sysop_types(b"\x1b")  # the chat ends; the wait goes on
        session.pump(lambda: b"Sysop ended chat" in session.caller.received,
                     what="the chat's end")
        session.caller_types(b"k")
        self.assertEqual(session.finish(), 0)


if __name__ == "__main__":
    unittest.main()
