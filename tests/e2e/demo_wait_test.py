"""scripts/demo as a newcomer runs it: the door stays at its prompt below the table with the
status line showing, a row says which sysop keys to try, the keys work there, and any other key
ends the door. With --no-wait it ends after the table, as a BBS's door does."""
import os
import shutil
import sys
import tempfile
import unittest

from door_session import DoorSession

QUILLON = sys.argv.pop(1)
DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "demo")
PROMPT = "Press [ANY KEY] to continue:"
HINT = "  10  Paging the sysop        TRY F10, F5, F8, ALT-X (any other key ends)"
F10 = b"\x1b[21~"
ESC = b"\x1b"


class DemoWait(unittest.TestCase):
    def start(self, *options):
        folder = tempfile.mkdtemp(prefix="quillon-demo-")
        self.addCleanup(shutil.rmtree, folder)
        session = DoorSession(QUILLON, None, [], remote=False, command=[DEMO, *options],
                              env={"QUILLON": QUILLON, "DEMO_DIR": os.path.join(folder, "demo")})
        self.addCleanup(session.close)
        return session

    def test_the_demo_waits_for_the_sysop_to_try_the_keys(self):
        session = self.start()
        console = session.console
        session.pump(lambda: console.row(13).endswith(PROMPT), what="the prompt below the table")
        self.assertEqual(console.row(12), HINT)
        self.assertIn("ADA LOVELACE", console.row(24), "the status line shows")
        session.sysop_types(F10)
        session.pump(lambda: "Sysop" in console.text() and "chat" in console.text().lower(),
                     what="the chat")
        session.sysop_types(ESC)
        session.pump(lambda: "Sysop ended chat at" in console.text(), what="the chat's end")
        session.sysop_types(b"q")
        self.assertEqual(session.finish(), 0, console.text())
        self.assertEqual(console.text().count(PROMPT), 1, "no second prompt after the chat")

    def test_no_wait_ends_after_the_table(self):
        session = self.start("--no-wait")
        self.assertEqual(session.finish(), 0, session.console.text())
        self.assertNotIn(PROMPT, session.console.text())
        self.assertIn("  9   (Inactive Node)", session.console.text())
        self.assertNotIn("TRY F10", session.console.text())


if __name__ == "__main__":
    unittest.main()
