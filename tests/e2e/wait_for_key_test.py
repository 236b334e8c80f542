"""A door on the modern layer that waits for keys in a loop on WaitForKey(100ms), the caller on
a socket pair and the sysop's console on a pty: the caller's key is seen, F10 still opens a
chat, the time limit still warns, and the waiting costs next to no processor time. The door's
identity shows in --version and on the status line."""
import os
import subprocess
import struct
import sys
import time
import unittest

from door_session import DoorSession
from fixture_bbs import FixtureBbs, pcboard14

DOOR = sys.argv.pop(1)
F10, ESC = b"\x1b[21~", b"\x1b"
MINUTES_LEFT = 109  # PCBoard 14: int16
# A sanity bound, far above what sleeping costs and far below what a busy loop does (100%).
MOST_CPU_SHARE = 0.05


def cpu_seconds(pid):
    """The processor time of all the door's threads, to the nanosecond."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total / 1e9


class WaitForKey(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write_config(lines=[r"C:\PCB\PCBOARD.SYS", "Test BBS", "Sam", "Sysop"])

    def start(self, minutes=45, extra=()):
        self.bbs.write("Pcb/PCBoard.Sys",
                       pcboard14({11: b"Y", 13: b"38400", 18: b"38400", 125: b"1",
                                  MINUTES_LEFT: struct.pack("<h", minutes)}))
        session = DoorSession(DOOR, self.bbs.root, [r"C:\DOOR.CFG"], cwd=self.bbs.root,
                              extra=extra)
        self.addCleanup(session.close)
        self.pump_until_both(session, "Waiting for keys.")
        return session

    def pump_until_both(self, session, text):
        session.pump(lambda: text in session.console.text() and text in session.caller.view.text(),
                     what=repr(text))

    def test_version_names_the_door(self):
        done = subprocess.run([DOOR, "--version"], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0)
        self.assertRegex(done.stdout, r"^Wait Door 2\.5 \(quillon \d+\.\d+\.\d+\)\n$")

    def test_keys_chat_and_a_sleeping_wait(self):
        session = self.start()
        self.assertIn("Wait Door 2.5", session.console.text(), "the status line")
        pid = session.process.pid
        cpu_before, wall_before = cpu_seconds(pid), time.monotonic()
        session.pump(lambda: time.monotonic() - wall_before >= 3, limit=10, what="3 s of waiting")
        share = (cpu_seconds(pid) - cpu_before) / (time.monotonic() - wall_before)
        print(f"processor share while waiting: {share:.5f}", file=sys.stderr)
        self.assertLess(share, MOST_CPU_SHARE)

        session.caller_types(b"x")
        self.pump_until_both(session, "Key x.")
        session.sysop_types(F10)
        self.pump_until_both(session, "Hello, JANE DOE. This is Sam Sysop.")
        session.caller_types(b"hi")
        self.pump_until_both(session, "Sam Sysop. hi")
        session.sysop_types(ESC)
        self.pump_until_both(session, "Sysop ended chat at")
        session.caller_types(b"q")
        self.assertEqual(session.finish(), 0, session.console.text())
        self.assertIn("Done.", session.caller.view.text())
        self.assertNotIn("Key h.", session.caller.view.text(), "the chat's keys stay in it")

    def test_the_time_limit_warns_and_ends_the_door(self):
        # Six minutes at sixty DOS seconds a second.
        session = self.start(minutes=6, extra=("--clock-rate", "60"))
        self.pump_until_both(session, "You have 5 minutes remaining.")
        self.pump_until_both(session, "You have 1 minute remaining.")
        session.finish()
        self.assertNotIn("Done.", session.caller.view.text())


if __name__ == "__main__":
    unittest.main()
