"""A door on a machine out of process ids: no thread can start. It ends as a failure, with the
cause on stderr and in the run log and exit code 1; once the session exists the drop file is
written back. Root is never out of process ids, so as root the door runs as user nobody."""
import os
import resource
import socket
import subprocess
import sys
import unittest

from door_run import RUN_LIMIT, emulated, log_events, program_as_other_user
from fixture_bbs import FixtureBbs, node_record, pcboard14, pcboard14_written_back, text_file

QUILLON = sys.argv.pop(1)

NO_THREADS = ": cannot start its thread: Resource temporarily unavailable"
REMOTE = {13: b" 2400", 18: b" 2400", 125: b"1"}  # a caller on COM1 at 2400
DOOR32 = ["2", "{fd}", "38400", "Mystic BBS 1.12", "417", "Jane Doe", "Jdoe", "110", "45", "1",
          "2"]


@unittest.skipIf(emulated(QUILLON), "qemu-user needs threads of its own, which the limit refuses")
class ResourceFailures(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.program, self.user = program_as_other_user(self, QUILLON, self.bbs.root)
        self.bbs.write_nodes([node_record("R", " 1", "ALICE", "")])
        self.log = self.bbs.host("quillon.log")

    def run_door(self, extra=(), pass_fds=()):
        """The door with one process id to its user, its own: (exit code, stderr lines)."""
        for folder, _, names in os.walk(self.bbs.root):
            os.chmod(folder, 0o777)  # the write-back's new copy, the run log
            for name in names:
                os.chmod(os.path.join(folder, name), 0o666)

        def limit():
            if self.user is not None:
                os.setuid(self.user)
            resource.setrlimit(resource.RLIMIT_NPROC, (1, 1))

        # LeakSanitizer's check at the end needs a thread of its own, which this door cannot
        # have.
        env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        result = subprocess.run(
            [self.program, "--drive", "C:" + self.bbs.root, "--console", "none", "--log",
             self.log, *extra, "--", r"C:\DOOR.CFG"],
            stdin=subprocess.DEVNULL, capture_output=True, timeout=RUN_LIMIT, preexec_fn=limit,
            pass_fds=pass_fds, env=env)
        return result.returncode, result.stderr.decode().splitlines()

    def assert_failure(self, code, stderr, message, events):
        self.assertEqual(code, 1, stderr)
        self.assertEqual(stderr, ["quillon: " + line for line in message])
        self.assertEqual(log_events(self.log)[-len(events) - 2:],
                         events[:1] + ["failure: " + "; ".join(message)] + events[1:] +
                         ["exit code 1"])

    def test_a_fetch_in_the_session_ends_it_and_writes_the_drop_file_back(self):
        self.bbs.write_config(node_status="http://127.0.0.1:9")
        before = pcboard14()
        self.bbs.write("Pcb/PCBoard.Sys", before)
        code, stderr = self.run_door()
        url = "http://127.0.0.1:9/_enig/api/v1/system/nodes"
        self.assert_failure(code, stderr, [
            f"Node list ( {url} ) cannot be read: the web client cannot start the request: "
            "Resource temporarily unavailable"],
            ["start: node 2, caller JANE DOE, PCB14, drop file C:\\PCB\\PCBOARD.SYS, local",
             "end: failure"])
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), pcboard14_written_back(before))

    def test_a_caller_line_ends_the_door_before_its_session(self):
        """A named line starts before the program, a handed-over one in its start-up: neither
        has a session whose drop file could be written back."""
        caller, door_end = socket.socketpair()
        self.addCleanup(caller.close)
        self.addCleanup(door_end.close)
        fd = door_end.fileno()
        door32 = text_file([line.format(fd=fd) for line in DOOR32], end="\n")
        for name, drop_file, contents, extra, message in [
            ("named", r"C:\PCB\PCBOARD.SYS", pcboard14(REMOTE), ["--line", f"fd:{fd}"],
             [f"cannot open line fd:{fd}{NO_THREADS}"]),
            ("handed over", r"C:\NODE2\DOOR32.SYS", door32, [],
             [f"The caller's connection (DOOR32.SYS line 2: {fd}) cannot be used",
              f"cannot open line fd:{fd}{NO_THREADS}"]),
        ]:
            with self.subTest(name):
                if os.path.exists(self.log):
                    os.remove(self.log)
                self.bbs.write_config(drop_file=drop_file)
                relative = drop_file[3:].replace("\\", "/").replace("PCB/PCBOARD", "Pcb/PCBoard")
                self.bbs.write(relative, contents)
                code, stderr = self.run_door(extra, pass_fds=[fd])
                self.assert_failure(code, stderr, message, [])
                self.assertEqual(self.bbs.read(relative), contents)


if __name__ == "__main__":
    unittest.main()
