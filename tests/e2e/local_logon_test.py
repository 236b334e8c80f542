"""The local logon through the sysop's console: the two questions answered at the keyboard,
the caller on node 1 with 500 minutes, and nothing written back."""
import copy
import sys
import unittest

from door_run import Console, assert_status_line, run_door
from fixture_bbs import FixtureBbs, node_record, pcboard14

QUILLON = sys.argv.pop(1)

NAME_QUESTION = "Please enter your full complete name? "
GRAPHICS_QUESTION = "Do you want ANSI graphics (Y/N)? "
YELLOW, LIGHT_GREEN = 14, 10


class Typist:
    """Types each answer once its question shows, a key at a time as a person types: each key
    once the cursor has moved for the one before; or, with `paste`, each answer in one write
    as a terminal pastes. Keeps the console as each answer began."""

    def __init__(self, answers, paste=False):
        self.paste = paste
        self.pending = list(answers)
        self.keys = b""
        self.cursor = None  # where the cursor stood when the last key was typed
        self.seen = []

    def __call__(self, screen, send):
        if not self.keys and self.pending and self.pending[0][0] in "\n".join(screen.display):
            self.seen.append(Console(copy.deepcopy(screen)))
            self.keys = self.pending.pop(0)[1]
            if self.paste:
                send(self.keys)
                self.keys = b""
        if self.keys and self.cursor != (screen.cursor.x, screen.cursor.y):
            self.cursor = (screen.cursor.x, screen.cursor.y)
            send(self.keys[:1])
            self.keys = self.keys[1:]


class LocalLogon(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write_config(node_count="2")
        self.bbs.write_nodes([node_record("D", " 1", "JANE DOE", ""),
                              node_record("R", " 2", "BOB", "")])
        self.drop_file = pcboard14({111: bytes([2])})  # a BBS's file for node 2: not read
        self.bbs.write("Pcb/PCBoard.Sys", self.drop_file)

    def logon(self, name, graphics, paste=False):
        typist = Typist([(NAME_QUESTION, name), (GRAPHICS_QUESTION, graphics)], paste)
        code, console = run_door(QUILLON, self.bbs.root, [r"C:\DOOR.CFG", "LOCAL"],
                                 keyboard=typist)
        seen = typist.seen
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

    def test_backspace_as_terminals_send_it(self):
        """DEL, as most terminals send Backspace, and Ctrl-H, typed or pasted."""
        for typed, paste, name in ((b"abc\x7fd\r", False, "ABD"),
                                   (b"abc\x7fd\x08e\r", True, "ABE")):
            with self.subTest(paste=paste):
                console, _ = self.logon(typed, b"\r", paste)
                self.assertRegex(console.row(24), rf"\(Local\) {name} ")

    def test_a_pasted_name_arrives_whole_up_to_sixty_characters(self):
        """The terminal's paste comes faster than the door reads it: every key is kept, in
        order, and the answer keeps its first 60; the status line cuts the name to its room."""
        name = "".join(f"{k:02} " for k in range(24))[:70]
        console, seen = self.logon(name.encode() + b"\r", b"y\r", paste=True)
        kept = name[:60].strip().upper()
        shown = "".join(seen[1].screen.display[:2])  # 98 characters: the answer wraps
        self.assertEqual(shown.rstrip(), NAME_QUESTION + name[:60].rstrip())
        assert_status_line(self, console, "Local", kept)


if __name__ == "__main__":
    unittest.main()
