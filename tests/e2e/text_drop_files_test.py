"""DOOR.SYS, CALLINFO.BBS and DORINFO through whole runs: the caller's own node shows
"Checking whose online", the status line names the caller, and the file is written back as
the door writes each layout. The configuration names each file in lower case, while the
files on disk are upper case."""
import sys
import unittest

from door_run import run_door
from fixture_bbs import (CALLINFO, DOOR_SYS, DORINFO, FixtureBbs, node_record, text_file,
                         with_lines)
from remote_run import run_remote

QUILLON = sys.argv.pop(1)

OWN_NODE = "Checking whose online"


def pad(text, width):
    return text.ljust(width)[:width]


def door_sys_written(before, minutes):
    numbers = [f" {value} " for value in before[1:4]]
    return [before[0]] + numbers + [before[4], "Y", "N", "Y", "N", "JANE DOE", pad("Springfield, IL", 24),
                         pad("555-1234", 13), pad("555-9876", 13), pad("SECRET", 12), " 100 ",
                         " 42 ", pad("12/23/26", 20), f" {minutes * 60} ", f" {minutes} ", "GR",
                         " 24 ", "N", pad("ABC", 50), " 1 ", pad("12/31/99", 10), " 417 ",
                         pad("Z", 5), " 3 ", " 5 ", " 12345 ", " 99999 "] + before[31:]


def callinfo_written(before, minutes):
    return (["JANE DOE", " 5 ", pad("Springfield, IL", 24), " 50 ", f" {minutes} ", "COLOR",
             pad("SECRET", 12), " 417 ", " 7 ", "12:34", " ", pad("ABC", 50), " 2 ", " 1.5 ",
             " 2048 ", " 1024 ", pad("555-1234", 13), pad("12/23/26", 20), "NOVICE", pad("Z", 5),
             pad("CARRIED", 10), " 42 ", " 24 ", " 9 ", " 3 ", " 17 ", " 8", before[27]]
            + before[28:])


def dorinfo_written(before, minutes):
    return before[:5] + [" 0 ", "JANE", "DOE", pad("SPRINGFIELD, IL", 24), " 1 ", " 50 ",
                         f" {minutes} "]


# name, file on disk, path in the configuration, lines of a remote caller, the local marker,
# the caller's node, the file as written back.
LAYOUTS = [
    ("DOOR.SYS", "Bbs/DOOR.SYS", r"c:\bbs\door.sys", DOOR_SYS, {1: "COM0:"}, 2,
     door_sys_written),
    ("CALLINFO.BBS", "Bbs/CALLINFO.BBS", r"c:\bbs\callinfo.bbs", CALLINFO, {28: "LOCAL"}, 1,
     callinfo_written),
    ("DORINFO", "Bbs/DORINFO3.DEF", r"c:\bbs\dorinfo3.def", DORINFO, {5: "0 BAUD,N,8,1"}, 3,
     dorinfo_written),
]


class TextDropFiles(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)

    def check_run(self, disk_name, config_path, lines, node, written, remote):
        self.bbs.write_config(drop_file=config_path, node_count="3")
        # Every node is in a door; only the caller's own is in this one.
        self.bbs.write_nodes([node_record("D", f"{k:2}", f"USER {k}", "") for k in (1, 2, 3)])
        self.bbs.write(disk_name, text_file(lines, end="\n"))
        tail = [r"C:\DOOR.CFG"]
        if remote:
            run = run_remote(QUILLON, self.bbs.root, tail)
            code, console = run.code, run.console
            self.assertIn(OWN_NODE, run.caller.view.row(2 + node))
        else:
            code, console = run_door(QUILLON, self.bbs.root, tail)
        self.assertEqual(code, 0, console.text())
        for k in (1, 2, 3):
            self.assertEqual(OWN_NODE in console.row(2 + k), k == node, console.text())
        self.assertIn("JANE DOE", console.row(24))
        self.assertIn("(Local)" if not remote else "38400", console.row(24))
        after = self.bbs.read(disk_name)
        # A minute may pass during the run.
        self.assertIn(after, [text_file(written(lines, minutes)) for minutes in (45, 44)])

    def test_remote_and_local_callers(self):
        for name, disk_name, config_path, lines, local_marker, node, written in LAYOUTS:
            for remote in (True, False):
                with self.subTest(name, remote=remote):
                    caller_lines = lines if remote else with_lines(lines, local_marker)
                    self.check_run(disk_name, config_path, caller_lines, node, written, remote)

    def test_synchronets_speed_code_6_opens_the_port_at_38400(self):
        # Synchronet writes 6 for 38400 (and 7 for any other rate), where Wildcat stops at 5.
        lines = with_lines(CALLINFO, {2: "6"})
        self.bbs.write_config(drop_file=r"c:\sbbs\node1\callinfo.bbs", node_count="1")
        self.bbs.write_nodes([node_record("D", " 1", "JANE DOE", "")])
        self.bbs.write("sbbs/node1/CALLINFO.BBS", text_file(lines))
        log = self.bbs.host("quillon.log")
        run = run_remote(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"], extra=["--log", log])
        self.assertEqual(run.code, 0, run.console.text())
        self.assertIn("(38400) JANE DOE", run.console.row(24))
        self.assertEqual(run.caller.view.row(3), "  1   Checking whose online   JANE DOE (ONLINE)")
        self.assertEqual(run.caller.view.row(3), run.console.row(3))
        with open(log) as events:
            text = events.read()
        self.assertIn("warning: CALLINFO.BBS line 2 has speed code 6, which the Wildcat table "
                      "lacks, so the port opens at 38400", text)
        self.assertIn("COM1 at 38400", text)
        written = [with_lines(callinfo_written(lines, minutes), {2: " 6 "}) for minutes in (45, 44)]
        self.assertIn(self.bbs.read("sbbs/node1/CALLINFO.BBS"),
                      [text_file(expected) for expected in written])

    def test_a_file_that_ends_early_ends_the_door_writing_nothing(self):
        for name, disk_name, config_path, lines, _, _, _ in LAYOUTS:
            with self.subTest(name):
                self.bbs.write_config(drop_file=config_path, node_count="1")
                self.bbs.write_nodes([node_record("R", " 1", "USER", "")])
                before = text_file(lines[:9])
                self.bbs.write(disk_name, before)
                code, console = run_door(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"])
                self.assertEqual(code, 1)
                self.assertEqual(console.row(1),
                                 f"Drop file ( {config_path} ) ends too early!")
                self.assertEqual(console.row(2), "it ends after line 9")
                self.assertEqual(console.colour(1, 1), 12)
                self.assertEqual(self.bbs.read(disk_name), before)


if __name__ == "__main__":
    unittest.main()
