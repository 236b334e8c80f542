"""quillon --check: a report of what the door takes each configuration line to be, the caller
and the table's rows, with what a sysop must look at marked; nothing written, no line opened,
no console drawn; exit 0 exactly when a run would serve a caller, as a real run of the door on
the same board shows. Root may write everything, so as root both run as user nobody."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

from door_run import log_events, program_as_other_user, run_logged
from fixture_bbs import DOOR_SYS, synchronet_node, text_file

QUILLON = sys.argv.pop(1)
DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo")
PROBLEM = "  !! "
COLUMNS = 80
# Long enough that the report's paths must wrap.
BOARD = "a-board-folder-long-enough-to-wrap-the-report"


def unwrapped(report):
    """The report's lines as they were before they were cut to 80 columns: a line continues
    the one before when it starts two columns in from that one's words and its first word (a
    path cut after a separator: with its rest) did not fit there."""
    physical = report.splitlines()

    def first_word(i):
        word = physical[i].strip().split(" ")[0]
        if (word == physical[i].strip() and word.endswith(("/", "\\")) and
                i + 1 < len(physical)):
            word += first_word(i + 1)
        return word

    lines = []
    for i, line in enumerate(physical):
        if lines and line.strip():
            before, last = lines[-1], physical[i - 1]
            start = len(before) - len(before.lstrip(" "))
            start += 3 if before[start:].startswith("!! ") else 0
            indent = min(start + 2, COLUMNS // 4)
            at_separator = last.endswith(("/", "\\"))
            if (len(line) - len(line.lstrip(" ")) == indent and
                    (at_separator or len(last) + 1 + len(first_word(i)) > COLUMNS)):
                lines[-1] = before + ("" if at_separator else " ") + line.strip()
                continue
        lines.append(line)
    return lines


def problems(report):
    return [line[len(PROBLEM):] for line in unwrapped(report) if line.startswith(PROBLEM)]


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
        report = result.stdout.decode()
        for line in report.splitlines():
            self.assertLessEqual(len(line), COLUMNS, line)
        return result.returncode, "\n".join(unwrapped(report)) + "\n"

    def problems(self, report):
        return problems(report)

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
        # The demo's node 9 has never had a caller: no log yet, no record yet.
        self.assertEqual(self.problems(report), [])
        self.assertIn("does not exist yet: " + os.path.join(self.root, "Pcb", "CALLER.9"), report)
        self.assertIn("the node file holds 8 records of 53 bytes, but line 19 asks for 9 nodes: "
                      "node 9 shows as inactive", report)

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
        self.assertNotIn("would serve a caller (exit code 0)", report)

    def test_a_status_line_missing_shifts_the_node_count(self):
        self.edit_config(lambda lines: lines.pop(9))  # status E
        code, report = self.check()
        self.assertEqual(code, 0, "the door serves a table of the wrong lines")
        self.assertIn("Look at the lines marked !! all the same.", report)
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


def remove(path):
    os.remove(path)


def make_folder(path):
    os.remove(path)
    os.mkdir(path)


def unreadable(path):
    os.chmod(path, 0)


def cut_to(size):
    return lambda path: os.truncate(path, size)


def read_only(path):
    """The drop file and its folder: the door's user may read them, not write."""
    os.chmod(path, 0o444)
    os.chmod(os.path.dirname(path), 0o555)


class Board:
    """The demo board, under a long folder name, that user nobody may change throughout."""

    def __init__(self, test):
        self.top = tempfile.mkdtemp(prefix="quillon-check-")
        test.addCleanup(self.cleanup)
        os.chmod(self.top, 0o755)
        self.root = os.path.join(self.top, BOARD)
        shutil.copytree(DEMO, self.root)
        self.writable()
        self.config = self.host("Quillon.Cfg")

    def writable(self):
        for folder, _, names in os.walk(self.root):
            os.chmod(folder, 0o777)
            for name in names:
                os.chmod(os.path.join(folder, name), 0o666)

    def cleanup(self):
        self.writable()
        shutil.rmtree(self.top)

    def host(self, relative):
        return os.path.join(self.root, relative)

    def edit_config(self, change):
        with open(self.config, newline="") as source:
            lines = source.read().split("\r\n")
        change(lines)
        with open(self.config, "w", newline="") as out:
            out.write("\r\n".join(lines))

    def write(self, relative, data):
        with open(self.host(relative), "wb") as out:
            out.write(data)
        os.chmod(self.host(relative), 0o666)


def nodes_12_9(board):
    def change(lines):
        lines[18:] = ["12.9"] + [r"C:\PCB\CALLER.%d" % k for k in range(1, 13)] + [""]
    board.edit_config(change)


def synchronet_board(cut=None):
    """Node file NODE.DAB: its rows never use a caller log, so the recipes' "-" lines are no
    problem; a node.dab cut inside a record is."""
    def change(board):
        board.write("Pcb/node.dab", synchronet_node(0) * 9 if cut is None else
                    (synchronet_node(0) * 9)[:cut])
        def lines_of(lines):
            lines[5] = r"C:\PCB\NODE.DAB"
            lines[19:28] = ["-"] * 9
        board.edit_config(lines_of)
    return change


def broken(relative, how):
    return lambda board: how(board.host(relative))


def drop_file_named(name, data=None):
    def change(board):
        with open(board.host("Pcb/PCBoard.Sys"), "rb") as source:
            old = source.read()
        os.remove(board.host("Pcb/PCBoard.Sys"))
        board.write("Pcb/" + name, old if data is None else data)
        board.edit_config(lambda lines: lines.__setitem__(0, "C:\\PCB\\" + name.upper()))
    return change


# (case, how the board is broken, option words, what the BBS does before the real run, the
# exit code of both, what the report marks with !! (None: nothing at all), what else it shows)
CASES = [
    ("the good board, line 19 12.9", nodes_12_9, [], None, 0, None,
     ["the number of nodes: 12"]),
    ("no configuration file given", lambda board: None, None, None, 1,
     ["No configuration file given!"], []),
    ("drop file not writable", broken("Pcb/PCBoard.Sys", read_only), [], None, 1,
     ["the drop file is not writable, so the door cannot write it back: "], []),
    ("no drop file before the first caller", broken("Pcb/PCBoard.Sys", remove), [],
     "restore drop file", 0, None,
     ["the BBS writes it for each caller: the rest is checked without one",
      "The door would serve a caller once the BBS writes the drop file (exit code 0)."]),
    ("caller-log placeholders of a Synchronet board", synchronet_board(), [], None, 0, None,
     ["node 1's line: not used by this node file's layout"]),
    # The check only reads: the run makes the missing file, every node inactive.
    ("no Nodes.Dat", broken("Pcb/Nodes.Dat", remove), [], None, 0,
     ["the node file is missing: "], []),
    ("Nodes.Dat cut to 100 bytes", broken("Pcb/Nodes.Dat", cut_to(100)), [], None, 0,
     ["the node file holds 1 records of 53 bytes and 47 bytes of one more, but line 19 asks "
      "for 9 nodes: nodes 2 to 9 show as inactive, the caller's own among them"], []),
    ("node.dab cut to 40 bytes", synchronet_board(cut=40), [], None, 0,
     ["the node file holds 2 records of 15 bytes and 10 bytes of one more, but line 19 asks "
      "for 9 nodes: nodes 3 to 9 show as inactive"], []),
    ("a DOOR.SYS named PCBOARD.SYS",
     drop_file_named("PCBOARD.SYS", text_file(["COM0:"] + DOOR_SYS[1:])), [], None, 1,
     ["this looks like a DOOR.SYS: name it so or add the option word DOORSYS"], []),
    ("PCBOARD.SYS bytes named DOOR.SYS", drop_file_named("door.sys"), [], None, 1,
     ["this looks like a PCBOARD.SYS: name it so (with PCB121 or PCB122 for PCBoard 12's)"],
     []),
    ("drop file a folder", broken("Pcb/PCBoard.Sys", make_folder), [], None, 1,
     ["the drop file is a folder: "], []),
    ("drop file not readable", broken("Pcb/PCBoard.Sys", unreadable), [], None, 1,
     ["the drop file is not readable: "], []),
    ("unknown option words", lambda board: None, ["PUASE", "DOORSY"], None, 0,
     ["Option word ( PUASE ) is unknown, so it is ignored",
      "Option word ( DOORSY ) is unknown, so it is ignored"], []),
]


class CheckAgreesWithTheDoor(unittest.TestCase):
    def setUp(self):
        self.program, self.user = program_as_other_user(self, QUILLON,
                                                        tempfile.gettempdir() + "/x")

    def check(self, board, tail):
        before = snapshot(board.root)
        result = subprocess.run(
            [self.program, "--check", "--drive", "C:" + board.root, "--", *tail],
            stdin=subprocess.DEVNULL, capture_output=True, timeout=30,
            env=dict(os.environ, LANG="C.UTF-8"),
            preexec_fn=(lambda: os.setuid(self.user)) if self.user is not None else None)
        self.assertEqual(snapshot(board.root), before, "a check writes nothing")
        report = result.stdout.decode()
        for line in report.splitlines():
            self.assertLessEqual(len(line), COLUMNS, line)
        return result.returncode, report

    def test_the_check_and_a_run_side_by_side(self):
        for name, change, words, before_run, code, marked, shown in CASES:
            with self.subTest(name):
                board = Board(self)
                with open(board.host("Pcb/PCBoard.Sys"), "rb") as source:
                    drop_file = source.read()
                change(board)
                tail = [] if words is None else [r"C:\QUILLON.CFG", *words]
                checked, report = self.check(board, tail)
                if before_run:  # the BBS writes the drop file for its caller
                    board.write("Pcb/PCBoard.Sys", drop_file)
                log = os.path.join(board.root, "run.log")
                ran, stderr = run_logged(self.program, board.root, tail, log, user=self.user)
                self.assertEqual((checked, ran), (code, code), report + stderr)
                verdict = unwrapped(report)[-2 if "!! all the same" in report else -1]
                self.assertEqual(verdict.endswith(f"(exit code {code})."), True, report)
                self.assertEqual("would not serve" in verdict, code != 0, report)
                found = problems(report)
                if marked is None:
                    self.assertEqual(found, [], report)
                for text in marked or []:
                    self.assertTrue(any(line.startswith(text) for line in found), report)
                for text in shown:
                    self.assertIn(text, "\n".join(unwrapped(report)))
                if words:
                    self.assertEqual([e for e in log_events(log) if e.startswith("warning")],
                                     ["warning: " + text for text in marked])


if __name__ == "__main__":
    unittest.main()
