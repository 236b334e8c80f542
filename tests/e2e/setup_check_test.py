"""quillon --check: a report of what the door takes each configuration line to be, the caller
and the table's rows, with what a sysop must look at marked; nothing written, no line opened,
no console drawn; exit 0 only when a run would serve a caller."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

QUILLON = sys.argv.pop(1)
DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo")
PROBLEM = "  !! "


def snapshot(root):
    """Every file under `root` with its bytes and modification time."""
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as source:
                files[path] = (source.read(), os.stat(path).st_mtime_ns)
    return files


class SetupCheck(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="quillon-check-")
        self.addCleanup(shutil.rmtree, self.root)
        shutil.copytree(DEMO, self.root, dirs_exist_ok=True)
        self.config = os.path.join(self.root, "Quillon.Cfg")

    def edit_config(self, change):
        with open(self.config, newline="") as source:
            lines = source.read().split("\r\n")
        change(lines)
        with open(self.config, "w", newline="") as out:
            out.write("\r\n".join(lines))

    def check(self, *extra, tail=(r"C:\QUILLON.CFG",)):
        before = snapshot(self.root)
        result = subprocess.run([QUILLON, "--check", "--drive", "C:" + self.root, *extra, "--",
                                 *tail], stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=30, env=dict(os.environ, LANG="C.UTF-8"))
        self.assertEqual(snapshot(self.root), before, "a check writes nothing")
        self.assertEqual(result.stderr, b"")
        return result.returncode, result.stdout.decode()

    def problems(self, report):
        return [line[len(PROBLEM):] for line in report.splitlines() if line.startswith(PROBLEM)]

    def test_the_demo_board(self):
        log = os.path.join(self.root, "run.log")
        code, report = self.check("--log", log)
        self.assertEqual(code, 0, report)
        self.assertFalse(os.path.exists(log), "not even the run log is made")
        for shown in [
            "the drop file, PCBoard 14 PCBOARD.SYS (PCB14)",
            "= " + os.path.join(self.root, "Pcb", "PCBoard.Sys"),
            "the node file: node status records of 53 bytes, one per node",
            "status U: Uploading a file",
            "the number of nodes: 9",
            "the caller log of node 8",
            "ADA LOVELACE on node 2, local, ANSI",
            "Who's on Quillon Demo BBS",
            "  2   Checking whose online   ADA LOVELACE (ONLINE)",
            "  3   In a door               BOB JONES - LORD",
            "The door would serve a caller (exit code 0).",
        ]:
            self.assertIn(shown, report)
        # The demo's node 9 has never had a caller.
        self.assertEqual(self.problems(report), [
            "the caller log of node 9 is missing: " + os.path.join(self.root, "Pcb", "CALLER.9")
            + ": No such file or directory"])

    def test_a_caller_log_line_missing(self):
        self.edit_config(lambda lines: lines.pop(21))  # node 3's
        code, report = self.check()
        self.assertEqual(code, 1, report)
        problems = self.problems(report)
        self.assertIn("the file ends at line 27, but line 19 asks for 28 lines (9 caller logs "
                      "after it): 1 missing", problems)
        self.assertIn("line 22 names the log of node 4, not of node 3: the line of node 3 is "
                      "missing, so lines 22 on are shifted", problems)
        self.assertIn(r"Configuration file ( C:\QUILLON.CFG ) ends before line 28!", problems)
        self.assertTrue(report.endswith("The door would not serve a caller (exit code 1).\n"))

    def test_a_status_line_missing_shifts_the_node_count(self):
        self.edit_config(lambda lines: lines.pop(9))  # status E
        code, report = self.check()
        self.assertEqual(code, 1, report)
        self.assertIn("line 19 should hold the number of nodes, but line 18 does: 1 line(s) "
                      "missing above it, so lines 6 to 18 hold the texts of other lines",
                      self.problems(report))

    def test_paths_on_an_unmapped_drive_and_unclosed_codes(self):
        def change(lines):
            lines[19] = r"Q:\PCB\CALLER.1"
            lines[16] = "@X0EUp@loading"
        self.edit_config(change)
        code, report = self.check()
        self.assertEqual(code, 0, "a caller is served all the same")
        self.assertIn("status U: [yellow on black]Up[an @ without its closing @: it and the next "
                      "character show nothing]oading", report)
        problems = self.problems(report)
        self.assertIn("the caller log of node 1: drive Q: is not mapped (give --drive Q:DIR)",
                      problems)
        self.assertIn('line 17: an "@" is never closed', problems)
        # The drop file on such a drive serves nobody.
        self.edit_config(lambda lines: lines.__setitem__(0, r"Q:\PCBOARD.SYS"))
        code, report = self.check()
        self.assertEqual(code, 1, report)
        self.assertIn("the drop file: drive Q: is not mapped (give --drive Q:DIR)",
                      self.problems(report))
        self.assert_node_rows_after_a_failed_drop_file(report)

    def assert_node_rows_after_a_failed_drop_file(self, report):
        """The node file does not depend on the caller: its rows are shown all the same, once,
        before the verdict."""
        self.assertEqual(report.count("Table\n"), 1, report)
        table = report.index("Table\n")
        self.assertLess(report.index("  1   "), report.index("The door would not serve a caller"))
        self.assertGreater(report.index("  1   "), table)

    def test_a_remote_caller_and_a_port_the_driver_refuses(self):
        """The caller's port is opened as a run opens it (no line behind it): its settings are
        checked too."""
        path = os.path.join(self.root, "Pcb", "PCBoard.Sys")
        with open(path, "r+b") as drop:
            for offset, value in ((13, b"38400"), (18, b"38400"), (125, b"1")):
                drop.seek(offset)
                drop.write(value)
        code, report = self.check()
        self.assertEqual(code, 0, report)
        self.assertIn("ADA LOVELACE on node 2, remote on COM1 at 38400 bit/s", report)
        self.assertIn("  2   Checking whose online   ADA LOVELACE (ONLINE)", report)
        code, report = self.check(tail=(r"C:\QUILLON.CFG", "LOCKED:57601"))
        self.assertEqual(code, 1, report)
        self.assertEqual(self.problems(report)[-2:], [
            "Error -2 opening comm port",
            "port speed 57601 (the option word LOCKED:57601): unknown to the driver"])
        self.assert_node_rows_after_a_failed_drop_file(report)

    def test_an_enigma_board_that_cannot_be_reached(self):
        """The door serves all the same, every node inactive, and the report says why."""
        closed = socket.socket()
        closed.bind(("127.0.0.1", 0))
        port = closed.getsockname()[1]
        closed.close()
        self.edit_config(lambda lines: lines.__setitem__(5, f"http://127.0.0.1:{port}"))
        code, report = self.check()
        self.assertEqual(code, 0, report)
        self.assertIn("the node file: ENiGMA\u00bd's node list from its web server", report)
        self.assertIn(f"Node list ( http://127.0.0.1:{port}/_enig/api/v1/system/nodes ) cannot "
                      "be read, so every node shows as inactive: connection refused",
                      self.problems(report))
        self.assertIn("  1   (Inactive Node)", report)

    def test_outside_text_reaches_the_terminal_as_glyphs_only(self):
        """A user name in the node file holding escape sequences is shown, never obeyed."""
        path = os.path.join(self.root, "Pcb", "Nodes.Dat")
        with open(path, "r+b") as nodes:
            nodes.seek(4)
            nodes.write(b"\x1b[2J\x1b]0;owned\x07EVIL".ljust(25))
        code, report = self.check()
        self.assertEqual(code, 0, report)
        self.assertNotIn("\x1b", report)
        self.assertNotIn("\x07", report)
        self.assertIn("EVIL", report)

    def test_a_handed_drop_file_and_the_option_words(self):
        self.edit_config(lambda lines: lines.__setitem__(0, "-"))
        node = tempfile.mkdtemp(prefix="quillon-node-")
        self.addCleanup(shutil.rmtree, node)
        shutil.copy(os.path.join(self.root, "Pcb", "PCBoard.Sys"), os.path.join(node, "drop"))
        code, report = self.check("--dropfile", os.path.join(node, "drop"),
                                  tail=(r"C:\QUILLON.CFG", "PCB121"))
        self.assertIn("not used: --dropfile names the drop file", report)
        self.assertIn(r"the drop file Z:\DROP, PCBoard 12 PCBOARD.SYS, the caller on COM1 "
                      "(PCB121)", report)
        self.assertIn("= " + os.path.join(os.path.realpath(node), "drop"), report)
        code, report = self.check("--dropfile", os.path.join(node, "drop"))
        self.assertEqual(code, 0, report)
        self.assertIn("ADA LOVELACE on node 2", report)


if __name__ == "__main__":
    unittest.main()
