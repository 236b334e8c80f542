"""The example bulletin door end to end, as built against the installed framework: a remote
ANSI caller on a socket pair with the sysop's console on a pty, then a local caller at the
console. The menu with its codes and macros, a number out of range, a 60-line bulletin
through two More prompts ("Y", then "N"), its graphics variant for the ANSI caller and its
plain form for the other, back to the menu, Q; the drop file written back. The sysop's keys
at the door's question: a chat, then F8, told in the run log."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from door_session import DoorSession  # noqa: E402
from fixture_bbs import FixtureBbs, pcboard14, pcboard14_written_back, text_file  # noqa: E402

BULLETINS = sys.argv.pop(1)

LIGHT_RED, LIGHT_CYAN, YELLOW = 12, 11, 14
F8, F10, ESC = b"\x1b[19~", b"\x1b[21~", b"\x1b"
MORE = "More [Y]es, [N]o, [C]ontinous?"
PRESS_ANY_KEY = "Press [ANY KEY] to continue:"
QUESTION = "Bulletin to read (1-2), or Q to quit?"
NO_SUCH = "There is no such bulletin: choose a number from 1 to 2."
CONFIG = [r"C:\PCB\PCBOARD.SYS", "Test BBS", "Sam", "Sysop", r"C:\BULL\MENU",
          r"C:\BULL\BULLET1", "", r"C:\BULL\BULLET2"]
MENU = ["@CLS@@X0BBulletins on @BOARDNAME@ for @USER@", "@X0E 1  @X0FThe long one",
        "@X0E 2  @X0FA short one"]
TITLE = "Bulletins on Test BBS for JANE DOE"


def long_bulletin(kind):
    return [f"{kind} line {k:02} of the long one" for k in range(1, 61)]


def line(kind, k):
    return f"{kind} line {k:02} of the long one"


class BulletinDoor(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write("BULLETIN.CFG", text_file(CONFIG))
        self.bbs.write("Bull/Menu", text_file(MENU))
        self.bbs.write("Bull/Bullet1", text_file(long_bulletin("Plain")))
        self.bbs.write("Bull/Bullet1G", text_file(long_bulletin("Graphics")))
        self.bbs.write("Bull/Bullet2", text_file(["Short and sweet."]))

    def start(self, *words, remote=True, extra=()):
        session = DoorSession(BULLETINS, self.bbs.root, [r"C:\BULLETIN.CFG", *words],
                              remote=remote, extra=extra)
        self.addCleanup(session.close)
        return session

    def views(self, session):
        return [session.console] + ([session.caller.view] if session.caller_socket else [])

    def row_of(self, view, text):
        rows = [r for r in range(1, 24) if view.row(r) == text]
        self.assertTrue(rows, f"{text!r} on a row of its own\n{view.text()}")
        return rows[0]

    def pump_for(self, session, text, what):
        session.pump(lambda: all(text in view.text() for view in self.views(session)), what=what)

    def read_the_long_bulletin(self, session, kind, press):
        press(b"1\r")
        self.pump_for(session, MORE, "the first More prompt")
        for view in self.views(session):
            self.assertIn(line(kind, 24), view.text())
            self.assertNotIn(line(kind, 25), view.text())
        press(b"Y")
        self.pump_for(session, line(kind, 48), "the second page")
        self.pump_for(session, MORE, "the second More prompt")
        for view in self.views(session):
            self.assertNotIn(line(kind, 49), view.text())
        press(b"n")
        self.pump_for(session, PRESS_ANY_KEY, "the Press-any-key prompt after N")
        for view in self.views(session):
            self.assertNotIn(line(kind, 49), view.text(), "N stops the bulletin")
            self.assertNotIn(MORE, view.text(), "the More prompt is wiped")
        press(b"x")
        self.pump_for(session, QUESTION, "the menu again")
        self.assertTrue(all(TITLE in view.text() for view in self.views(session)))

    def test_a_remote_ansi_caller(self):
        drop_file = pcboard14({11: b"Y", 13: b"38400", 18: b"38400", 125: b"1"})
        self.bbs.write("Pcb/PCBoard.Sys", drop_file)
        session = self.start()
        self.pump_for(session, QUESTION, "the menu and its question")
        for view in self.views(session):
            # @CLS@ sends a form feed, which pyte takes as a line feed.
            title = self.row_of(view, TITLE)
            self.assertEqual(view.colour(title, 1), LIGHT_CYAN)
            self.assertEqual(view.colour(title + 1, 2), YELLOW)
            self.assertNotIn("@", view.text(), "the codes are carried out")
        self.assertRegex(session.console.row(25), "Quillon Bulletins 1.0")

        session.caller_types(b"7\r")
        session.pump(lambda: all(view.text().count(QUESTION) == 2 for view in self.views(session)),
                     what="the question again after a number out of range")
        for view in self.views(session):
            self.assertEqual(view.colour(self.row_of(view, NO_SUCH), 1), LIGHT_RED)
        for view in self.views(session):
            said = self.row_of(view, NO_SUCH)
            self.assertEqual(view.row(said + 2), QUESTION, "asked again below the menu")
            self.assertEqual(view.row(said - 3), " 2  A short one")

        self.read_the_long_bulletin(session, "Graphics", session.caller_types)
        self.assertNotIn(b"Plain line", session.caller.received, "ANSI callers get BULLET1G.")
        session.caller_types(b"q\r")
        self.assertEqual(session.finish(), 0, session.console.text())
        self.assertIn(b"Back to Test BBS...", session.caller.received)
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), pcboard14_written_back(drop_file))

    def test_the_sysop_chats_then_sends_the_caller_back(self):
        drop_file = pcboard14({11: b"Y", 13: b"38400", 18: b"38400", 125: b"1"})
        self.bbs.write("Pcb/PCBoard.Sys", drop_file)
        log = self.bbs.host("run.log")
        session = self.start(extra=("--log", log))
        self.pump_for(session, QUESTION, "the menu and its question")
        session.sysop_types(F10)
        self.pump_for(session, "Hello, JANE DOE. This is Sam Sysop.", "the chat")
        session.sysop_types(ESC)
        self.pump_for(session, "Sysop ended chat", "the end of the chat")
        session.sysop_types(F8)
        self.assertEqual(session.finish(), 0, session.console.text())
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), pcboard14_written_back(drop_file))
        with open(log) as events:
            self.assertIn("end: sysop's return", events.read())

    def test_a_local_caller_without_graphics(self):
        drop_file = pcboard14()
        self.bbs.write("Pcb/PCBoard.Sys", drop_file)
        session = self.start("LOCAL", remote=False)
        session.pump(lambda: "full complete name?" in session.console.text(), what="the name")
        session.sysop_types(b"jane doe\r")
        session.pump(lambda: "ANSI graphics" in session.console.text(), what="the question")
        session.sysop_types(b"n\r")
        self.pump_for(session, QUESTION, "the menu")
        self.assertRegex(session.console.row(24), r"\(Local\) JANE DOE .*\(NGR\)")
        self.read_the_long_bulletin(session, "Plain", session.sysop_types)
        self.assertNotIn("Graphics line", session.console.text())
        session.sysop_types(b"\r")
        self.assertEqual(session.finish(), 0, session.console.text())
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), drop_file, "nothing written back")


class TheDoorsOwnName(unittest.TestCase):
    """The machine's texts name the door a BBS runs, not the framework's own program; its
    --version gives the door's own title and version."""

    def run_door(self, *args):
        return subprocess.run([BULLETINS, *args], capture_output=True, text=True, timeout=30,
                              stdin=subprocess.DEVNULL)

    def test_help_version_and_messages(self):
        shown = self.run_door("--help")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertTrue(shown.stdout.startswith("usage: bulletins [HOST OPTIONS] [--] CONFIG"),
                        shown.stdout)
        shown = self.run_door("--version")
        self.assertRegex(shown.stdout, r"^Quillon Bulletins 1\.0 \(quillon \d+\.\d+\.\d+\)\n$")
        shown = self.run_door("--bogus")
        self.assertEqual(shown.returncode, 2)
        self.assertEqual(shown.stderr, "bulletins: unknown option '--bogus'\n"
                                       "Try 'bulletins --help' for more information.\n")
        shown = self.run_door("--console", "none", "--drive", "C:/nonexistent-quillon-drive")
        self.assertTrue(shown.stderr.startswith("bulletins: --drive"), shown.stderr)
        bbs = FixtureBbs()
        self.addCleanup(bbs.cleanup)
        shown = self.run_door("--console", "none", "--drive", "C:" + bbs.root, "C:\\NONE.CFG")
        self.assertEqual(shown.returncode, 1)
        self.assertIn("bulletins: Configuration file ( C:\\NONE.CFG ) not found!\n", shown.stderr)
        self.assertNotIn("quillon:", shown.stderr)
        shown = self.run_door("--console", "none")
        self.assertIn("bulletins: see bulletins --help\n", shown.stderr)


if __name__ == "__main__":
    unittest.main()
