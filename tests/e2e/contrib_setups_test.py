"""Each setup of contrib/, launched as that BBS launches a door: its command line taken from
the setup's own file, the drop file written as that BBS writes it, and the caller where that
BBS puts the caller (an inherited socket, the door's pty as its controlling terminal, a
loopback port the door connects to, a serial device). The caller must see the table, and
no frame of the sysop's console."""
import fcntl
import json
import os
import re
import select
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
import termios
import time
import unittest

from door_session import CallerSide
from enigma_web import API_KEY, EnigmaWebServer
from fixture_bbs import (mystic_chat, wwiv_instance, wwiv_name, node_record, pcboard14, pcboard14_written_back,
                         synchronet_name, synchronet_node)

QUILLON = sys.argv.pop(1)
CONTRIB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "contrib")
RUN_LIMIT = 30
PROMPT = b"Press [\x1b[1;31mANY KEY"  # the start of PAUSE's prompt as ANSI draws it


def door32(comm, handle, bbs, line_end="\r\n"):
    """DOOR32.SYS for JANE DOE (alias JDOE) on node 1, 45 minutes, ANSI."""
    lines = [str(comm), str(handle), "38400", bbs, "7", "Jane Doe", "JDOE", "50", "45", "1",
             "1"]
    return "".join(line + line_end for line in lines).encode()


def contrib_text(relative):
    with open(os.path.join(CONTRIB, relative), newline="") as source:
        return source.read()


def line_after(text, label):
    """The rest of the line that starts with `label` (spaces and a separator after it)."""
    match = re.search(r"^" + re.escape(label) + r"\s*[:=]?\s*(.+?)\r?$", text, re.M)
    return match.group(1)


def hjson_entry(text, entry):
    """cmd and args of one abracadabra entry of menu.hjson."""
    block = text[text.index(entry + ": {"):]
    cmd = re.search(r"cmd:\s*(\S+)", block).group(1)
    args = re.search(r"args:\s*(\[.*?\])", block, re.S).group(1)
    return [cmd, *json.loads(args)]


class Launch:
    """The door started as a BBS starts it, with the caller's side held here."""

    def __init__(self, args, caller=None, pass_fds=(), stdio=None, server=None, sysop=None):
        """`caller`: the descriptor of the caller's side; or `server`, a listening socket
        the door connects to, whose connection is then the caller's side. `sysop`: the
        master of the `stdio` pty when that is the sysop's terminal, not the caller's; what
        it shows is kept in `sysop_received`."""
        self.caller = CallerSide()
        self.caller_fd = caller
        self.sysop_fd = sysop
        self.sysop_received = bytearray()
        kwargs = {}
        if stdio is not None:
            # The pty becomes the door's standard input and output and its controlling
            # terminal, as BBSes run doors on Linux.
            def controlling_terminal():
                os.setsid()
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            kwargs = dict(stdin=stdio, stdout=stdio, preexec_fn=controlling_terminal)
        else:
            kwargs = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          start_new_session=True)
        self.process = subprocess.Popen(args, stderr=subprocess.PIPE, pass_fds=pass_fds,
                                        **kwargs)
        if server is not None:
            server.settimeout(RUN_LIMIT)
            try:
                self.connection, _ = server.accept()
            except OSError:
                self.process.kill()
                raise
            self.caller_fd = self.connection.fileno()

    def pump(self, until):
        deadline = time.monotonic() + RUN_LIMIT
        while not until():
            if time.monotonic() > deadline:
                self.process.kill()
                raise AssertionError("waited too long; the caller got:\n" +
                                     self.caller.view.text())
            ready, _, _ = select.select([self.caller_fd], [], [], 0.05)
            if self.sysop_fd is not None and select.select([self.sysop_fd], [], [], 0)[0]:
                try:
                    self.sysop_received += os.read(self.sysop_fd, 65536)
                except OSError:
                    self.sysop_fd = None
            if ready:
                try:
                    data = os.read(self.caller_fd, 65536)
                except OSError:
                    data = b""
                if data:
                    self.caller.take(data)
                elif self.process.poll() is not None:
                    return
            elif self.process.poll() is not None and not ready:
                # Drain what is left, then stop.
                if not select.select([self.caller_fd], [], [], 0.2)[0]:
                    return

    def finish(self, answer=None):
        if answer is not None:
            self.pump(lambda: PROMPT in self.caller.received or self.process.poll() is not None)
            os.write(self.caller_fd, answer)
        self.pump(lambda: False)
        code = self.process.wait(timeout=RUN_LIMIT)
        stderr = self.process.stderr.read().decode()
        self.process.stderr.close()
        return code, stderr


class ContribSetups(unittest.TestCase):
    def board(self, name, root_word):
        """A temporary board in place of the BBS's folder (`root_word`, as the recipe names
        it), with the setup's configuration at its place and a node file of two nodes."""
        root = tempfile.mkdtemp(prefix=f"quillon-{name}-")
        self.addCleanup(shutil.rmtree, root)
        self.root, self.root_word = root, root_word
        return root

    def place(self, relative, data):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data if isinstance(data, bytes) else data.encode("cp437"))
        return path

    def place_config(self, setup, relative, node_file=None, replace=()):
        """The setup's configuration (with `replace`d texts), and its node file as two 53-byte
        records."""
        text = contrib_text(os.path.join(setup, "QUILLON.CFG"))
        for old, new in replace:
            text = text.replace(old, new)
        self.place(relative, text)
        if node_file:
            self.place(node_file,
                       node_record("B", " 1", "JDOE") + node_record("R", " 2", "BOB"))

    def command(self, words, **macros):
        """The recipe's words with its folders made the board's, its program the built one and
        the BBS's macros filled in."""
        program = words[0].replace(self.root_word, self.root)
        # A fast DOS clock, so that a prompt nobody answers ends in seconds.
        args = [QUILLON, "--clock-rate", "100"]
        for word in words[1:]:
            for macro, value in macros.items():
                word = word.replace(macro, value)
            args.append(word.replace(self.root_word, self.root))
        self.assertTrue(program.endswith("/quillon"), program)
        return args

    def assert_table(self, launch, code, stderr, rows=("JDOE", "BOB")):
        self.assertEqual(code, 0, stderr + launch.caller.view.text())
        text = launch.caller.view.text()
        self.assertIn("Who's on", text)
        for user in rows:
            self.assertIn(user, text)
        self.assertNotIn("Timeleft", text, "no status line of the sysop's on the caller's side")

    def socket_caller(self):
        caller, door_end = socket.socketpair()
        self.addCleanup(caller.close)
        return caller, door_end

    def pty_caller(self):
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        return master, slave

    def test_synchronet(self):
        self.board("sbbs", "/sbbs")
        self.place_config("synchronet", "xtrn/quillon/QUILLON.CFG")
        in_use = 3
        self.place("ctrl/node.dab", synchronet_node(in_use, user=1) + synchronet_node(in_use, user=2))
        self.place("data/user/name.dat", synchronet_name("JDOE") + synchronet_name("BOB"))
        caller, door_end = self.socket_caller()
        drop = self.place("node1/DOOR32.SYS",
                          door32(2, door_end.fileno(), "Synchronet 3.20a", line_end="\n"))
        words = shlex.split(line_after(contrib_text("synchronet/install-xtrn.ini"), "cmd"))
        launch = Launch(self.command(words, **{"%f": drop}), caller.fileno(),
                        pass_fds=[door_end.fileno()])
        door_end.close()
        code, stderr = launch.finish()
        self.assert_table(launch, code, stderr)
        with open(drop, "rb") as source:
            self.assertEqual(source.read()[:2], b"2\n", "DOOR32.SYS is never written back")

    def enigma_board(self):
        """The board with its web server answering the nodes list for the key in api.key."""
        self.board("enigma", "/enigma-bbs")
        server = EnigmaWebServer()
        self.addCleanup(server.close)
        self.place_config("enigma", "doors/quillon/QUILLON.CFG",
                          replace=[("127.0.0.1:8080", f"127.0.0.1:{server.port}")])
        key = self.place("doors/quillon/api.key", API_KEY + "\n")
        os.chmod(key, 0o600)
        return self.place("drop/node1/DOOR32.SYS", door32(2, -1, "ENiGMA-BBS v0.0.14"))

    def test_enigma_stdio(self):
        drop = self.enigma_board()
        master, slave = self.pty_caller()
        words = hjson_entry(contrib_text("enigma/menu.hjson"), "doorQuillon")
        launch = Launch(self.command(words, **{"{dropFilePath}": drop}), master, stdio=slave)
        os.close(slave)
        code, stderr = launch.finish(answer=b" ")
        self.assert_table(launch, code, stderr, rows=("Dave", "JANE DOE"))

    def test_enigma_socket(self):
        drop = self.enigma_board()
        server = socket.socket()
        self.addCleanup(server.close)
        server.bind(("127.0.0.1", 0))
        server.listen(1)
        words = hjson_entry(contrib_text("enigma/menu.hjson"), "doorQuillonSocket")
        args = self.command(words, **{"{dropFilePath}": drop,
                                      "{srvPort}": str(server.getsockname()[1])})
        launch = Launch(args, server=server)
        self.addCleanup(launch.connection.close)
        code, stderr = launch.finish(answer=b" ")
        self.assert_table(launch, code, stderr, rows=("Dave", "JANE DOE"))

    def test_mystic(self):
        self.board("mystic", "/mystic")
        self.place_config("mystic", "DOORS/QUILLON/QUILLON.CFG")
        self.place("data/chat1.dat", mystic_chat("JDOE", "Who's online", "Springfield"))
        self.place("data/chat2.dat", mystic_chat("BOB", "Reading messages", "Shelbyville"))
        drop = self.place("temp1/door32.sys", door32(0, 0, "Mystic BBS 1.12 A48"))
        master, slave = self.pty_caller()
        words = shlex.split(line_after(contrib_text("mystic/menu-command.txt"), "Data"))
        launch = Launch(self.command(words, **{"%P": os.path.dirname(drop) + "/"}), master,
                        stdio=slave)
        os.close(slave)
        code, stderr = launch.finish(answer=b" ")
        self.assert_table(launch, code, stderr)

    def test_wwiv(self):
        self.board("wwiv", "/wwiv")
        self.place_config("wwiv", "CHAINS/QUILLON/QUILLON.CFG")
        online, chains, main_menu = 1, 5, 3
        self.place("DATA/INSTANCE.DAT", wwiv_instance() +  # record 0 is no node's
                   wwiv_instance(user=1, flags=online, loc=chains) +
                   wwiv_instance(user=2, flags=online, loc=main_menu))
        self.place("DATA/NAMES.LST", wwiv_name("JDOE", 1) + wwiv_name("BOB", 2))
        caller, door_end = self.socket_caller()
        drop = self.place("e/1/temp/DOOR32.SYS", door32(0, door_end.fileno(), "WWIV 5.9"))
        words = shlex.split(line_after(contrib_text("wwiv/chain.txt"), "Filename"))
        launch = Launch(self.command(words, **{"%E": drop, "%H": str(door_end.fileno())}),
                        caller.fileno(), pass_fds=[door_end.fileno()])
        door_end.close()
        code, stderr = launch.finish()
        self.assert_table(launch, code, stderr)

    def test_magicka(self):
        self.board("magicka", "/magicka")
        self.place_config("magicka", "DOORS/QUILLON/QUILLON.CFG")
        self.place("nodeinuse.1", "JDOE")
        self.place("nodeinuse.2", "BOB")
        drop = self.place("node1/door32.sys", door32(2, 5, "Magicka 0.14"))
        script = contrib_text("magicka/quillon.sh").replace("\\\n", " ")
        words = shlex.split(line_after(script, "exec"))
        self.assertIn("Stdio = true", contrib_text("magicka/doors.ini"))
        master, slave = self.pty_caller()
        launch = Launch(self.command(words, **{"${NODE}": "1"}), master, stdio=slave)
        os.close(slave)
        self.assertTrue(os.path.exists(drop))
        code, stderr = launch.finish()
        self.assert_table(launch, code, stderr)

    def test_pcboard_under_dosemu(self):
        self.board("pcb", "/srv/pcb")
        self.place_config("pcboard-dosemu", "DOORS/QUILLON/QUILLON.CFG", "PCB/MAIN/NODES.DAT")
        before = pcboard14({11: b"Y", 13: b"38400", 18: b"38400", 125: b"1"})
        drop = self.place("PCB/NODE1/PCBOARD.SYS", before)
        # The modem's serial device: a pty whose far end is the caller; and the terminal
        # dosemu2 runs in, where the sysop watches.
        master, slave = self.pty_caller()
        sysop_master, sysop_slave = self.pty_caller()
        batch = contrib_text("pcboard-dosemu/QUILLON.BAT")
        words = shlex.split(line_after(batch, "UNIX").replace("\\", "\\\\"))
        launch = Launch(self.command(words, **{"/dev/ttyS0": os.ttyname(slave)}), master,
                        stdio=sysop_slave, sysop=sysop_master)
        os.close(sysop_slave)
        code, stderr = launch.finish()
        os.close(slave)
        self.assert_table(launch, code, stderr, rows=("JDOE",))
        self.assertIn(b"Quillon Monitor BBS", launch.sysop_received)
        with open(drop, "rb") as source:
            self.assertEqual(source.read(), pcboard14_written_back(before))


if __name__ == "__main__":
    unittest.main()
