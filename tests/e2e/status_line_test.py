"""The sysop's status line with caller names of every length the drop files carry: PCBoard's
25 characters, a DOOR32.SYS alias of 42 (Linux BBSes allow long ones) and, in the local
logon's test, 60 typed at the keyboard. Every field keeps its column on both rows, and a name
runs up to column 39, right before the switches."""
import sys
import unittest

from door_run import assert_status_line
from fixture_bbs import FixtureBbs, node_record, pcboard14, text_file
from remote_run import run_remote

QUILLON = sys.argv.pop(1)

NAME_25 = "ALEXANDRA VON HOHENZOLLER"
ALIAS_42 = "The Extraordinarily Long Handle Of Someone"
assert len(NAME_25) == 25 and len(ALIAS_42) == 42


class StatusLine(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write_nodes([node_record("D", f"{k:2}", f"USER {k}", "") for k in (1, 2)])

    def test_long_names_keep_every_field_in_its_column(self):
        door32 = ["2", "-1", "38400", "Mystic BBS 1.12", "417", "Jane Doe", ALIAS_42, "110",
                  "45", "1", "2"]
        cases = [
            (NAME_25, r"C:\PCB\PCBOARD.SYS", "Pcb/PCBoard.Sys",
             pcboard14({11: b"Y", 13: b"38400", 18: b"38400", 84: NAME_25.encode(),
                        125: b"1"}), True),
            (ALIAS_42, r"C:\NODE2\door32.sys", "NODE2/DOOR32.SYS", text_file(door32, end="\n"),
             False),
        ]
        for name, drop_path, drop_file, contents, name_line in cases:
            with self.subTest(name=name):
                self.bbs.write_config(drop_file=drop_path, node_count="2")
                self.bbs.write(drop_file, contents)
                run = run_remote(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"], stdio=not name_line,
                                 name_line=name_line)
                self.assertEqual(run.code, 0, run.console.text())
                assert_status_line(self, run.console, "38400", name)

    def test_at_115200_a_name_of_27_letters_ends_at_column_39(self):
        """The name starts at column 13: 26 letters leave a blank before the switches, 27 fill
        the field to column 39, a 28th is cut."""
        alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
        cases = [(alphabet, alphabet + " "), (alphabet + "a", alphabet + "a"),
                 (alphabet + "ab", alphabet + "a")]
        self.bbs.write_config(drop_file=r"C:\NODE2\door32.sys", node_count="2")
        for name, shown in cases:
            with self.subTest(letters=len(name)):
                door32 = ["2", "-1", "115200", "Mystic BBS 1.12", "417", "Jane Doe", name,
                          "110", "45", "1", "2"]
                self.bbs.write("NODE2/DOOR32.SYS", text_file(door32, end="\n"))
                run = run_remote(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"], stdio=True)
                self.assertEqual(run.code, 0, run.console.text())
                top = run.console.row(24)
                self.assertEqual(top[2:12], " (115200) ", top)
                self.assertEqual(top[12:39], shown, top)
                self.assertEqual(top[39], "(", top)
                assert_status_line(self, run.console, "115200", name)


if __name__ == "__main__":
    unittest.main()
