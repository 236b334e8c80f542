"""Files the door reads that are not regular files, or that it may not read: the node status
file, a caller log, the drop file. Each speaks with its reason, on stderr and in the run log;
none is taken as empty or as zeros. Root reads every file, so as root the runs that need a file
the door may not read go as user nobody."""
import os
import stat
import sys
import tempfile
import unittest

from door_run import log_events, program_as_other_user, run_logged
from fixture_bbs import FixtureBbs, door_log_text, node_record, pcboard14

QUILLON = sys.argv.pop(1)

NODES = r"C:\PCB\NODES.DAT"
CALLER_LOG = r"C:\PCB\CALLER.1"
DROP_FILE = r"C:\PCB\PCBOARD.SYS"


def folder(path):
    os.remove(path)
    os.mkdir(path)


def fifo(path):
    os.remove(path)
    os.mkfifo(path)


def unreadable(path):
    os.chmod(path, 0)


class UnreadableFiles(unittest.TestCase):
    def setUp(self):
        self.program, self.user = program_as_other_user(self, QUILLON)

    def run_board(self, relative, make, as_other):
        """A board whose node 1 is in a door, `relative` broken by `make`: (exit code, stderr
        lines, the run log's events)."""
        bbs = FixtureBbs()
        self.addCleanup(bbs.cleanup)
        bbs.write_config()
        bbs.write_nodes([node_record("D", " 1", "ALICE", "")])
        bbs.write_log(1, door_log_text("TradeWars"))
        bbs.write("Pcb/PCBoard.Sys", pcboard14())
        for path, _, names in os.walk(bbs.root):
            os.chmod(path, 0o777)  # nobody writes the drop file back and the log
            for name in names:
                os.chmod(os.path.join(path, name), 0o666)
        make(bbs.host(relative))
        log = bbs.host("quillon.log")
        user = self.user if as_other else None
        if user is not None and not os.stat(os.path.dirname(bbs.root)).st_mode & stat.S_IXOTH:
            self.skipTest(f"user nobody cannot enter {tempfile.gettempdir()}")
        code, stderr = run_logged(self.program if user else QUILLON, bbs.root, [r"C:\DOOR.CFG"],
                                  log, user=user)
        return code, stderr.splitlines(), log_events(log), bbs.host(relative)

    def test_each_file_that_cannot_be_read_is_told_with_its_reason(self):
        nodes = ("warning: Node status file ( " + NODES + " ) cannot be read, so every node "
                 "shows as inactive: {host}: {reason}")
        log = ("warning: Caller log ( " + CALLER_LOG + " ) cannot be read, so node 1's door is "
               "not named: {host}: {reason}")
        drop = ["Could not find ( " + DROP_FILE + " )!", "{host}: {reason}"]
        pipe = "is a FIFO, not a regular file"  # refused at once, never waited on
        # (name, file, how it is broken, as a user the file refuses, exit code, what stderr
        # says, the reason)
        cases = [
            ("node status file: a folder", "Pcb/Nodes.Dat", folder, False, 0, [nodes],
             "Is a directory"),
            ("node status file: not readable", "Pcb/Nodes.Dat", unreadable, True, 0, [nodes],
             "Permission denied"),
            ("node status file: a pipe", "Pcb/Nodes.Dat", fifo, False, 0, [nodes], pipe),
            # A name that is not there is shown as DOS wrote it.
            ("caller log: missing", "Pcb/Caller.1", os.remove, False, 0,
             [log.replace("{host}", "{folder}/CALLER.1")], "No such file or directory"),
            ("caller log: a folder", "Pcb/Caller.1", folder, False, 0, [log], "Is a directory"),
            ("caller log: a pipe", "Pcb/Caller.1", fifo, False, 0, [log], pipe),
            ("caller log: not readable", "Pcb/Caller.1", unreadable, True, 0, [log],
             "Permission denied"),
            ("drop file: not readable", "Pcb/PCBoard.Sys", unreadable, True, 1, drop,
             "Permission denied"),
            ("drop file: a pipe", "Pcb/PCBoard.Sys", fifo, False, 1, drop, pipe),
        ]
        for name, relative, make, as_other, code, lines, reason in cases:
            with self.subTest(name):
                exit_code, stderr, events, host = self.run_board(relative, make, as_other)
                told = [line.format(host=host, folder=os.path.dirname(host), reason=reason)
                        for line in lines]
                self.assertEqual(exit_code, code, stderr)
                self.assertEqual(stderr, ["quillon: " + line for line in told])
                if code == 0:
                    self.assertIn(told[-1], events)
                    self.assertEqual(events[-2:], ["end: normal", "exit code 0"])
                else:
                    self.assertEqual(events[-2:], ["failure: " + "; ".join(told[-2:]),
                                                   "exit code 1"])


if __name__ == "__main__":
    unittest.main()
