"""Signals to a local session waiting at a prompt, as the README's table of signals says: the
hang-up signals end it at once with 128+n, SIGPIPE is ignored, and the other signals that end
a process end it by the signal; the console's terminal is given back every time. (The remote
column is remote_caller_test's.)"""
import re
import signal
import sys
import termios
import unittest

from door_session import DoorSession
from fixture_bbs import FixtureBbs, node_record, pcboard14

QUILLON = sys.argv.pop(1)

PROMPT = "Press [ANY KEY] to continue:"


class LocalSignals(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write_config(node_count="2", texts={"X": "@WAIT@"})
        self.bbs.write_nodes([node_record("X", " 1"), node_record("R", " 2", "BOB", "")])
        self.bbs.write("Pcb/PCBoard.Sys", pcboard14({125: b"0"}))  # a local caller

    def test_each_signal_at_a_prompt(self):
        cases = [(signal.SIGINT, 130), (signal.SIGHUP, 129), (signal.SIGTERM, 143),
                 (signal.SIGUSR1, -signal.SIGUSR1), (signal.SIGALRM, -signal.SIGALRM),
                 (signal.SIGQUIT, -signal.SIGQUIT), (signal.SIGPIPE, 0)]
        log = self.bbs.host("run.log")
        for number, code in cases:
            with self.subTest(signal=number.name):
                with open(log, "w"):
                    pass
                session = DoorSession(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"], remote=False,
                                      extra=("--log", log))
                self.addCleanup(session.close)
                session.pump(lambda: PROMPT in session.console.text(), what="the prompt")
                session.process.send_signal(number)
                if number == signal.SIGPIPE:
                    session.sysop_types(b"k")  # still waiting: a key ends it as usual
                session.pump(session.ended, what="the door's end")
                lflag = termios.tcgetattr(session.slave)[3]
                self.assertTrue(lflag & termios.ICANON and lflag & termios.ECHO,
                                "the terminal is given back")
                self.assertEqual(session.finish(), code, session.console.text())
                with open(log, encoding="cp437") as source:
                    events = [re.sub(r"^.*?\] ", "", line) for line in source.read().splitlines()]
                if number == signal.SIGPIPE:
                    self.assertEqual(events[-2:], ["end: normal", "exit code 0"])
                else:
                    self.assertEqual(events[1], f"end: by signal {number.value}")
                    self.assertEqual(events[2:], [f"exit code {code}"] if code > 0 else [])


if __name__ == "__main__":
    unittest.main()
