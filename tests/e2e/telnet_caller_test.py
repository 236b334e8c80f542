"""A real client: the door waits on --line listen:0, a telnet client in a tmux pane calls it,
and the pane shows the table as the caller sees it, in its colours. The door opens the telnet
session itself, so the client goes to character mode without local echo; and a door nobody
calls gives up after its wait, as after a hang-up."""
import os
import re
import select
import shutil
import subprocess
import sys
import termios
import time
import unittest

from door_session import DoorSession
from fixture_bbs import FixtureBbs, node_record, pcboard14

QUILLON = sys.argv.pop(1)
LIMIT = 20  # seconds for each wait


class TelnetCaller(unittest.TestCase):
    def setUp(self):
        for tool in ("tmux", "telnet"):
            self.assertIsNotNone(shutil.which(tool), f"{tool} is missing: run scripts/install-deps")
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write_config(node_count="2")
        self.bbs.write_nodes([node_record("R", " 1", "ALICE", "Springfield")])
        self.bbs.write("Pcb/PCBoard.Sys",
                       pcboard14({13: b"38400", 18: b"38400", 125: b"1", 111: bytes([2])}))
        self.tmux = ["tmux", "-L", f"quillon-test-{os.getpid()}", "-f", "/dev/null"]
        self.addCleanup(subprocess.run, self.tmux + ["kill-server"], capture_output=True)

    def start_door(self, extra=()):
        door = subprocess.Popen(
            [QUILLON, "--drive", "C:" + self.bbs.root, "--line", "listen:0", "--console", "none",
             *extra, "--", r"C:\DOOR.CFG"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            start_new_session=True)
        self.addCleanup(lambda: door.poll() is None and door.kill())
        self.addCleanup(door.stderr.close)
        said = b""
        deadline = time.monotonic() + LIMIT
        while b"\n" not in said and time.monotonic() < deadline:
            if select.select([door.stderr], [], [], 0.1)[0]:
                said += os.read(door.stderr.fileno(), 1024)
        found = re.search(rb"waiting for a caller on 127\.0\.0\.1:(\d+)", said)
        self.assertIsNotNone(found, said)
        return door, int(found.group(1))

    def pane(self, *options):
        return subprocess.run(self.tmux + ["capture-pane", "-p", "-t", "caller", *options],
                              capture_output=True, check=True).stdout.decode()

    def test_telnet_shows_the_table(self):
        door, port = self.start_door()
        # The pane outlives telnet, so its last screen can still be read.
        subprocess.run(self.tmux + ["new-session", "-d", "-s", "caller", "-x", "80", "-y", "24",
                                    f"telnet 127.0.0.1 {port}; sleep {LIMIT}"], check=True)
        self.assertEqual(door.wait(timeout=LIMIT), 0)
        deadline = time.monotonic() + LIMIT
        while "Connection closed" not in self.pane() and time.monotonic() < deadline:
            time.sleep(0.1)

        rows = [row.rstrip() for row in self.pane().splitlines()]
        title = rows.index(" " * 30 + "Who's on Test BBS")
        self.assertEqual(rows[title + 1:title + 5], [
            "  #   Status                  User",
            "  1   Reading mail            ALICE (Springfield)",
            "  2   (Inactive Node)",
            "Connection closed by foreign host.",
        ])
        coloured = self.pane("-e").splitlines()
        self.assertRegex(coloured[title], r"\x1b\[1m\x1b\[32m.*Who's on")  # light green
        self.assertRegex(coloured[title + 1], r"\x1b\[36m")                # light cyan
        self.assertRegex(coloured[title + 2], r"\x1b\[33m")                # yellow
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys")[:8], b"-10 -10 ", "written back")

    def test_character_mode_without_local_echo(self):
        # Node 1's status text holds FFh (a non-breaking space in CP437), node 2's a prompt.
        self.bbs.write_config(node_count="3", texts={"R": "Reading\u00a0mail", "X": "@WAIT@"})
        self.bbs.write_nodes([node_record("R", " 1", "ALICE", ""), node_record("X", " 2"),
                              node_record("R", " 3", "BOB", "")])
        door, port = self.start_door()
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        client = subprocess.Popen(["telnet", "127.0.0.1", str(port)], stdin=slave, stdout=slave,
                                  stderr=slave, start_new_session=True,
                                  env=dict(os.environ, TERM="xterm", LANG="C"))
        self.addCleanup(lambda: client.poll() is None and client.kill())
        shown = bytearray()

        def read_until(what):
            deadline = time.monotonic() + LIMIT
            while what not in shown and time.monotonic() < deadline:
                if select.select([master], [], [], 0.1)[0]:
                    shown.extend(os.read(master, 65536))
            self.assertIn(what, shown)

        read_until(b"ANY KEY")
        self.assertIn(b"Reading\xffmail", shown, "FFh arrives as itself")
        mode = termios.tcgetattr(slave)[3]
        self.assertFalse(mode & termios.ICANON, "the client is in character mode")
        self.assertFalse(mode & termios.ECHO, "the client does not echo")
        at_key = len(shown)
        os.write(master, b"%")  # no Enter
        read_until(b"BOB")
        self.assertEqual(door.wait(timeout=LIMIT), 0)
        self.assertEqual(shown[at_key:].count(b"%"), 1, "the door's echo, none of the client's")

    def test_a_sub_negotiation_that_never_ends_cannot_swallow_the_keys(self):
        """A client that opens a sub-negotiation and never ends it: once it has gone on for
        4096 bytes the caller's keys are keys again, and answer the prompt at once rather
        than at the keyboard time-out."""
        self.bbs.write_config(node_count="3", texts={"X": "@WAIT@"})
        self.bbs.write_nodes([node_record("R", " 1", "ALICE", ""), node_record("X", " 2"),
                              node_record("R", " 3", "BOB", "")])
        session = DoorSession(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"], extra=["--telnet"])
        self.addCleanup(session.close)
        caller = session.caller.view
        session.pump(lambda: "ANY KEY" in caller.text(), what="the prompt")
        terminal_type = 24
        session.caller_types(bytes([255, 250, terminal_type]) + b"." * 4095)
        session.caller_types(b"k")
        session.pump(lambda: "BOB" in caller.text(), limit=1, what="the key to answer")
        self.assertEqual(session.finish(), 0)
        self.assertNotIn(".", caller.text().replace("...", ""), "nothing of it was shown")

    def test_nobody_calls(self):
        """The console says where the door waits; Esc there, or the end of the wait, ends the
        door as a caller who hung up."""
        self.bbs.write_config(node_count="2")
        for how, wait in (("Esc", "60"), ("time", "0.5")):
            with self.subTest(how):
                session = DoorSession(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"], remote=False,
                                      extra=["--line", "listen:0", "--listen-wait", wait])
                self.addCleanup(session.close)
                if how == "Esc":
                    session.pump(lambda: "Waiting for a caller on 127.0.0.1:" in
                                 session.console.row(1), what="the wait on the console")
                    session.sysop_types(b"x\x1b")
                self.assertEqual(session.finish(), 0)
                self.assertIn("Carrier Dropped...", session.console.text())
                self.assertNotIn("Waiting", session.console.text())
                self.assertNotIn("x", session.console.row(1), "keys typed are not echoed")
                self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys")[:8], b"-10 -10 ")

if __name__ == "__main__":
    unittest.main()
