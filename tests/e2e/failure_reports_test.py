"""Failures where a BBS runs the door without a console: the message and its cause on stderr,
the exit code, and the run log's lines; the same messages on the sysop's screen when a console
shows it. A drop file that cannot be written back, and several doors sharing one log."""
import os
import re
import socket
import struct
import subprocess
import sys
import tempfile
import unittest

from door_run import RUN_LIMIT, STAMP, log_events, program_as_other_user, run_door, run_logged
from fixture_bbs import FixtureBbs, node_record, pcboard14

QUILLON = sys.argv.pop(1)

REMOTE = {13: b" 2400", 18: b" 2400", 125: b"1"}  # a caller on COM1 at 2400


def run_quiet(drive, tail, log, extra=(), user=None, program=QUILLON):
    return run_logged(program, drive, tail, log, extra, user)


class FailureReports(unittest.TestCase):
    def setUp(self):
        self.fresh_bbs()

    def fresh_bbs(self):
        """A board whose local caller would be served: each case then breaks one thing."""
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write_config()
        self.bbs.write_nodes([node_record("R", " 1", "ALICE", "")])
        self.bbs.write("Pcb/PCBoard.Sys", pcboard14())
        self.log = self.bbs.host("quillon.log")

    def host(self, relative):
        return self.bbs.host(relative)

    def cases(self):
        """(name, make the fixture, command tail, lines of the message, exit code, log lines
        beside the failure's). The first line is the system's own text, the next its cause."""
        missing = ": No such file or directory"

        def drop(fields, length=128):
            return lambda: self.bbs.write("Pcb/PCBoard.Sys", pcboard14(fields)[:length])

        def drop_folder():
            os.remove(self.host("Pcb/PCBoard.Sys"))
            os.makedirs(self.host("Pcb/PCBoard.Sys"))

        return [
            ("no configuration file", lambda: None, [r"C:\NOPE.CFG"],
             [r"Configuration file ( C:\NOPE.CFG ) not found!", self.host("NOPE.CFG") + missing],
             1, []),
            ("a drop file that cannot be read", drop_folder, [r"C:\DOOR.CFG"],
             [r"Could not find ( C:\PCB\PCBOARD.SYS )!",
              self.host("Pcb/PCBoard.Sys") + ": Is a directory"], 1, []),
            ("a drop file under 126 bytes", drop(REMOTE, 100), [r"C:\DOOR.CFG"],
             ["Error -1 opening comm port",
              "port number 0 (PCBOARD.SYS byte 125; the file has only 100 of its 128 bytes): "
              "the driver serves ports 1 to 16"], 1, []),
            ("a port speed the driver refuses", drop({**REMOTE, 13: b"57601"}),
             [r"C:\DOOR.CFG"],
             ["Error -2 opening comm port",
              "port speed 57601 (PCBOARD.SYS bytes 13-17 or 18-22): unknown to the driver"],
             1, []),
            ("a locked speed the driver refuses", drop(REMOTE), [r"C:\DOOR.CFG", "LOCKED:1"],
             ["Error -2 opening comm port",
              "port speed 1 (the option word LOCKED:1): unknown to the driver"], 1, []),
            ("local mode with nobody at the keyboard", lambda: None, [r"C:\DOOR.CFG", "LOCAL"],
             ["Local mode needs someone at the sysop's keyboard!",
              "there is no console to type at"], 1, []),
            ("a configuration that ends early",
             lambda: self.bbs.write_config(lines=[r"C:\PCB\PCBOARD.SYS", "B", "S", "S", ""]),
             [r"C:\DOOR.CFG"], [r"Configuration file ( C:\DOOR.CFG ) ends before line 6!"], 1,
             ["start: node 2, caller JANE DOE, PCB14, drop file C:\\PCB\\PCBOARD.SYS, local",
              None, "end: failure"]),
        ]

    def test_each_failure_on_stderr_in_the_log_and_in_the_exit_code(self):
        for k in range(len(self.cases())):
            self.fresh_bbs()  # the cases name its paths
            name, make, tail, message, code, around = self.cases()[k]
            with self.subTest(name):
                make()
                exit_code, stderr = run_quiet(self.bbs.root, tail, self.log)
                self.assertEqual(exit_code, code, stderr)
                self.assertEqual(stderr.splitlines(), ["quillon: " + line for line in message])
                failure = "failure: " + "; ".join(message)
                expected = [failure if line is None else line for line in around] or [failure]
                self.assertEqual(log_events(self.log), expected + [f"exit code {code}"])

    def test_the_same_failures_stay_readable_on_the_console(self):
        for k in range(len(self.cases())):
            self.fresh_bbs()
            name, make, tail, message, _, _ = self.cases()[k]
            if "keyboard" in name:
                continue  # a console is a keyboard
            with self.subTest(name):
                make()
                code, console = run_door(QUILLON, self.bbs.root, tail)
                self.assertEqual(code, 1)
                shown = "".join(console.rows())
                for line in message:
                    self.assertIn(line, shown, console.text())

    def test_stderr_that_is_the_callers_line_stays_quiet(self):
        caller, door_end = socket.socketpair()
        with caller, door_end:
            result = subprocess.run(
                [QUILLON, "--drive", "C:" + self.bbs.root, "--line", "stdio", "--log", self.log,
                 "--", r"C:\NOPE.CFG"],
                stdin=door_end, stdout=door_end, stderr=door_end, timeout=RUN_LIMIT)
            door_end.close()
            caller.settimeout(RUN_LIMIT)
            self.assertEqual(caller.recv(4096), b"", "nothing reached the caller")
        self.assertEqual(result.returncode, 1)
        self.assertTrue(log_events(self.log)[0].startswith(r"failure: Configuration file ("))

    def test_a_run_that_ends_well_logs_its_start_warnings_and_end(self):
        # A node status file that is not there is made; one that is a folder is warned of.
        os.remove(self.host("Pcb/Nodes.Dat"))
        os.mkdir(self.host("Pcb/Nodes.Dat"))
        # A configuration file saved by a Windows editor starts with a byte order mark.
        self.bbs.write("DOOR.CFG", b"\xef\xbb\xbf" + self.bbs.read("DOOR.CFG"))
        for name, drop_file, events, warning in [
            ("local", pcboard14(),
             ["start: node 2, caller JANE DOE, PCB14, drop file C:\\PCB\\PCBOARD.SYS, local",
              "end: normal"], []),
            ("time up", pcboard14({109: struct.pack("<h", 0)}),
             ["start: node 2, caller JANE DOE, PCB14, drop file C:\\PCB\\PCBOARD.SYS, local",
              "end: time up"], []),
            ("remote without its line", pcboard14(REMOTE),
             ["start: node 2, caller JANE DOE, PCB14, drop file C:\\PCB\\PCBOARD.SYS, "
              "COM1 at 2400", "end: carrier lost"],
             ["COM1 has no carrier as the door starts: no caller's line leads to it"]),
        ]:
            with self.subTest(name):
                if os.path.exists(self.log):
                    os.remove(self.log)
                self.bbs.write("Pcb/PCBoard.Sys", drop_file)
                code, stderr = run_quiet(self.bbs.root, [r"C:\DOOR.CFG"], self.log)
                self.assertEqual(code, 0, stderr)
                nodes = (r"Node status file ( C:\PCB\NODES.DAT ) cannot be read, so every node "
                         "shows as inactive: " + self.host("Pcb/Nodes.Dat") +
                         ": Is a directory")
                warnings = warning + [nodes]
                self.assertEqual(stderr.splitlines(), [f"quillon: warning: {w}" for w in warnings])
                logged = log_events(self.log)
                self.assertEqual(logged[-2:], [events[-1], "exit code 0"])
                self.assertIn(events[0], logged)
                self.assertEqual(sorted(logged[:-2]), sorted([events[0]] +
                                                              [f"warning: {w}" for w in warnings]))

    def test_a_drop_file_that_cannot_be_written_back_fails_the_run(self):
        # Root writes anywhere: the door runs as somebody the drop file's folder refuses.
        program, user = program_as_other_user(self, QUILLON, self.bbs.root)
        before = self.bbs.read("Pcb/PCBoard.Sys")
        os.chmod(self.bbs.root, 0o755)
        os.chmod(self.host("Pcb"), 0o555)
        os.chmod(self.host("Pcb/PCBoard.Sys"), 0o444)
        self.addCleanup(os.chmod, self.host("Pcb"), 0o755)
        logs = tempfile.TemporaryDirectory(prefix="quillon-log-")
        self.addCleanup(logs.cleanup)
        os.chmod(logs.name, 0o777)
        log = os.path.join(logs.name, "quillon.log")
        code, stderr = run_quiet(self.bbs.root, [r"C:\DOOR.CFG"], log, user=user,
                                 program=program)
        message = [r"Drop file ( C:\PCB\PCBOARD.SYS ) not written back!",
                   self.host("Pcb/PCBoard.Sys") + ": Permission denied"]
        self.assertEqual(code, 1, stderr)
        self.assertEqual(stderr.splitlines(), ["quillon: " + line for line in message])
        self.assertEqual(log_events(log)[-3:],
                         ["failure: " + "; ".join(message), "end: normal", "exit code 1"])
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), before, "the old file untouched")

    def test_several_doors_share_one_log_line_by_line(self):
        doors = [subprocess.Popen(
            [QUILLON, "--drive", "C:" + self.bbs.root, "--console", "none", "--log", self.log,
             "--", r"C:\DOOR.CFG"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(12)]
        for door in doors:
            self.assertEqual(door.wait(timeout=RUN_LIMIT), 0)
        with open(self.log, encoding="cp437") as source:
            lines = source.read().splitlines()
        by_door = {}
        for line in lines:
            match = re.match(STAMP + "(.*)$", line)
            self.assertIsNotNone(match, line)
            by_door.setdefault(int(match.group(1)), []).append(match.group(2))
        self.assertEqual(sorted(by_door), sorted(door.pid for door in doors))
        for events in by_door.values():
            self.assertEqual(events[0][:6], "start:")
            self.assertEqual(events[-2:], ["end: normal", "exit code 0"])


if __name__ == "__main__":
    unittest.main()
