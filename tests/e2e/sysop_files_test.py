"""Files the sysop names on the command line, as the door meets them: a --log or an
--api-key-file that is a FIFO, a folder, a device or (for the log) a link is refused at once
with its reason and exit code 2, never waited on and never followed; a key file that others
may read is used, with a warning on stderr and in the run log."""
import os
import subprocess
import sys
import unittest

from door_run import RUN_LIMIT, log_events, run_logged
from fixture_bbs import FixtureBbs, node_record, pcboard14

QUILLON = sys.argv.pop(1)

NOBODY = 65534


def run_option(option, path, user=None):
    """The door with one host option; (exit code, stderr). A hang fails on the time limit."""
    result = subprocess.run([QUILLON, "--console", "none", option, path, "--", "X.CFG"],
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=RUN_LIMIT,
                            preexec_fn=(lambda: os.setuid(user)) if user is not None else None)
    return result.returncode, result.stderr.decode()


class SysopFiles(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        os.mkfifo(self.bbs.host("fifo"))
        self.others = self.bbs.host("others.log")   # another user's file, kept as it was
        with open(self.others, "w") as out:
            out.write("theirs\n")
        os.chown(self.others, NOBODY, NOBODY) if os.geteuid() == 0 else None
        os.symlink(self.others, self.bbs.host("link.log"))
        os.mkdir(self.bbs.host("folder"))

    def test_a_log_or_key_file_that_is_no_regular_file_is_a_wrong_host_option(self):
        fifo = self.bbs.host("fifo")
        cases = [
            ("--log", fifo, "not a regular file (a FIFO)"),
            ("--log", self.bbs.host("link.log"), "not a regular file (a symbolic link)"),
            ("--log", self.bbs.host("folder"), "not a regular file (a folder)"),
            ("--log", "/dev/null", "not a regular file (a character device)"),
            ("--api-key-file", fifo, "not a regular file (a FIFO)"),
            ("--api-key-file", self.bbs.host("folder"), "not a regular file (a folder)"),
            ("--api-key-file", "/dev/zero", "not a regular file (a character device)"),
        ]
        for option, path, reason in cases:
            with self.subTest(option=option, path=path):
                self.assertEqual(run_option(option, path),
                                 (2, f"quillon: {option} {path}: {reason}\n"))
        # A FIFO with a reader at its far end opens, and is refused all the same.
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        self.assertEqual(run_option("--log", fifo),
                         (2, f"quillon: --log {fifo}: not a regular file (a FIFO)\n"))
        self.assertEqual(os.read(reader, 1), b"", "nothing was written into it")
        with open(self.others) as source:
            self.assertEqual(source.read(), "theirs\n")

    def test_a_log_in_a_folder_the_door_may_not_write(self):
        locked = self.bbs.host("locked")
        os.mkdir(locked, 0o555)
        user = None
        if os.geteuid() == 0:   # root writes anywhere: the door runs as nobody
            os.chmod(self.bbs.root, 0o755)
            user = NOBODY
        log = os.path.join(locked, "quillon.log")
        self.assertEqual(run_option("--log", log, user),
                         (2, f"quillon: --log {log}: Permission denied\n"))

    def test_a_key_file_that_others_may_read_is_used_with_a_warning(self):
        self.bbs.write_config()
        self.bbs.write_nodes([node_record("R", " 1", "ALICE", "")])
        self.bbs.write("Pcb/PCBoard.Sys", pcboard14())
        key = self.bbs.host("api.key")
        with open(key, "w") as out:
            out.write("5f3c0ffee\n")
        log = self.bbs.host("quillon.log")
        for mode, warned in [(0o644, True), (0o600, False)]:
            with self.subTest(mode=oct(mode)):
                os.chmod(key, mode)
                if os.path.exists(log):
                    os.unlink(log)
                code, stderr = run_logged(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"], log,
                                          ["--api-key-file", key])
                self.assertEqual(code, 0, stderr)
                warning = (f"warning: --api-key-file {key}: readable by group or others "
                           f"(mode 0644), so the key is not the door's alone; chmod 600 it")
                self.assertEqual(stderr.splitlines(), [f"quillon: {warning}"] if warned else [])
                self.assertEqual(warning in log_events(log), warned)
                self.assertEqual(os.stat(log).st_mode & 0o777, 0o600, "a new log is private")


if __name__ == "__main__":
    unittest.main()
