"""Which terminal is whose, tried as an attacker would with each Linux BBS's own launch: the
door on a pty that is its standard input, output, error and controlling terminal, no
--console, and a DOOR32.SYS as ENiGMA½ (comm type 2, handle -1), Mystic (comm type 0, handle
0), WWIV's STDIO chain (comm type 0, the caller's socket on line 2 and the pty relayed to the
caller beside it) and Synchronet (the socket on line 2) write it. The sysop's frame never
reaches the caller, on the pty or the socket, and the caller's F5, F10, F8 and Alt-X are only
keys; a console the sysop names shows where it is named."""
import fcntl
import os
import socket
import subprocess
import sys
import tempfile
import termios
import unittest

from door_run import RUN_LIMIT, PcScreen, console_pty, emulated
from door_session import DoorSession
from fixture_bbs import FixtureBbs, node_record, text_file, with_lines

import pyte

QUILLON = sys.argv.pop(1)

F5, F8, F10, ALT_X = b"\x1b[15~", b"\x1b[19~", b"\x1b[21~", b"\x1bx"
PROMPT = "Press [ANY KEY] to continue:"
LAST_ROW = "BOB"  # on node 3's row, the last
# What only the sysop's console draws: the status line's rows, and the terminfo sequences a
# frame starts with (the character set chosen, the cursor hidden while it draws).
CONSOLE_ONLY = (b"Quillon Monitor BBS", b"Timeleft", b"Tesseravane", b"\x1b(B", b"\x1b[?25l")
# What a hot key would have sent the caller.
HOT_KEY_WORDS = (b"Sysop requested you return", b"Sysop has exited to DOS", b"This is Sam Sysop")
SHELL_COMMAND = b"echo X-$((6*7))\r"
FAST = ("--clock-rate", "100")  # a prompt nobody answers ends in 3 s, not 300

# comm type, handle, speed, BBS, record, real name, alias, security, minutes, emulation, node
DOOR32 = ["2", "-1", "38400", "ENiGMA 0.0.14", "417", "Jane Doe", "Jdoe", "110", "45", "1", "2"]
SOCKET = object()  # line 2 names the caller's socket, once it is made
WWIV = {1: "0", 2: SOCKET, 4: "WWIV 5.9.0.3"}
# Each board's launch: the DOOR32.SYS lines it writes, and where the caller is: on the door's
# pty ("caller"), or on the socket with the pty beside it ("beside").
LAUNCHES = {
    "ENiGMA½ (comm type 2, handle -1)": ({1: "2", 2: "-1"}, "caller"),
    "Mystic (comm type 0, handle 0)": ({1: "0", 2: "0", 4: "Mystic BBS 1.12 A48"}, "caller"),
    "WWIV's STDIO chain (the socket on line 2, the pty relayed)": (WWIV, "beside"),
    "Synchronet (the socket on line 2)": ({2: SOCKET, 4: "Synchronet 3.20"}, "beside"),
}


class WhoseTerminal(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        # Node 1's status text waits for a key; node 2 is the caller's own.
        self.bbs.write_config(drop_file=r"C:\NODE2\DOOR32.SYS", node_count="3",
                              texts={"X": "@WAIT@", "R": "Reading\u00a0mail"})
        self.bbs.write_nodes([node_record("X", " 1", "ALICE", ""), node_record("R", " 2"),
                              node_record("R", " 3", "BOB", "")])
        # The sysop's shell, were it ever started, leaves its mark.
        self.shell_mark = self.bbs.host("shell-ran")
        self.shell = self.bbs.host("shell.sh")
        with open(self.shell, "w") as script:
            script.write(f"#!/bin/sh\necho ran >> {self.shell_mark}\nexec /bin/sh \"$@\"\n")
        os.chmod(self.shell, 0o755)

    def write_drop_file(self, overrides, fd=None):
        lines = {n: str(fd) if v is SOCKET else v for n, v in overrides.items()
                 if v is not SOCKET or fd is not None}
        self.bbs.write("NODE2/DOOR32.SYS", text_file(with_lines(DOOR32, lines), end="\n"))

    def start(self, overrides, extra=FAST, bbs_pty="caller", name_line=False, **launch):
        self.write_drop_file(overrides)
        session = DoorSession(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"], extra=extra,
                              env={"SHELL": self.shell}, name_line=name_line, bbs_pty=bbs_pty,
                              prepare=lambda fd: self.write_drop_file(overrides, fd), **launch)
        self.addCleanup(session.close)
        return session

    def assert_no_console(self, session):
        for words in CONSOLE_ONLY + HOT_KEY_WORDS + (b"X-42",):
            self.assertNotIn(words, bytes(session.caller.received))
            self.assertNotIn(words, bytes(session.pty_received))
        self.assertFalse(os.path.exists(self.shell_mark), "a shell ran")

    def assert_caller_keys(self, session, keys):
        """`keys` at the prompt answer it as any caller's key does; none acts as a hot key."""
        session.pump(lambda: PROMPT in session.caller.view.text(), what="the prompt")
        session.caller_types(keys)
        session.pump(lambda: LAST_ROW in session.caller.view.text(), what="the last row")
        self.assertEqual(session.finish(), 0, bytes(session.caller.received))
        self.assert_no_console(session)
        self.assertIn("Who's on Test BBS", session.caller.view.row(1))

    def test_the_callers_terminals_never_show_the_console(self):
        for board, (overrides, pty) in LAUNCHES.items():
            for name, keys in (("F5", F5 + SHELL_COMMAND), ("F10", F10 + b"hello\r"),
                               ("F8", F8), ("Alt-X", ALT_X)):
                with self.subTest(board=board, key=name):
                    session = self.start(overrides, bbs_pty=pty)
                    self.assert_caller_keys(session, keys)
                    # The run put the pty back as it found it.
                    if pty == "caller":
                        self.assertTrue(session.caller.view.text().rstrip().endswith(LAST_ROW))

    def test_a_caller_pressing_f5_never_gets_a_shell(self):
        """Twenty prompts in a row, each answered with F5."""
        prompt = b"] to continue:"  # the prompt's last words, after its colour changes
        self.bbs.write_config(drop_file=r"C:\NODE2\DOOR32.SYS", node_count="3",
                              texts={"X": "@WAIT@" * 20, "R": "Reading mail"})
        for board, (overrides, pty) in LAUNCHES.items():
            with self.subTest(board=board):
                session = self.start(overrides, bbs_pty=pty)
                for press in range(1, 21):
                    session.pump(lambda: bytes(session.caller.received).count(prompt) >= press,
                                 what=f"prompt {press}")
                    session.caller_types(F5)
                session.pump(lambda: LAST_ROW in session.caller.view.text(), what="the last row")
                self.assertEqual(session.finish(), 0)
                self.assert_no_console(session)

    def test_a_console_named_beside_the_socket_shows_there(self):
        """WWIV's launch with --console tty: the sysop named the pty, so the console draws
        there; the caller is on the socket (telnet framing on: FFh leaves doubled), and the
        caller's keys stay keys."""
        for name, keys in (("F5", F5 + SHELL_COMMAND), ("F8", F8), ("Alt-X", ALT_X)):
            with self.subTest(key=name):
                session = self.start(WWIV, extra=FAST + ("--console", "tty"), bbs_pty="beside")
                session.pump(lambda: PROMPT in session.console.text(), what="the console")
                self.assertIn("Jdoe", session.console.row(24))
                self.assertIn("38400", session.console.row(24))
                session.caller_types(keys)
                session.pump(lambda: LAST_ROW in session.caller.view.text(), what="the last row")
                self.assertEqual(session.finish(), 0)
                for words in CONSOLE_ONLY + HOT_KEY_WORDS + (b"X-42",):
                    self.assertNotIn(words, bytes(session.caller.received))
                self.assertFalse(os.path.exists(self.shell_mark), "a shell ran")
                self.assertIn(b"Reading\xff\xffmail", session.caller.received)

    def test_a_named_line_leaves_the_console_off_unless_named(self):
        """--line fd:N from the sysop's own terminal: no frame there by default; --console tty
        draws it, and the caller's line never shows it."""
        for extra, drawn in ((FAST, False), (FAST + ("--console", "tty"), True)):
            with self.subTest(extra=extra):
                session = self.start(WWIV, extra=extra, bbs_pty="beside", name_line=True)
                session.pump(lambda: PROMPT in session.caller.view.text(), what="the prompt")
                if drawn:
                    session.pump(lambda: "Jdoe" in session.console.row(24), what="the console")
                session.caller_types(b"k")
                session.pump(lambda: LAST_ROW in session.caller.view.text(), what="the last row")
                self.assertEqual(session.finish(), 0)
                for words in CONSOLE_ONLY:
                    self.assertNotIn(words, bytes(session.caller.received))
                    self.assertEqual(words in bytes(session.pty_received), drawn, words)

    def test_the_sysops_shell_inherits_only_its_terminal(self):
        """F5 on the console (named on the BBS's pty here): the shell gets the console's
        terminal as its standard input, output and error, and no other descriptor of the
        door's, neither the console's own nor the caller's socket."""
        listing = self.bbs.host("descriptors")
        with open(self.shell, "w") as script:
            script.write(f"#!/bin/sh\nexec ls -l /proc/self/fd > {listing}\n")

        session = self.start(WWIV, extra=FAST + ("--console", "tty"), bbs_pty="beside",
                             cwd=self.bbs.root)
        session.pump(lambda: PROMPT in session.console.text(), what="the console's prompt")
        session.sysop_types(F5)
        session.pump(lambda: "Thank you for waiting!" in session.caller.view.text(),
                     what="the shell's end")
        session.caller_types(b"k")
        self.assertEqual(session.finish(), 0)
        with open(listing) as shown:
            entries = [line.split()[-3:] for line in shown.read().splitlines()[1:]]
        descriptors = {number: target for number, _, target in entries}
        terminal = descriptors.get("0")
        self.assertTrue(terminal and terminal.startswith("/dev/"), descriptors)
        self.assertEqual(descriptors.get("2"), terminal)  # 1 is the listing itself
        others = {n: t for n, t in descriptors.items()
                  if n not in ("0", "1", "2") and not t.startswith("/proc/")}
        self.assertEqual(others, {}, "descriptors the shell inherited")

    @unittest.skipIf(emulated(QUILLON), "qemu-user shows tty_nr 0 in /proc/self/stat and answers "
                     "TIOCGSID wrongly: the controlling terminal cannot be known")
    def test_a_console_named_on_the_callers_terminal_is_refused(self):
        cases = [
            ("--console tty --line stdio", {1: "2"}, ["--console", "tty", "--line", "stdio"]),
            ("--console tty, the caller handed over on stdio", {1: "2"}, ["--console", "tty"]),
            ("--console tty, comm type 0 on the pty", {1: "0", 2: "0"}, ["--console", "tty"]),
        ]
        for name, overrides, extra in cases:
            with self.subTest(name):
                session = self.start(overrides, extra=extra, bbs_pty="caller")
                self.assertEqual(session.finish(), 2)
                shown = bytes(session.caller.received).decode()
                self.assertRegex(shown.strip(),
                                 r"^quillon: --console tty: /dev/pts/\d+ is the caller's "
                                 r"terminal$")

    def test_the_sysops_own_line_choice_wins(self):
        """--line none is a local session; --line fd:N puts a comm type 0 caller on it."""
        self.write_drop_file({1: "2", 2: "-1"})
        session = DoorSession(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"], remote=False,
                              extra=FAST + ("--line", "none"))
        self.addCleanup(session.close)
        session.pump(lambda: PROMPT in session.console.text(), what="the prompt")
        self.assertIn("(Local)", session.console.row(24))
        session.sysop_types(b"k")
        self.assertEqual(session.finish(), 0)

        self.write_drop_file({1: "0", 2: "0", 4: "WWIV 5.9.0.3"})
        session = DoorSession(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"], extra=FAST)
        self.addCleanup(session.close)
        session.pump(lambda: PROMPT in session.caller.view.text(), what="the caller's prompt")
        session.caller_types(b"k")
        self.assertEqual(session.finish(), 0)
        self.assertIn(LAST_ROW, session.caller.view.text())

    def test_synchronets_socket_has_no_telnet_left(self):
        """Synchronet's loopback proxy has taken telnet out: FFh is a byte either way, unless
        the command line says otherwise."""
        for extra, door_ff, answered in (((), b"Reading\xffmail", True),
                                         (("--telnet",), b"Reading\xff\xffmail", False)):
            with self.subTest(extra=extra):
                def prepare(fd):
                    self.write_drop_file({2: str(fd), 4: "Synchronet 3.20"})

                self.write_drop_file({})
                session = DoorSession(QUILLON, self.bbs.root, [r"C:\DOOR.CFG"],
                                      extra=FAST + extra, name_line=False, prepare=prepare)
                self.addCleanup(session.close)
                session.pump(lambda: PROMPT in session.caller.view.text(), what="the prompt")
                session.caller_types(b"\xff")
                if answered:
                    session.pump(lambda: LAST_ROW in session.caller.view.text(),
                                 what="FFh to answer the prompt")
                else:
                    session.caller_types(b"\xffk")  # IAC IAC: the key FFh, then another
                    session.pump(lambda: LAST_ROW in session.caller.view.text(),
                                 what="the doubled FFh to answer")
                self.assertEqual(session.finish(), 0)
                self.assertIn(door_ff, session.caller.received)
                self.assertNotIn(door_ff.replace(b"mail", b"\xffmail"), session.caller.received)


class StartUpOnTheSysopsTerminal(unittest.TestCase):
    """quillon typed at a shell prompt: standard input, output and error all the terminal."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="quillon-e2e-")
        self.addCleanup(self.folder.cleanup)

    def run_in_terminal(self, command):
        """Runs `command` (a shell command line) in a shell on a pty drawn by pyte, then
        prints PROMPT$ as the shell's next prompt would. The screen and the cursor's row."""
        master, slave, env = console_pty()
        env["QUILLON"] = QUILLON
        def become_session():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        process = subprocess.Popen(["/bin/sh", "-c", command + "; echo PROMPT$"],
                                   stdin=slave, stdout=slave, stderr=slave, env=env,
                                   cwd=self.folder.name, preexec_fn=become_session)
        os.close(slave)
        screen = PcScreen(80, 27)
        stream = pyte.ByteStream(screen)
        while True:
            try:
                data = os.read(master, 65536)
            except OSError:
                break  # every end of the pty closed
            if not data:
                break
            stream.feed(data)
        os.close(master)
        self.assertEqual(process.wait(timeout=RUN_LIMIT), 0)
        return [row.rstrip() for row in screen.display]

    def test_a_failure_shows_once_in_the_frame_with_the_prompt_below(self):
        rows = self.run_in_terminal('"$QUILLON" missing.cfg')
        message = "Configuration file ( missing.cfg ) not found!"
        text = "\n".join(rows)
        self.assertEqual(text.count("not found!"), 1, text)
        self.assertEqual(rows[0], message)
        self.assertNotIn("quillon:", text, "no copy on standard error")
        self.assertIn("PROMPT$", rows, "the prompt on a line of its own below the frame")
        self.assertGreater(rows.index("PROMPT$"), 1)

    def test_no_arguments_points_to_the_help(self):
        rows = self.run_in_terminal('"$QUILLON"')
        self.assertEqual(rows[0], "No configuration file given!")
        self.assertNotIn("see quillon --help", "\n".join(rows))

    def test_standard_error_elsewhere_keeps_its_copy(self):
        errors = os.path.join(self.folder.name, "errors")
        for command, expected in (
                (f'"$QUILLON" missing.cfg 2>{errors}',
                 "quillon: Configuration file ( missing.cfg ) not found!\n"),
                (f'"$QUILLON" --console none missing.cfg 2>{errors}',
                 "quillon: Configuration file ( missing.cfg ) not found!\n"),
                (f'"$QUILLON" 2>{errors}', "quillon: see quillon --help\n")):
            with self.subTest(command):
                rows = self.run_in_terminal(command)
                with open(errors) as copy:
                    self.assertIn(expected, copy.read())
                self.assertIn("PROMPT$", rows)


class LinesThatCannotBeOpened(unittest.TestCase):
    def test_a_line_that_cannot_be_opened_is_a_failure_to_serve_the_caller(self):
        closed = socket.socket()
        closed.bind(("127.0.0.1", 0))
        port = closed.getsockname()[1]
        closed.close()
        with tempfile.TemporaryDirectory(prefix="quillon-e2e-") as folder:
            log = os.path.join(folder, "quillon.log")
            cases = [
                (f"tcp:127.0.0.1:{port}", 1, "Connection refused"),
                ("/dev/no-such-serial-port", 1, "No such file or directory"),
                ("fd:99", 1, "not an open descriptor"),
                ("bogus", 2, "expected stdio, fd:N"),
                ("fd:x", 2, "expected fd:N"),
            ]
            for line, code, cause in cases:
                with self.subTest(line):
                    if os.path.exists(log):
                        os.remove(log)
                    result = subprocess.run(
                        [QUILLON, "--console", "none", "--log", log, "--line", line, "--",
                         "DOOR.CFG"], stdin=subprocess.DEVNULL, capture_output=True,
                        timeout=RUN_LIMIT)
                    self.assertEqual(result.returncode, code, result.stderr)
                    errors = result.stderr.decode()
                    self.assertEqual(errors.count("\n"), 1, errors)
                    self.assertIn(f"quillon: cannot open line {line}: ", errors)
                    self.assertIn(cause, errors)
                    logged = open(log).read() if os.path.exists(log) else ""
                    if code == 1:
                        self.assertIn(f"failure: cannot open line {line}: {cause}", logged)
                        self.assertIn("exit code 1", logged)
                    else:
                        self.assertNotIn("failure:", logged)


if __name__ == "__main__":
    unittest.main()
