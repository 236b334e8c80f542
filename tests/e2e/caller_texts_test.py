"""What a status text's macros send a caller on a socket: a field no drop file filled as its
zero bytes, and @CLS@ as home and erase to an ANSI caller, as a form feed to any other."""
import sys
import unittest

from fixture_bbs import FixtureBbs, node_record, pcboard14
from remote_run import run_remote

QUILLON = sys.argv.pop(1)

HOME_AND_ERASE = b"\x1b[H\x1b[2J"
FORM_FEED = b"\x0c"


class CallerTexts(unittest.TestCase):
    def test_unfilled_fields_and_the_clear_screen(self):
        for name, graphics, clear, not_sent in [("ANSI", b"Y", HOME_AND_ERASE, FORM_FEED),
                                                ("no graphics", b"N", FORM_FEED, b"\x1b[2J")]:
            with self.subTest(name):
                bbs = FixtureBbs()
                self.addCleanup(bbs.cleanup)
                bbs.write("Pcb/PCBoard.Sys", pcboard14({11: graphics, 13: b"38400",
                                                        18: b"38400", 125: b"1"}))
                bbs.write_nodes([node_record(" ", " 1", "ALICE")])
                bbs.write_config(node_count="1", texts={"B": "[@LASTTIMEON@]@CLS@after"})
                run = run_remote(QUILLON, bbs.root, [r"C:\DOOR.CFG"])
                received = bytes(run.caller.received)
                self.assertEqual(run.code, 0, run.console.text())
                self.assertIn(b"[" + b"\x00" * 5 + b"]" + clear, received)
                self.assertNotIn(not_sent, received)
                self.assertIn(b"after", received[received.index(clear):])


if __name__ == "__main__":
    unittest.main()
