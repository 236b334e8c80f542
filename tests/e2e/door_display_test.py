"""The who's-online table on the sysop's console: title, heading, every kind of row, the
status line, exit code 0."""
import os
import sys
import unittest

from door_run import run_door
from fixture_bbs import FixtureBbs, door_log_text, node_record, pcboard14

QUILLON = sys.argv.pop(1)

TEXT_24 = "Writing a message to all"
TEXT_29 = "Downloading the latest files!"
assert len(TEXT_24) == 24 and len(TEXT_29) == 29

NODES = [
    node_record("R", " 1", "ALICE", "Springfield"),
    node_record("D", " 2", "JANE DOE", "Home"),   # the caller's own node
    node_record("D", " 3", "BOB", "Elsewhere"),
    node_record("3", " 4", "CAROL", ""),
    node_record(" 3", " 5", "DAVE", "x"),
    node_record("  ", " 6", "ERIN", "Info"),
    node_record("T", "  ", "GHOST", "stale"),
    node_record("D", " 8", "FRANK", "Jupiter"),
    node_record("D", " 9", "GINA", "Mars"),
    node_record("C", "10", "HANK", ""),
    node_record("E", "11", "IVY", ""),
    node_record("G", "12", "JACK", ""),
    node_record("Y", "13", "KIM", ""),
    node_record("z", "14", "LEO", ""),
    node_record("D", "15", "MAY", "Moon"),
    node_record("D", "16", "NED", "Sea"),
]

EXPECTED_ROWS = [
    "  1   Reading mail            ALICE (Springfield)",
    "  2   Checking whose online   JANE DOE (ONLINE)",
    "  3   In a door               BOB - LEGENDS",
    "  4   Chatting with node 3    CAROL",
    "  5   Chatting with node 3    DAVE (x)",
    "  6   Browsing                ERIN (Info)",
    "  7   (Inactive Node)",
    "  8   In a door               FRANK (Jupiter)",
    "  9   In a door               GINA",
    "  10                          HANK",
    "  11  " + TEXT_24 + "IVY",
    "  12  " + TEXT_29 + "JACK",
    "  13                          KIM",
    "  14                          LEO",
    "  15  In a door               MAY (Moon)",
    "  16  In a door               NED (Sea)",
    "  17  (Inactive Node)",
]


class DoorDisplay(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write("Pcb/PCBoard.Sys", pcboard14())

    def run_table(self, node_count, logs=None, nodes=NODES):
        self.bbs.write_config(board="  Quills  ", node_count=node_count, logs=logs,
                              texts={"E": TEXT_24, "G": TEXT_29})
        self.bbs.write_nodes(nodes)
        code, console = run_door(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"])
        self.assertEqual(code, 0, console.text())
        return console

    def test_every_kind_of_row(self):
        self.bbs.write_log(2, door_log_text("NOTOPEN"))
        self.bbs.write_log(3, door_log_text("OTHER"), door_log_text("LEGENDS"))
        self.bbs.write_log(8, "(12:00) Opened TRADEWARS")
        self.bbs.write_log(9, door_log_text(""))
        self.bbs.write("Pcb/Caller.16", b"")
        console = self.run_table("17")

        title = "Who's on Quills"
        self.assertEqual(console.row(1), " " * 31 + title, "centred, board name trimmed")
        self.assertEqual(console.colour(1, 32), 10)
        self.assertEqual(console.row(2), "  #   Status                  User")
        self.assertEqual(console.colour(2, 3), 11)
        self.assertEqual(console.rows()[2:2 + len(EXPECTED_ROWS)], EXPECTED_ROWS)
        for row in range(3, 3 + len(EXPECTED_ROWS)):
            self.assertEqual(console.colour(row, 3), 14, f"row {row}")
        self.assertEqual(console.colour(5, 31), 14)

        # The status line: the node on yellow and red (SHARE makes file sharing on), then
        # black on white; the second row starts in blue on white.
        self.assertTrue(console.row(24).startswith("2  (Local) JANE DOE"), console.row(24))
        self.assertEqual((console.colour(24, 1), console.background(24, 1)), (14, 4))
        self.assertEqual((console.colour(24, 12), console.background(24, 12)), (0, 7))
        self.assertIn("Timeleft :", console.row(24))
        self.assertIn("Quillon Monitor BBS 1.0", console.row(25))
        self.assertEqual((console.colour(25, 2), console.background(25, 2)), (1, 7))

    def test_fractional_node_count_reads_its_whole_part(self):
        # Exactly two log paths: a third read would end the configuration early.
        console = self.run_table("2.5", logs=[r"C:\PCB\CALLER.1", r"C:\PCB\CALLER.2"])
        self.assertEqual(console.rows()[2:5], EXPECTED_ROWS[:2] + [""])

    def test_node_count_below_one_shows_node_one_without_a_log(self):
        for count in ("0", "-2"):
            with self.subTest(count=count):
                nodes = [node_record("D", " 1", "SOLO", "Alone")]
                console = self.run_table(count, logs=[], nodes=nodes)
                self.assertEqual(console.rows()[2:4],
                                 ["  1   In a door               SOLO (Alone)", ""])

    def test_missing_node_status_file_is_made_with_every_node_inactive(self):
        self.bbs.write_config(node_count="2")
        code, console = run_door(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"])
        self.assertEqual(code, 0)
        self.assertEqual(console.rows()[2:4], ["  1   (Inactive Node)", "  2   (Inactive Node)"])
        made = [name for name in os.listdir(self.bbs.host("Pcb")) if name.lower() == "nodes.dat"]
        self.assertEqual(made, ["NODES.DAT"], "made as the other nodes' BBS opens it")
        self.assertEqual(os.path.getsize(self.bbs.host("Pcb/NODES.DAT")), 0)

    def test_paths_stay_inside_the_drive(self):
        # The drop file without a drive letter is on the configuration file's drive; host
        # files outside the drive are out of reach however a path climbs.
        for node_status in (r"\etc\passwd", r"..\..\..\..\etc\passwd",
                            r"C:\PCB\..\..\..\etc\passwd"):
            with self.subTest(node_status=node_status):
                self.bbs.write_config(drop_file=r"\PCB\PCBOARD.SYS", node_status=node_status,
                                      node_count="2")
                code, console = run_door(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"])
                self.assertEqual(code, 0, console.text())
                self.assertNotIn("root", console.text())
                self.assertEqual(console.rows()[2:4],
                                 ["  1   (Inactive Node)", "  2   (Inactive Node)"])
                self.assertIn("JANE DOE", console.row(24), "the drop file was read")


if __name__ == "__main__":
    unittest.main()
