"""The configuration file named by its host path, as a Linux sysop first types it: absolute,
relative to the current folder, the usage text's own example, with or without a --drive. Its
folder is reached through a drive that holds it, else mapped as a drive of its own, and the
DOS paths inside it keep meaning the configuration's drive. Messages name it as written."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from door_run import log_events, run_door
from fixture_bbs import FixtureBbs, node_record, pcboard14, pcboard14_written_back

QUILLON = sys.argv.pop(1)

# Paths without a drive letter: on whichever drive the configuration is read from.
DRIVE_FREE = dict(drop_file=r"\PCB\PCBOARD.SYS", node_status=r"\PCB\NODES.DAT",
                  logs=[r"\PCB\CALLER.1", r"\PCB\CALLER.2", r"\PCB\CALLER.3"])


class ConfigHostPath(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        for name in ("DOOR.CFG", "DOORCONF.CFG", "doors/DOOR.CFG"):
            self.bbs.write_config(name=name, **DRIVE_FREE)
        self.bbs.write_nodes([node_record("R", " 1", "ALICE")], relative="PCB/NODES.DAT")
        self.drop_file = pcboard14()
        self.bbs.write("PCB/PCBOARD.SYS", self.drop_file)
        self.log = self.bbs.host("run.log")
        # The tests' own folder, outside the board: where a sysop's shell may stand.
        self.elsewhere = tempfile.mkdtemp(prefix="quillon-elsewhere-")
        self.addCleanup(shutil.rmtree, self.elsewhere)

    def serve(self, tail, drive=None, cwd=None, extra=()):
        """The door run as given; it serves the caller and writes the drop file back."""
        code, console = run_door(QUILLON, drive, tail, extra=["--log", self.log, *extra],
                                 cwd=cwd or self.elsewhere)
        self.assertEqual(code, 0, console.text())
        self.assertIn("JANE DOE", console.row(24))
        self.assertEqual(self.bbs.read("PCB/PCBOARD.SYS"), pcboard14_written_back(self.drop_file))
        self.bbs.write("PCB/PCBOARD.SYS", self.drop_file)
        return console

    def test_each_way_of_naming_it_serves_the_caller(self):
        root = self.bbs.root
        cases = (
            ("an absolute host path", [self.bbs.host("DOOR.CFG")], None, None),
            ("a relative host path from its folder", ["DOOR.CFG"], None, root),
            ("a relative host path with a folder", [os.path.basename(root) + "/DOOR.CFG"],
             None, os.path.dirname(root)),
            ("the usage example in its folder", ["DOORCONF.CFG"], None, root),
            # \PCB is on drive C, not beside the file: the file is read through drive C.
            ("a host path inside the given drive", [self.bbs.host("doors/DOOR.CFG")], root, None),
            ("a DOS path on the given drive", [r"C:\DOOR.CFG"], root, None),
            ("a DOS path with a drive's slashes", ["C:/doors/door.cfg"], root, None),
        )
        for name, tail, drive, cwd in cases:
            with self.subTest(name):
                self.serve(tail, drive, cwd)

    def test_the_usage_example_for_local_mode(self):
        def answer(screen, send):
            shown = "\n".join(screen.display)
            for question, keys in (("full complete name? ", b"jane doe\r"), ("(Y/N)? ", b"y\r")):
                if question in shown and question not in answered:
                    answered.append(question)
                    send(keys)
        answered = []
        code, console = run_door(QUILLON, None, ["DOORCONF.CFG", "LOCAL"], cwd=self.bbs.root,
                                 keyboard=answer)
        self.assertEqual(code, 0, console.text())
        self.assertIn("JANE DOE", console.row(24))
        self.assertEqual(self.bbs.read("PCB/PCBOARD.SYS"), self.drop_file, "nothing written back")

    def test_with_a_drop_file_named_by_its_host_path_too(self):
        self.serve([self.bbs.host("DOOR.CFG")],
                   extra=["--dropfile", self.bbs.host("PCB/PCBOARD.SYS")])
        start = [event for event in log_events(self.log) if event.startswith("start:")]
        self.assertEqual(len(start), 1)
        self.assertIn("drop file " + self.bbs.host("PCB/PCBOARD.SYS"), start[0])

    def run_failing(self, tail, drive=None):
        args = [QUILLON, "--console", "none", *(["--drive", "C:" + drive] if drive else []),
                "--", *tail]
        result = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, timeout=30,
                                cwd=self.elsewhere)
        self.assertEqual(result.returncode, 1, result.stderr)
        return result.stderr.decode()

    def test_messages_name_it_as_the_sysop_wrote_it(self):
        missing = self.bbs.host("Missing.cfg")
        for tail, drive, shown in (
                ([missing, "PAUSE"], None, f"Configuration file ( {missing}  ) not found!"),
                ([missing], self.bbs.root, f"Configuration file ( {missing} ) not found!"),
                ([r"c:\Missing.cfg"], self.bbs.root, r"Configuration file ( c:\Missing.cfg )")):
            with self.subTest(tail):
                said = self.run_failing(tail, drive)
                self.assertIn(shown, said)
                self.assertIn(missing + ": No such file or directory", said)

    def test_nothing_outside_its_drive_is_read(self):
        outside = tempfile.mkdtemp(prefix="quillon-outside-")
        self.addCleanup(shutil.rmtree, outside)
        secret = os.path.join(outside, "SECRET.CFG")
        self.bbs.write_config(name="../" + os.path.basename(outside) + "/SECRET.CFG",
                              board="SECRET BOARD", **DRIVE_FREE)
        with open(os.path.join(outside, "PCBOARD.SYS"), "wb") as out:
            out.write(pcboard14({84: b"EVE".ljust(25)}))
        os.symlink(secret, self.bbs.host("LINKED.CFG"))
        # A configuration whose drop file climbs out of its drive stays on it.
        self.bbs.write_config(name="CLIMB.CFG", **dict(
            DRIVE_FREE, drop_file="..\\..\\" + os.path.basename(outside) + "\\PCBOARD.SYS"))
        for tail, says in (
                ([self.bbs.host("LINKED.CFG")], self.bbs.host("LINKED.CFG") + ": it lies outside"),
                ([self.bbs.host("PCB/../CLIMB.CFG")], "Could not find")):
            with self.subTest(tail):
                said = self.run_failing(tail)
                self.assertIn(says, said)
                self.assertNotIn("SECRET", said)
                self.assertNotIn("EVE", said)


if __name__ == "__main__":
    unittest.main()
