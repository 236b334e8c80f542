"""The example one-liner door end to end, as built against the installed framework: remote ANSI
callers on socket pairs with the sysop's console on a pty. The board's last one-liners shown,
a hostile one (codes, an escape sequence) shown as characters; yes or no answered by Y, n and
Enter; a caller's own one-liner added and shown literally; two callers on two nodes adding a
line at the same moment, both kept; the time limit ending the door at its question; the
door's own name in --version and on the status line."""
import os
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from door_session import DoorSession  # noqa: E402
from fixture_bbs import FixtureBbs, pcboard14, pcboard14_written_back, text_file  # noqa: E402

ONELINERS = sys.argv.pop(1)

YELLOW, BRIGHT_WHITE = 14, 15
TITLE = "One-liners on Test BBS"
ADD = "Add a one-liner of your own (y/N)?"
YOURS = "Your one-liner:"
BACK = "Back to Test BBS..."
MINUTES_LEFT = 109  # PCBoard 14: int16
WALL = "Doors/OneLiner/OneLiner.Dat"  # as a sysop's editor names it
WALL_MADE = "Doors/OneLiner/ONELINER.DAT"  # as DOS makes it


def config(node):
    return text_file([rf"C:\PCB\NODE{node}\PCBOARD.SYS", "Test BBS", "Sam", "Sysop",
                      r"C:\DOORS\ONELINER\ONELINER.DAT", "3"])


def remote_caller(minutes=45):
    return pcboard14({11: b"Y", 13: b"38400", 18: b"38400", 125: b"1",
                      MINUTES_LEFT: struct.pack("<h", minutes)})


class OneLinerDoor(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        for node in (1, 2):
            self.bbs.write(f"Doors/OneLiner/Node{node}.Cfg", config(node))
            self.bbs.write(f"Pcb/Node{node}/PCBoard.Sys", remote_caller())

    def start(self, node=1, extra=()):
        session = DoorSession(ONELINERS, self.bbs.root, [rf"C:\DOORS\ONELINER\NODE{node}.CFG"],
                              extra=extra)
        self.addCleanup(session.close)
        return session

    def pump_for(self, session, text, count=1):
        session.pump(lambda: session.caller.view.text().count(text) >= count
                     and session.console.text().count(text) >= count, what=repr(text))

    def wall(self):
        return self.bbs.read(WALL_MADE).decode("cp437").splitlines()

    def test_the_last_ones_shown_and_a_hostile_one_never_obeyed(self):
        self.bbs.write(WALL, b"ADA\tthe oldest, not shown\r\nBOB\tsecond\r\nCAROL\tthird\r\n"
                             b"MALLORY\t@CLS@\x1b[2J@X4Fred\x07 bell\r\n")
        session = self.start()
        self.pump_for(session, ADD)
        for view in (session.caller.view, session.console):
            text = view.text()
            self.assertIn(TITLE, text, "the title is not wiped by the hostile line")
            self.assertNotIn("the oldest", text, "line 6 says three are shown")
            self.assertIn("MALLORY: @CLS@[2J@X4Fred bell", text)
            row = next(r for r in range(1, 24) if view.row(r).startswith("BOB: "))
            self.assertEqual(view.colour(row, 1), YELLOW)
            self.assertEqual(view.colour(row, 6), BRIGHT_WHITE)
        self.assertNotIn(b"\x07", session.caller.received)
        session.caller_types(b"\r")
        self.pump_for(session, BACK)
        self.assertEqual(session.finish(), 0, session.console.text())

    def test_yes_or_no(self):
        for key, adds in ((b"Y", True), (b"n", False), (b"\r", False)):
            with self.subTest(key=key):
                session = self.start()
                self.pump_for(session, ADD)
                session.caller_types(key)
                if adds:
                    self.pump_for(session, YOURS)
                    session.caller_types(b"\r")
                    self.pump_for(session, "Nothing added.")
                self.pump_for(session, BACK)
                if not adds:
                    self.assertNotIn(YOURS, session.caller.view.text())
                self.assertEqual(session.finish(), 0, session.console.text())
                self.assertEqual(self.bbs.read("Pcb/Node1/PCBoard.Sys"),
                                 pcboard14_written_back(remote_caller()))
        self.assertEqual(sorted(os.listdir(self.bbs.host("Doors/OneLiner"))),
                         ["Node1.Cfg", "Node2.Cfg"], "nothing was added")

    def test_a_callers_line_is_kept_as_typed_and_shown_literally(self):
        session = self.start()
        self.pump_for(session, ADD)
        session.caller_types(b"y")
        self.pump_for(session, YOURS)
        session.caller_types(b"Hi @CLS@ @USER@ all\r")
        self.pump_for(session, "JANE DOE: Hi @CLS@ @USER@ all")
        self.assertIn(TITLE, session.caller.view.text())
        self.assertEqual(session.finish(), 0, session.console.text())
        self.assertEqual(self.wall(), ["JANE DOE\tHi @CLS@ @USER@ all"])

    def test_two_nodes_adding_at_the_same_moment_both_keep_theirs(self):
        sessions = [self.start(node) for node in (1, 2)]
        for session in sessions:
            self.pump_for(session, ADD)
            session.caller_types(b"Y")
            self.pump_for(session, YOURS)
        for node, session in enumerate(sessions, 1):
            session.caller_types(f"from node {node}\r".encode())
        for session in sessions:
            self.assertEqual(session.finish(), 0, session.console.text())
        self.assertEqual(sorted(self.wall()), ["JANE DOE\tfrom node 1", "JANE DOE\tfrom node 2"])

    def test_the_time_limit_ends_the_door_at_its_question(self):
        self.bbs.write("Pcb/Node1/PCBoard.Sys", remote_caller(minutes=2))
        session = self.start(extra=("--clock-rate", "60"))
        self.pump_for(session, ADD)
        self.pump_for(session, "You have 1 minute remaining.")
        self.assertEqual(session.finish(), 0, session.console.text())
        self.assertNotIn(BACK, session.caller.view.text())

    def test_its_name_and_version(self):
        shown = subprocess.run([ONELINERS, "--version"], capture_output=True, text=True,
                               timeout=30, stdin=subprocess.DEVNULL)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertRegex(shown.stdout, r"^Quillon One-liners 1\.0 \(quillon \d+\.\d+\.\d+\)\n$")
        session = self.start()
        self.pump_for(session, ADD)
        self.assertRegex(session.console.row(25), "Quillon One-liners 1.0")
        session.caller_types(b"n")
        self.assertEqual(session.finish(), 0, session.console.text())


if __name__ == "__main__":
    unittest.main()
