"""Every start-up message on the sysop's console, in its colours, with its cause on the next
line; exit code 1 and nothing written back."""
import sys
import unittest

from door_run import run_door
from fixture_bbs import FixtureBbs, node_record, pcboard14

QUILLON = sys.argv.pop(1)

USAGE = [
    "Example: DOOR DOORCONF.CFG        (for local or remote use)",
    "         DOOR DOORCONF.CFG LOCAL  (for local mode use)",
]
RED, YELLOW = 12, 14


class StartUpMessages(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.drop_file = pcboard14()
        self.bbs.write("Pcb/PCBoard.Sys", self.drop_file)
        self.bbs.write_nodes([node_record("R", " 1", "ALICE", "")])

    def run_door(self, tail):
        code, console = run_door(QUILLON, self.bbs.root, tail)
        self.assertEqual(code, 1, console.text())
        return console

    def assert_nothing_written_back(self):
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), self.drop_file)

    def assert_message(self, console, message, cause="", usage=False):
        self.assertEqual(console.row(1), message)
        self.assertEqual((console.colour(1, 1), console.background(1, 1)), (RED, 0))
        if usage:
            self.assertEqual(console.rows()[1:3], USAGE)
            self.assertEqual(console.colour(2, 1), YELLOW)
            self.assertEqual(console.colour(3, 10), YELLOW)
        else:
            # A cause longer than the screen is wide goes on in the next row.
            wrapped = [cause[i:i + 80].rstrip() for i in range(0, len(cause), 80)]
            self.assertEqual(console.rows()[1:1 + len(wrapped)], wrapped)
            self.assertEqual(console.row(2 + len(wrapped)), "")
            if cause:
                self.assertEqual(console.colour(2, 1), RED)

    def test_no_configuration_file(self):
        self.assert_message(self.run_door([]), "No configuration file given!", usage=True)

    def test_local_alone(self):
        self.assert_message(self.run_door(["local"]),
                            "Must still include a configuration file for local mode use!",
                            usage=True)

    def test_local_before_the_name_is_taken_as_the_name(self):
        self.bbs.write_config()
        self.assert_message(self.run_door(["LOCAL", r"C:\DOOR.CFG"]),
                            "Configuration file ( LOCAL  ) not found!",
                            # A name without a drive is on drive C.
                            self.bbs.host("LOCAL") + ": No such file or directory")
        self.assert_nothing_written_back()

    def test_configuration_file_not_found(self):
        # As the sysop wrote it, not in DOS's capitals.
        self.assert_message(self.run_door([r"C:\missing.cfg"]),
                            r"Configuration file ( C:\missing.cfg ) not found!",
                            self.bbs.host("missing.cfg") + ": No such file or directory")

    def test_configuration_file_of_fewer_than_four_lines(self):
        self.bbs.write_config(name="SHORT.CFG", lines=[r"C:\PCB\PCBOARD.SYS", "Board", "Sam"])
        self.assert_message(self.run_door([r"C:\SHORT.CFG"]),
                            r"Configuration file ( C:\SHORT.CFG ) has fewer than four lines!")
        self.assert_nothing_written_back()

    def test_missing_drop_file(self):
        self.bbs.write_config(drop_file=r"C:\PCB\NONE\PCBOARD.SYS")
        self.assert_message(self.run_door([r"C:\DOOR.CFG"]),
                            r"Could not find ( C:\PCB\NONE\PCBOARD.SYS )!",
                            self.bbs.host("Pcb/NONE/PCBOARD.SYS") + ": No such file or directory")
        self.assert_nothing_written_back()

    def test_lf_only_configuration_reads_alike(self):
        self.bbs.write_config()
        self.bbs.write("DOOR.CFG", self.bbs.read("DOOR.CFG").replace(b"\r\n", b"\n"))
        code, console = run_door(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"])
        self.assertEqual(code, 0, console.text())
        self.assertEqual(console.row(3), "  1   Reading mail            ALICE")


class ConfigurationEndsEarly(unittest.TestCase):
    """After start-up the session exists: the message reaches both sides in light red and the
    door ends through its exit sequence, so the drop file is written back."""

    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write("Pcb/PCBoard.Sys", pcboard14())  # printer switch " 0"

    def check(self, lines, expected_line):
        self.bbs.write_config(lines=lines)
        code, console = run_door(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"])
        self.assertEqual(code, 1, "the caller could not be served")
        self.assertEqual(console.row(1),
                         rf"Configuration file ( C:\DOOR.CFG ) ends before line {expected_line}!")
        self.assertEqual(console.colour(1, 1), RED)
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys")[2:4], b"0 ", "written back")

    def test_before_the_node_count(self):
        self.check([r"C:\PCB\PCBOARD.SYS", "Board", "Sam", "Sysop", "", r"C:\PCB\NODES.DAT"],
                   7)
        self.check([r"C:\PCB\PCBOARD.SYS", "Board", "Sam", "Sysop", "", "N"] + ["t"] * 12, 19)

    def test_before_the_last_caller_log(self):
        self.check([r"C:\PCB\PCBOARD.SYS", "Board", "Sam", "Sysop", "", "N"] + ["t"] * 12 +
                   ["3", r"C:\L1", r"C:\L2"], 22)


if __name__ == "__main__":
    unittest.main()
