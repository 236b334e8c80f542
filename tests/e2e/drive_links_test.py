"""Symbolic links in a BBS's folders, as anybody who may write there can make them: the door
reads and writes the files they name only when those lie inside a mapped drive. A link that
leads outside is refused with its cause, and the file it names stays as it was; links inside
the drive work as the files themselves."""
import os
import sys
import tempfile
import unittest

from door_run import log_events, run_door
from door_session import DoorSession
from fixture_bbs import (FixtureBbs, caller_log, door_log_text, node_record, pcboard14,
                         pcboard14_written_back)

QUILLON = sys.argv.pop(1)

DROP = r"C:\PCB\PCBOARD.SYS"
REMOTE = {13: b"38400", 18: b"38400", 125: b"1"}


class DriveLinks(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        outside = tempfile.TemporaryDirectory(prefix="quillon-outside-")
        self.addCleanup(outside.cleanup)
        self.outside = outside.name
        self.bbs.write_config(node_count="2")
        self.bbs.write_nodes([node_record("D", " 1", "ALICE", "at home"),
                              node_record("R", " 2", "BOB", "")])
        self.bbs.write_log(1, door_log_text("Trade Wars"))
        self.log = self.bbs.host("quillon.log")

    def out(self, name, data=None):
        """A file outside every drive (written when `data` is given)."""
        path = os.path.join(self.outside, name)
        if data is not None:
            with open(path, "wb") as target:
                target.write(data)
        return path

    def link(self, relative, target):
        path = self.bbs.host(relative)
        if os.path.lexists(path):
            os.remove(path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        os.symlink(target, path)

    def cases(self):
        """Made anew for each fresh board, whose paths they name."""
        secret = pcboard14({84: b"ROOT".ljust(25)})
        refused = self.bbs.host("Pcb/PCBoard.Sys") + ": it lies outside drive C:"
        return [
            # name, make the links, exit code, lines on the sysop's screen, node 1's row,
            # lines of the run log
            ("a drop file linked outside",
             lambda: self.link("Pcb/PCBoard.Sys", self.out("pcboard.sys", secret)),
             1, [f"Could not find ( {DROP} )!", refused], None, []),
            ("a drop file linked to a file not there yet, outside",
             lambda: self.link("Pcb/PCBoard.Sys", self.out("made")),
             1, [f"Could not find ( {DROP} )!", refused], None, []),
            ("a drop file linked inside the drive",
             lambda: (self.bbs.write("Node1/PCBOARD.SYS", pcboard14()),
                      self.link("Pcb/PCBoard.Sys", "../Node1/PCBOARD.SYS")),
             0, [], "ALICE - Trade Wars", ["end: normal"]),
            ("a node status file linked outside",
             lambda: (self.bbs.write("Pcb/PCBoard.Sys", pcboard14()),
                      self.link("Pcb/Nodes.Dat", self.out("nodes", node_record("R", " 1", "EVE")))),
             0, [], None,
             ["warning: Node status file ( C:\\PCB\\NODES.DAT ) cannot be read, so every "
              "node shows as inactive: " + self.bbs.host("Pcb/Nodes.Dat") +
              ": it lies outside drive C:"]),
            ("a caller log linked outside",
             lambda: (self.bbs.write("Pcb/PCBoard.Sys", pcboard14()),
                      self.link("Pcb/Caller.1", self.out("log", caller_log(
                          door_log_text("SECRET"))))),
             0, [], "ALICE (at home)", []),
        ]

    def test_links_on_the_way_to_each_file(self):
        for k in range(len(self.cases())):
            self.setUp()
            name, make, code, shown, row, logged = self.cases()[k]
            with self.subTest(name):
                make()
                before = self.outside_files()
                exit_code, console = run_door(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"],
                                              extra=["--log", self.log])
                self.assertEqual(exit_code, code, console.text())
                text = "".join(console.rows())
                for line in shown:
                    self.assertIn(line, text, console.text())
                if row:
                    self.assertEqual(console.row(3), "  1   In a door               " + row)
                self.assertNotIn("SECRET", text)
                self.assertNotIn("EVE", text)
                self.assertEqual(self.outside_files(), before, "nothing outside was written")
                self.assertTrue(os.path.islink(self.bbs.host("Pcb/PCBoard.Sys")) or
                                "drop file" not in name)
                for line in logged:
                    self.assertIn(line, log_events(self.log))
                if code == 0 and "drop file" in name:
                    self.assertEqual(self.bbs.read("Node1/PCBOARD.SYS"),
                                     pcboard14_written_back(pcboard14()))

    def outside_files(self):
        files = {}
        for name in os.listdir(self.outside):
            with open(self.out(name), "rb") as source:
                files[name] = source.read()
        return files

    def test_a_link_turned_outside_while_the_door_runs_is_not_written_back(self):
        """The BBS's file is read through a link inside the drive; while the door waits at a
        prompt the link is made to name a file outside: the write-back refuses it."""
        self.bbs.write("Node1/PCBOARD.SYS", pcboard14(REMOTE))
        self.link("Pcb/PCBoard.Sys", "../Node1/PCBOARD.SYS")
        self.bbs.write_config(node_count="1", texts={"D": "@WAIT@In a door"})
        victim = self.out("shadow", b"root:secret\n")
        session = DoorSession(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"])
        try:
            session.pump(lambda: "Press" in session.caller.view.text(), what="the prompt")
            self.link("Pcb/PCBoard.Sys", victim)
            session.caller_types(b"x")
            code = session.finish()
        finally:
            session.close()
        self.assertEqual(code, 1, session.console.text())
        shown = "".join(session.console.rows())
        self.assertIn(f"Drop file ( {DROP} ) not written back!", shown)
        self.assertIn(self.bbs.host("Pcb/PCBoard.Sys") + ": it lies outside drive C:", shown)
        with open(victim, "rb") as target:
            self.assertEqual(target.read(), b"root:secret\n")
        self.assertEqual(self.bbs.read("Node1/PCBOARD.SYS"), pcboard14(REMOTE))


if __name__ == "__main__":
    unittest.main()
