"""--dropfile: the drop file as the BBS names it, a host path, in place of configuration line 1.
One configuration serves every node: each run reads and writes back its own node's file,
whether that file lies inside a drive or in a folder the door maps as a drive of its own."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from door_run import run_door
from fixture_bbs import (DOOR_SYS, FixtureBbs, node_record, pcboard14, pcboard14_written_back,
                         text_file, with_lines)

QUILLON = sys.argv.pop(1)


class DropFileOption(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        # Line 1 is a placeholder: nothing of it is read.
        self.bbs.write_config(drop_file="-", node_count="2")
        self.bbs.write_nodes([node_record("D", " 1", "ALICE"), node_record("D", " 2", "BOB")])
        self.log = self.bbs.host("run.log")
        # A BBS whose node folders lie outside the door's drive.
        self.outside = tempfile.mkdtemp(prefix="quillon-nodes-")
        self.addCleanup(shutil.rmtree, self.outside)

    def run_node(self, drop_path, *words):
        code, console = run_door(QUILLON, self.bbs.root, [r"C:\DOOR.CFG", *words],
                                 extra=["--dropfile", drop_path, "--log", self.log])
        self.assertEqual(code, 0, console.text())
        return console

    def start_lines(self):
        with open(self.log) as lines:
            return [line.split("] ", 1)[1] for line in lines.read().splitlines()
                    if "] start:" in line]

    def test_each_node_reads_and_writes_back_its_own_file(self):
        for where in ("inside drive C", "a drive of its own"):
            with self.subTest(where):
                os.truncate(self.log, 0) if os.path.exists(self.log) else None
                written = {}
                for node, caller in ((1, b"JANE DOE"), (2, b"JOHN ROE")):
                    folder = (self.bbs.host(f"node{node}") if where == "inside drive C"
                              else os.path.join(self.outside, f"node{node}"))
                    os.makedirs(folder, exist_ok=True)
                    path = os.path.join(folder, "pcboard.sys")
                    before = pcboard14({84: caller.ljust(25), 111: bytes([node])})
                    with open(path, "wb") as out:
                        out.write(before)
                    console = self.run_node(path)
                    self.assertIn(caller.decode(), console.row(24))
                    self.assertIn("Checking whose online", console.row(2 + node))
                    written[path] = pcboard14_written_back(before)
                for path, expected in written.items():
                    with open(path, "rb") as source:
                        self.assertEqual(source.read(), expected, path)
                self.assertEqual(
                    self.start_lines(),
                    [f"start: node {node}, caller {name}, PCB14, drop file {path}, local"
                     for (node, name), path in zip(((1, "JANE DOE"), (2, "JOHN ROE")), written)])

    def test_the_layout_follows_the_name_or_the_option_words(self):
        path = os.path.join(self.outside, "door.sys")
        with open(path, "wb") as out:
            out.write(text_file(with_lines(DOOR_SYS, {1: "COM0:"})))
        self.assertIn("JANE DOE", self.run_node(path).row(24))
        self.assertIn("DOORSYS", self.start_lines()[-1])
        # Any name, with the word that says its layout.
        renamed = os.path.join(self.outside, "node7.drop")
        os.rename(path, renamed)
        self.assertIn("JANE DOE", self.run_node(renamed, "DOORSYS").row(24))
        self.assertIn(f"DOORSYS, drop file {renamed}", self.start_lines()[-1])

    def test_a_path_that_cannot_be_handed_over(self):
        for path, says in ((os.path.join(self.outside, "missing", "door.sys"),
                            "No such file or directory"),
                           (self.outside + "/", "names a folder")):
            with self.subTest(path):
                result = subprocess.run(
                    [QUILLON, "--drive", "C:" + self.bbs.root, "--console", "none",
                     "--dropfile", path, "--", r"C:\DOOR.CFG"],
                    stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
                self.assertEqual(result.returncode, 2)
                self.assertIn(says, result.stderr.decode())


if __name__ == "__main__":
    unittest.main()
