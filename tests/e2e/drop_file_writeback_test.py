"""PCBOARD.SYS after a run: the door's fields rewritten in place, every other byte (those past
the first 128 too) as the BBS wrote them."""
import struct
import sys
import unittest

from door_run import run_door
from fixture_bbs import (FixtureBbs, node_record, pcboard12, pcboard14,
                         pcboard14_written_back)
from remote_run import run_remote

QUILLON = sys.argv.pop(1)

TAIL = bytes(range(1, 21))  # what some BBSes write past the record


class DropFileWriteBack(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write_config(node_count="1")
        self.bbs.write_nodes([node_record("R", " 1", "ALICE", "")])

    def run_with(self, drop_file, *words, remote=False):
        """A remote caller is on a line that stays up for the whole run."""
        self.bbs.write("Pcb/PCBoard.Sys", drop_file)
        tail = [r"C:\DOOR.CFG", *words]
        if remote:
            run = run_remote(QUILLON, self.bbs.root, tail)
            code, console = run.code, run.console
        else:
            code, console = run_door(QUILLON, self.bbs.root, tail)
        self.assertEqual(code, 0, console.text())
        self.assertIn("ALICE", console.row(3))
        return self.bbs.read("Pcb/PCBoard.Sys")

    def test_pcboard14(self):
        for name, fields, tail in [
            ("local caller, sysop next", {8: b"N", 0: b" 0", 6: b" 5"}, TAIL),
            ("remote caller on COM1", {125: b"1", 13: b" 2400", 18: b" 2400"}, TAIL[:16]),
            ("exactly 128 bytes", {8: b"X"}, b""),
        ]:
            with self.subTest(name):
                before = pcboard14(fields) + tail
                after = self.run_with(before, remote=fields.get(125) == b"1")
                self.assertEqual(after, pcboard14_written_back(before))

    def test_pcboard12(self):
        before = pcboard12() + TAIL[:16]
        after = self.run_with(before, "PCB121")
        expected = bytearray(before)
        expected[0:8] = b"0 -10 -1"
        self.assertEqual(after[:76], bytes(expected[:76]))
        seconds = struct.unpack("<f", after[76:80])[0]
        self.assertIn(seconds, (1800.0, 1740.0), "the time left (a minute may pass meanwhile)")
        self.assertEqual(after[80:], bytes(expected[80:]))


if __name__ == "__main__":
    unittest.main()
