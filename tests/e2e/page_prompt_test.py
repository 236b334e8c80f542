"""Page prompts through the whole door: a status text holding "@WAIT@" or "@MORE@" stops the
table at its prompt on both screens until a key comes from the caller or the sysop, the prompt
wipes only itself, and a prompt nobody answers ends the door at the keyboard time-out."""
import re
import sys
import unittest

import pyte

from door_run import COLUMNS
from door_session import CALLER_ROWS, DoorSession
from fixture_bbs import FixtureBbs, node_record, pcboard14, pcboard14_written_back
from quillon_colours import pc_colour

QUILLON = sys.argv.pop(1)

LIGHT_RED, YELLOW = 12, 14
PRESS_ANY_KEY = "                         Press [ANY KEY] to continue:"
MORE = "More [Y]es, [N]o, [C]ontinous?"
EXPIRED = "Sorry, but your keyboard time has expired!"
# Node 2's status text is the prompt; its row has no user, so only the node number stays.
PROMPT_ROW = 4
PROMPT_COLUMN = 7
LAST_ROW = "  3   Reading mail            BOB"
ERASE = b"\b \b"
# F5 as a caller's xterm sends it.
F5 = b"\x1b[15~"


def echoed_after_prompt(received, prompt_end):
    """What the caller got between the end of the prompt's text and its wipe, colour changes
    left out."""
    data = bytes(received)
    start = data.index(prompt_end.encode()) + len(prompt_end)
    return re.sub(rb"\x1b\[[0-9;]*m", b"", data[start:data.index(ERASE, start)])


def caller_screen_after_wipe(received):
    """The caller's screen just after the prompt was wiped (the last erasure), before anything
    that followed."""
    end = received.rindex(ERASE) + len(ERASE)
    screen = pyte.Screen(COLUMNS, CALLER_ROWS)
    pyte.ByteStream(screen).feed(bytes(received[:end]))
    return screen


class PagePrompts(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.drop_file = pcboard14({11: b"Y", 13: b"38400", 18: b"38400", 125: b"1"})
        self.bbs.write("Pcb/PCBoard.Sys", self.drop_file)
        self.bbs.write_nodes([node_record("R", " 1", "ALICE", "Home"), node_record("X", " 2"),
                              node_record("R", " 3", "BOB", "")])

    def start(self, prompt_macro, extra=(), words=()):
        self.bbs.write_config(node_count="3", texts={"X": prompt_macro})
        session = DoorSession(QUILLON, self.bbs.root, [r"C:\DOOR.CFG", *words], extra=extra)
        self.addCleanup(session.close)
        return session

    def wait_for_prompt(self, session, prompt):
        session.pump(lambda: session.console.row(PROMPT_ROW).endswith(prompt.strip()) and
                     session.caller.view.row(PROMPT_ROW).endswith(prompt.strip()),
                     what="the prompt on both screens")
        self.assertNotIn(LAST_ROW, session.caller.view.text(), "the table waits")
        self.assertNotIn(LAST_ROW, session.console.text())

    def assert_table_finished(self, session):
        self.assertEqual(session.code, 0, session.console.text())
        for view in (session.console, session.caller.view):
            self.assertEqual(view.row(PROMPT_ROW), "  2", "the prompt is wiped, the row kept")
            self.assertEqual(view.row(PROMPT_ROW + 1), LAST_ROW)
        screen = caller_screen_after_wipe(session.caller.received)
        self.assertEqual(screen.display[PROMPT_ROW - 1].rstrip(), "  2")
        self.assertEqual((screen.cursor.y + 1, screen.cursor.x + 1), (PROMPT_ROW, PROMPT_COLUMN))
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), pcboard14_written_back(self.drop_file))

    def test_wait_goes_on_at_a_key_from_either_side(self):
        for side in ("caller", "sysop"):
            with self.subTest(side):
                session = self.start("@WAIT@")
                self.wait_for_prompt(session, PRESS_ANY_KEY)
                any_key = PRESS_ANY_KEY.index("ANY KEY") + 7
                for view in (session.console, session.caller.view):
                    self.assertEqual(view.colour(PROMPT_ROW, any_key), LIGHT_RED)
                    self.assertEqual(view.colour(PROMPT_ROW, any_key - 2), YELLOW)
                if side == "caller":
                    session.caller_types(b"k")
                else:
                    session.sysop_types(b"k")
                session.finish()
                self.assert_table_finished(session)

    def test_more_answered_no_lets_the_table_finish(self):
        session = self.start("@MORE@")
        self.wait_for_prompt(session, MORE)
        session.caller_types(b"n")
        session.finish()
        self.assert_table_finished(session)

    def test_a_prompt_after_a_status_text_keeps_the_row(self):
        """The prompt stands where the status text ends; any key that answers (a letter, DEL, a
        control key, ESC alone or a function key's escape sequence from the caller's terminal)
        is echoed only when it is a character, and leaves the row's node number, status and
        user as they would be without the prompt."""
        browsing = "  1   Browsing the menus"
        keys = ((b"k", b"k"), (b"\x7f", b""), (b"\x01", b""), (b"\x1b", b""), (F5, b""))
        for key, echo in keys:
            with self.subTest(key=key):
                self.bbs.write_nodes([node_record("B", " 1", "BOB CALLER", ""),
                                      node_record("R", " 3", "BOB", "")])
                self.bbs.write_config(node_count="2",
                                      texts={"B": "Browsing the menus@WAIT@"})
                session = DoorSession(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"])
                self.addCleanup(session.close)
                session.pump(lambda: all(view.row(3) == browsing + PRESS_ANY_KEY for view in
                                         (session.console, session.caller.view)),
                             what="the prompt after the status text")
                session.caller_types(key)
                self.assertEqual(session.finish(), 0, session.console.text())
                for view in (session.console, session.caller.view):
                    self.assertEqual(view.row(3), browsing + "      BOB CALLER")
                self.assertEqual(echoed_after_prompt(session.caller.received, "continue:"), echo)

    def test_a_prompt_nobody_answers_ends_the_door_at_the_keyboard_time_out(self):
        # The DOS clock runs 100 times as fast: the 300 seconds pass in three.
        session = self.start("@WAIT@", extra=("--clock-rate", "100"))
        self.wait_for_prompt(session, PRESS_ANY_KEY)
        session.finish()
        self.assertEqual(session.code, 0, session.console.text())
        for view in (session.console, session.caller.view):
            self.assertIn("Sorry, but your keybo", view.text())
            self.assertNotIn(LAST_ROW, view.text())
        self.assertIn(EXPIRED.encode(), session.caller.received)
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), pcboard14_written_back(self.drop_file))

    def test_pause_ends_the_table_with_the_press_any_key_prompt(self):
        """A key from either side, or the keyboard time-out, ends the door as without PAUSE."""
        end_row = PROMPT_ROW + 2
        for how in ("caller", "sysop", "time-out"):
            with self.subTest(how):
                extra = ("--clock-rate", "100") if how == "time-out" else ()
                session = self.start("Paging", extra=extra, words=["PAUSE"])
                session.pump(lambda: all(view.row(end_row) == PRESS_ANY_KEY.rstrip() for view in
                                         (session.console, session.caller.view)),
                             what="the prompt below the table on both screens")
                for view in (session.console, session.caller.view):
                    self.assertEqual(view.row(end_row - 1), LAST_ROW)
                if how == "caller":
                    session.caller_types(b" ")
                elif how == "sysop":
                    session.sysop_types(b"q")
                session.finish()
                self.assertEqual(session.code, 0, session.console.text())
                for view in (session.console, session.caller.view):
                    self.assertEqual(view.row(end_row - 1), LAST_ROW)
                    self.assertEqual("Sorry, but your keybo" in view.text(), how == "time-out")
                if how != "time-out":
                    self.assertEqual(session.caller.view.row(end_row), "", "the prompt is wiped")
                self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"),
                                 pcboard14_written_back(self.drop_file))


if __name__ == "__main__":
    unittest.main()
