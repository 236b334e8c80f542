"""The API key out of other processes' reach while a door waits at a prompt: the door's
environment block (/proc/PID/environ) no longer holds it, and while the door holds a key no
other process of its user may read that block at all (the door is not dumpable).

Root reads every process's block whatever its dumpable flag says, so as root (as in CI) the
door and the reader that must be refused both run as user nobody; the test, as root, reads
the block itself to see that the key is gone from it. A door without a key, read by the same
reader, shows that it is the key that makes the difference."""
import os
import select
import socket
import subprocess
import sys
import time
import unittest

from door_run import NOBODY, RUN_LIMIT, emulated, program_as_other_user
from door_session import CallerSide
from enigma_web import API_KEY
from fixture_bbs import FixtureBbs, node_record, pcboard14

QUILLON = sys.argv.pop(1)

PROMPT = "Press [ANY KEY] to continue:"
REMOTE = {13: b" 2400", 18: b" 2400", 125: b"1"}  # a caller on COM1 at 2400


class ApiKeySecrecy(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write_config(node_count="1", texts={"X": "@WAIT@"})
        self.bbs.write_nodes([node_record("X", " 1")])
        self.bbs.write("Pcb/PCBoard.Sys", pcboard14(REMOTE))
        self.program, self.user = program_as_other_user(self, QUILLON, self.bbs.root)
        if self.user is not None:
            for folder, _, files in os.walk(self.bbs.root):
                for name in [folder, *(os.path.join(folder, f) for f in files)]:
                    os.chown(name, NOBODY, NOBODY)

    def as_user(self):
        if self.user is not None:
            os.setgid(self.user)
            os.setuid(self.user)

    def waiting_door(self, env):
        """The door with a caller on a socket, once it waits at the prompt; (process, caller)."""
        caller, door_end = socket.socketpair()
        self.addCleanup(caller.close)
        door = subprocess.Popen(
            [self.program, "--drive", "C:" + self.bbs.root, "--console", "none",
             "--line", f"fd:{door_end.fileno()}", "--", r"C:\DOOR.CFG"],
            pass_fds=[door_end.fileno()], stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=dict(os.environ, **env), preexec_fn=self.as_user)
        door_end.close()
        self.addCleanup(lambda: door.poll() is None and (door.kill(), door.wait()))
        screen = CallerSide()
        deadline = time.monotonic() + RUN_LIMIT
        while PROMPT not in screen.view.text():
            self.assertLess(time.monotonic(), deadline, "the door never showed its prompt")
            if select.select([caller], [], [], 0.05)[0]:
                data = caller.recv(65536)
                self.assertTrue(data, "the door ended before its prompt")
                screen.take(data)
        return door, caller

    def read_as_door_user(self, path):
        """(exit code, what cat printed) for another process of the door's user."""
        result = subprocess.run(["cat", path], capture_output=True, timeout=RUN_LIMIT,
                                preexec_fn=self.as_user)
        return result.returncode, result.stdout

    def end(self, door, caller):
        caller.sendall(b"k")
        self.assertEqual(door.wait(timeout=RUN_LIMIT), 0)

    @unittest.skipIf(emulated(QUILLON), "under qemu-user /proc/PID/environ is the emulator's "
                     "block, which the emulated door cannot reach")
    def test_the_environment_block_holds_no_key(self):
        door, caller = self.waiting_door({"QUILLON_API_KEY": API_KEY})
        environ = f"/proc/{door.pid}/environ"
        if os.geteuid() == 0:
            with open(environ, "rb") as source:
                block = source.read()
            self.assertNotIn(API_KEY.encode(), block)
            entries = block.split(b"\0")
            self.assertEqual(entries[-1], b"", "the block still ends its last string")
            self.assertIn(b"QUILLON_API_KEY=" + b" " * len(API_KEY), entries)
        code, shown = self.read_as_door_user(environ)
        self.assertNotEqual(code, 0, "another process of the user read the door's environment")
        self.assertEqual(shown, b"")
        self.end(door, caller)

    def test_a_door_without_a_key_stays_readable(self):
        door, caller = self.waiting_door({})
        code, shown = self.read_as_door_user(f"/proc/{door.pid}/environ")
        self.assertEqual(code, 0)
        self.assertIn(b"PATH=", shown)
        self.end(door, caller)


if __name__ == "__main__":
    unittest.main()
