"""The sysop's hot keys at a prompt, through the whole door: the console on a pty and the caller
on a socket pair, both drawn by pyte. F10 chats with the caller, F5 runs a shell on the
sysop's terminal while the caller waits, F8 sends the caller back to the BBS."""
import os
import socket
import struct
import sys
import time
import unittest

from door_session import DoorSession
from fixture_bbs import FixtureBbs, node_record, pcboard14, pcboard14_written_back

QUILLON = sys.argv.pop(1)

# As xterm sends them (TERM=xterm-256color).
F3, F4, F5, F7, F8, F10 = b"\x1bOR", b"\x1bOS", b"\x1b[15~", b"\x1b[18~", b"\x1b[19~", b"\x1b[21~"
ALT_X, ESC = b"\x1bx", b"\x1b"
PROMPT = "Press [ANY KEY] to continue:"
LAST_ROW = "  3   Reading mail            BOB"
LIGHT_GREEN, LIGHT_CYAN = 10, 11
CREDIT_MINUTES = 78  # PCBoard 14: int16


def find_row(view, text):
    """1-based row of the view holding `text`, or None."""
    for number, row in enumerate(view.rows(), start=1):
        if text in row:
            return number
    return None


class SysopKeys(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write_config(node_count="3", texts={"X": "@WAIT@"})
        self.bbs.write_nodes([node_record("R", " 1", "ALICE", "Home"), node_record("X", " 2"),
                              node_record("R", " 3", "BOB", "")])

    def start(self, remote=True, **options):
        self.drop_file = pcboard14({11: b"Y", 13: b"38400", 18: b"38400",
                                    125: b"1" if remote else b"0"})
        self.bbs.write("Pcb/PCBoard.Sys", self.drop_file)
        session = DoorSession(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"], remote=remote,
                              cwd=self.bbs.root, **options)
        self.addCleanup(session.close)
        self.views = [session.console] + ([session.caller.view] if remote else [])
        self.pump_until_all(session, PROMPT)
        return session

    def pump_until_all(self, session, text, count=1):
        session.pump(lambda: all(view.text().count(text) >= count for view in self.views),
                     what=repr(text))

    def assert_no_second_prompt(self, session, message):
        """After the sysop's message the wait went on with an empty prompt: the caller got the
        prompt's text once, and the key that ended the wait let the table finish below the
        message on both screens."""
        self.assertEqual(session.caller.received.count(b"ANY KEY"), 1)
        for view in self.views:
            rows = view.rows()
            below = rows[find_row(view, message):]
            self.assertNotIn(PROMPT, "\n".join(below), view.text())
            self.assertIn(LAST_ROW, below, view.text())

    def test_chat(self):
        session = self.start(extra=("--clock-rate", "30"))
        session.sysop_types(F10)
        started = time.monotonic()
        self.pump_until_all(session, "Hello, JANE DOE. This is Sam Sysop.")
        session.sysop_types(b"hi")
        self.pump_until_all(session, "Sam Sysop. hi")
        session.caller_types(b" there")
        self.pump_until_all(session, "Sam Sysop. hi there")
        words = b" the quick brown fox jumps over the lazy dog"
        session.caller_types(words)
        self.pump_until_all(session, "lazy dog")
        for view in self.views:
            row = find_row(view, "Sam Sysop. hi there")
            line, following = view.row(row), view.row(row + 1)
            self.assertEqual(view.colour(row, 1), LIGHT_GREEN, "the greeting")
            self.assertEqual(view.colour(row, line.index("hi") + 1), LIGHT_GREEN)
            self.assertEqual(view.colour(row, line.index("there") + 1), LIGHT_CYAN)
            # The word that reached column 79 went to the next line whole.
            self.assertLess(len(line), 79)
            self.assertTrue(" ".join((line + " " + following).split()).endswith(
                "hi there" + words.decode()), (line, following))
        # The caller's bytes of F5, F8, F10 and ESC are characters of the chat.
        session.caller_types(F5 + F8 + F10 + ESC)
        # Chat for 61 to 119 DOS seconds: one minute given back.
        session.pump(lambda: time.monotonic() - started > 3.0, limit=10, what="the chat's time")
        self.assertNotIn(b"Sysop ended chat", session.caller.received)
        self.assertNotIn(b"Sysop has exited", session.caller.received)
        session.sysop_types(ESC)
        self.pump_until_all(session, "Sysop ended chat at")
        self.assertNotIn(LAST_ROW, session.console.text(), "the wait goes on")
        session.caller_types(b"k")
        self.assertEqual(session.finish(), 0, session.console.text())
        self.assert_no_second_prompt(session, "Sysop ended chat at")
        expected = bytearray(pcboard14_written_back(self.drop_file))
        credit = struct.unpack_from("<h", self.drop_file, CREDIT_MINUTES)[0]
        struct.pack_into("<h", expected, CREDIT_MINUTES, credit + 1)
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), bytes(expected))

    def test_chat_edits_and_pastes(self):
        """Backspace as terminals send it (DEL) from either side, the caller's terminal a UTF-8
        one; and 200 characters the sysop's terminal pastes in one write, every one in order
        on both screens."""
        session = self.start(extra=("--utf8",))
        session.sysop_types(F10)
        greeting = "Hello, JANE DOE. This is Sam Sysop."
        self.pump_until_all(session, greeting)
        session.caller_types(b"abc\x7fd")
        self.pump_until_all(session, greeting + " abd")
        session.sysop_types(b" abc\x7fd")
        self.pump_until_all(session, greeting + " abd abd")
        for view in self.views:
            self.assertNotIn("abc", view.text())
        words = [f"w{k:03}" for k in range(40)]
        pasted = " " + " ".join(words)
        self.assertEqual(len(pasted), 200)
        session.sysop_types(pasted.encode())
        self.pump_until_all(session, words[-1])
        for view in self.views:
            first = find_row(view, greeting)
            last = find_row(view, words[-1])
            chat = " ".join(view.rows()[first - 1:last]).split()
            self.assertEqual(chat[-len(words) - 2:], ["abd", "abd"] + words, view.text())
        session.sysop_types(ESC)
        self.pump_until_all(session, "Sysop ended chat at")
        session.caller_types(b"k")
        self.assertEqual(session.finish(), 0, session.console.text())

    def test_shell(self):
        stale = b"stale image of an earlier run"
        self.bbs.write("TSRA.BSV", stale)
        session = self.start(env={"SHELL": "/bin/sh", "PS1": "sysop$ "})
        before = session.console.rows()[:5]
        session.sysop_types(F5)
        session.pump(lambda: "sysop$" in session.console.text(), what="the shell's prompt")
        session.sysop_types(b"wc -c < TSRA.BSV; echo h''i; exit\r")
        session.pump(lambda: "Thank you for waiting!" in session.caller.view.text() and
                     "Thank you for waiting!" in session.console.text(), what="the shell's end")
        self.assertEqual(session.console.rows()[:5], before, "the frame repainted as it was")
        self.assertNotIn("sysop$", session.console.text())
        self.assertFalse(os.path.exists(self.bbs.host("TSRA.BSV")), "the image is gone")
        received = bytes(session.caller.received)
        self.assertIn(b"Sysop has exited to DOS, please wait...", received)
        self.assertNotIn(b"4007", received)
        self.assertNotIn(b"wc -c", received)
        session.caller_types(b"k")
        self.assertEqual(session.finish(), 0, session.console.text())
        self.assert_no_second_prompt(session, "Thank you for waiting!")

    def test_the_shell_is_on_the_sysops_terminal_alone(self):
        # Also when the caller is on the door's own standard input and output.
        for stdio in (False, True):
            with self.subTest(stdio=stdio):
                session = self.start(env={"SHELL": "/bin/sh", "PS1": "sysop$ "}, stdio=stdio)
                session.sysop_types(F5)
                session.pump(lambda: "sysop$" in session.console.text(), what="the prompt")
                session.caller_types(b"echo caller\r")
                session.sysop_types(b"wc -c < TSRA.BSV; ls -l /proc/$$/fd | grep -c socket\r")
                session.pump(lambda: "4007" in session.console.text(), what="the image")
                session.pump(lambda: session.console.text().count("sysop$") >= 2,
                             what="the next prompt")
                self.assertNotIn("caller", session.console.text())
                shell_rows = session.console.rows()
                self.assertEqual(shell_rows[shell_rows.index("4007") + 1], "0",
                                 "no descriptor of the caller's line in the shell")
                session.sysop_types(b"exit\r")
                session.pump(lambda: "Thank you for waiting!" in session.console.text(),
                             what="the end")
                self.assertEqual(session.finish(), 0, session.console.text())
                self.assertIn(LAST_ROW, session.caller.view.text(),
                              "a byte the caller sent meanwhile answered the prompt afterwards")

    def test_a_caller_who_hangs_up_during_the_shell_is_noticed_when_it_ends(self):
        session = self.start(env={"SHELL": "/bin/sh", "PS1": "sysop$ "})
        session.sysop_types(F5)
        session.pump(lambda: "sysop$" in session.console.text(), what="the shell's prompt")
        session.caller_socket.shutdown(socket.SHUT_WR)
        session.sysop_types(b"exit\r")
        self.assertEqual(session.finish(), 0, session.console.text())
        self.assertIn("Carrier Dropped...", session.console.text())
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), pcboard14_written_back(self.drop_file))

    def test_return_to_the_bbs(self):
        # The board's name as configured, its blanks included (the table's title trims them).
        board = "  Test  BBS "
        self.bbs.write_config(node_count="3", texts={"X": "@WAIT@"}, board=board)
        for remote in (True, False):
            with self.subTest(remote=remote):
                session = self.start(remote=remote)
                for key in (F3, F4, F7, ALT_X):
                    session.sysop_types(key)
                session.pump(lambda: "X" in session.console.row(25)[60:], what="the switches")
                session.sysop_types(F8)
                self.assertEqual(session.finish(), 0, session.console.text())
                message = "Sysop requested you return to " + board + "..."
                for view in self.views:
                    self.assertIn(message, view.text())
                    self.assertIn("Who's on Test  BBS", view.text())
                    self.assertNotIn(LAST_ROW, view.text())
                if remote:
                    self.assertIn(message.encode() + b"\x07", session.caller.received)
                after = self.bbs.read("Pcb/PCBoard.Sys")
                # Printer and caller alarm on, page bell off, exit to DOS after the call.
                self.assertEqual(after[:9], b"-1-10 -1X")
                self.assertEqual(after[9:], pcboard14_written_back(self.drop_file)[9:])


if __name__ == "__main__":
    unittest.main()
