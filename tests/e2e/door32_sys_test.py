"""DOOR32.SYS through whole runs, started as Linux BBSes start a door: the caller's socket left
open as a descriptor whose number the file gives (no --line), the caller on standard input and
output (handle -1), a local caller, and a serial caller without a device to talk through. The
file is never written back."""
import os
import sys
import unittest

from door_run import run_door
from fixture_bbs import FixtureBbs, node_record, text_file, with_lines
from remote_run import run_remote

QUILLON = sys.argv.pop(1)

OWN_NODE = "Checking whose online"
# A telnet caller on node 2: comm type, handle, speed, BBS, record, real name, alias, security,
# minutes left, emulation, node.
DOOR32 = ["2", "-1", "38400", "Mystic BBS 1.12", "417", "Jane Doe", "Jdoe", "110", "45", "1",
          "2"]


class Door32Sys(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        # FFh (a non-breaking space in CP437) in a status text shows the telnet framing.
        self.bbs.write_config(drop_file=r"C:\NODE2\door32.sys", node_count="3",
                              texts={"D": "In a\u00a0door"})
        self.bbs.write_nodes([node_record("D", f"{k:2}", f"USER {k}", "") for k in (1, 2, 3)])

    def write_drop_file(self, overrides):
        self.bbs.write("NODE2/DOOR32.SYS", text_file(with_lines(DOOR32, overrides), end="\n"))
        return self.bbs.read("NODE2/DOOR32.SYS")

    def test_the_caller_on_a_handed_over_descriptor_or_standard_io(self):
        """A handed-over socket speaks telnet (FFh leaves doubled); standard input and output
        is a clean byte stream."""
        # Handle 3 is closed when the door starts, and then the number of a descriptor the door
        # opens for itself (its console): that is no caller's line.
        for stdio, handle, node_3 in ((False, None, b"In a\xff\xffdoor"),
                                      (True, "-1", b"In a\xffdoor"), (True, "3", b"In a\xffdoor")):
            with self.subTest(handle=handle or "inherited"):
                written = {}

                def prepare(fd):
                    written["before"] = self.write_drop_file({2: handle or str(fd)})

                run = run_remote(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"], stdio=stdio,
                                 name_line=False, prepare=prepare)
                self.assertEqual(run.code, 0, run.console.text())
                self.assertIn("Who's on Test BBS", run.caller.view.row(1))
                self.assertIn(OWN_NODE, run.caller.view.row(4))
                self.assertEqual(run.caller.received.count(node_3), 2, "nodes 1 and 3")
                self.assertIn("Jdoe", run.console.row(24))
                self.assertIn("38400", run.console.row(24))
                self.assertEqual(self.bbs.read("NODE2/DOOR32.SYS"), written["before"])

    def test_a_caller_whose_input_has_ended_is_a_carrier_loss(self):
        """Standard input at its end before the door read anything: the caller is gone, with
        the handle -1 as with --line stdio, every time."""
        self.write_drop_file({})
        log = self.bbs.host("run.log")
        for line, run in ((None, 1), (None, 2), (None, 3), ("stdio", 1)):
            with self.subTest(line=line, run=run):
                if os.path.exists(log):
                    os.remove(log)
                extra = ("--log", log) + (("--line", line) if line else ())
                code, console = run_door(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"], extra=extra)
                self.assertEqual(code, 0, console.text())
                self.assertIn("Carrier Dropped...", console.text())
                with open(log, encoding="cp437") as source:
                    events = source.read()
                self.assertIn("] end: carrier lost\n", events)
                self.assertIn("] exit code 0\n", events)

    def test_local_and_serial_callers(self):
        cases = [
            ("local", {1: "0", 2: "0", 3: "0", 7: ""}, "Jane Doe", None),
            ("serial without --line", {1: "1", 2: "3"}, None,
             "Serial port of the caller not given: name its device with --line"),
        ]
        for name, overrides, user, failure in cases:
            with self.subTest(name):
                before = self.write_drop_file(overrides)
                code, console = run_door(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"])
                self.assertEqual(code, 1 if failure else 0, console.text())
                if user:
                    self.assertIn(OWN_NODE, console.row(4), console.text())
                    self.assertIn(user, console.row(24))
                    self.assertIn("(Local)", console.row(24))
                else:
                    self.assertIn(failure, console.text())
                self.assertEqual(self.bbs.read("NODE2/DOOR32.SYS"), before)


if __name__ == "__main__":
    unittest.main()
