"""The door reads each node record under a lock of exactly its bytes while another process
rewrites the records under the same locks: every row shows one whole record. The lock is a
reader's: another door reading the record at the same time does not keep it out."""
import subprocess
import sys
import unittest
from pathlib import Path

from door_run import run_door
from fixture_bbs import FixtureBbs, node_record, pcboard14

QUILLON = sys.argv.pop(1)
WRITER = str(Path(__file__).with_name("node_writer.py"))
NODES = 8
RUNS = 25


def start_writer(*args):
    writer = subprocess.Popen([sys.executable, WRITER, *args], stdout=subprocess.PIPE, text=True)
    assert writer.stdout.readline().strip() == "ready"
    return writer


def stop(writer):
    writer.kill()
    writer.wait(timeout=10)
    writer.stdout.close()


class NodeRecordLocking(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write("Pcb/PCBoard.Sys", pcboard14())
        self.bbs.write_config(node_count=str(NODES))
        self.bbs.write_nodes([node_record("R", f"{k:2}", "ALPHA USER", "first version")
                              for k in range(1, NODES + 1)])

    def test_rows_are_never_a_mix_of_two_records(self):
        whole = {}
        for k in range(1, NODES + 1):
            whole[k] = {
                f"  {k}   Reading mail            ALPHA USER (first version)",
                f"  {k}   Transferring            BRAVO PERSON (second version)",
            }
        writer = start_writer("rewrite", self.bbs.host("Pcb/Nodes.Dat"), str(NODES))
        self.addCleanup(stop, writer)
        seen = set()
        for run in range(RUNS):
            code, console = run_door(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"])
            shown = NODES
            if code != 0:
                # A writer descheduled while it holds a record (a loaded machine) can outlast
                # DOS's retries: the door then says so and ends, and the rows before are whole.
                stopped = [k for k in range(1, NODES + 1)
                           if f"record {k} stays locked!" in console.row(2 + k)]
                self.assertTrue(stopped, console.text())
                shown = stopped[0] - 1
            for k in range(1, shown + 1):
                row = console.row(2 + k)
                self.assertIn(row, whole[k], f"run {run}, node {k}")
                seen.add(row)
        self.assertGreater(len(seen), NODES, "the writer changed records while the door ran")

    def test_a_record_that_stays_locked_ends_the_door(self):
        holder = start_writer("hold", self.bbs.host("Pcb/Nodes.Dat"), "2")
        self.addCleanup(stop, holder)
        code, console = run_door(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"])
        self.assertEqual(code, 1, "the caller could not be served")
        self.assertEqual(console.row(3), "  1   Reading mail            ALPHA USER (first version)")
        self.assertEqual(console.row(4), r"Node status file ( C:\PCB\NODES.DAT ) record 2 stays locked!")
        self.assertEqual(console.colour(4, 1), 12)
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys")[2:4], b"0 ", "the exit sequence ran")

    def test_another_door_reading_a_record_does_not_keep_the_door_out(self):
        reader = start_writer("read", self.bbs.host("Pcb/Nodes.Dat"), "2")
        self.addCleanup(stop, reader)
        code, console = run_door(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"])
        self.assertEqual(code, 0, console.text())
        self.assertEqual(console.row(4), "  2   Reading mail            ALPHA USER (first version)")


if __name__ == "__main__":
    unittest.main()
