"""Each setup of contrib/, launched as that BBS launches a door: its command line taken from
the setup's own file, the drop file written as that BBS writes it, and the caller where that
BBS puts the caller (an inherited socket, the door's pty as its controlling terminal, a
loopback port the door connects to, a serial device). The program and any script are
installed in the door's folder as the setup says, and a command line must fit the BBS's
field. The caller must see the table, kept on screen by PAUSE until a key, and no frame of
the sysop's console; the run log in the door's folder tells how the run ended. Each setup's
--check line, typed as its README gives it, must pass on the same board."""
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
PROMPT = "Press [ANY KEY] to continue:"  # PAUSE's prompt on the caller's screen
SYNCHRONET_COMMAND_LINE = 100  # LEN_CMD: SCFG and xtrn.ini keep no more
WWIV_FILENAME = 78
MYSTIC_DATA = 160  # a menu command's Data field: String[160]
DOS_COMMAND_LINE = 127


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


def check_words(setup):
    """The --check line of the setup's README, as a sysop types it: the folder it starts in
    (after a leading `cd DIR &&`) and its words."""
    text = contrib_text(os.path.join(setup, "README.md"))
    line = next(line for line in text.splitlines() if "--check" in line)
    folder = None
    match = re.match(r"cd (\S+) && (.*)", line)
    if match:
        folder, line = match.groups()
    return folder, shlex.split(line)


def hjson_entry(text, entry):
    """cmd and args of one abracadabra entry of menu.hjson."""
    block = text[text.index(entry + ": {"):]
    cmd = re.search(r"cmd:\s*(\S+)", block).group(1)
    args = re.search(r"args:\s*(\[.*?\])", block, re.S).group(1)
    return [cmd, *json.loads(args)]


class Launch:
    """The door started as a BBS starts it, with the caller's side held here."""

    def __init__(self, args, caller=None, pass_fds=(), stdio=None, server=None, sysop=None,
                 cwd=None):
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
                                        cwd=cwd, **kwargs)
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

    def finish(self, answer=b" "):
        """Waits for PAUSE's prompt below the table, finds the door still waiting there, and
        answers it with a key; without an `answer`, a door with no PAUSE runs to its end."""
        self.waited_at_prompt = self.screen_at_prompt = None
        if answer is None:
            return self.end()
        self.pump(lambda: PROMPT in self.caller.view.text() or self.process.poll() is not None)
        self.waited_at_prompt = self.process.poll() is None
        self.screen_at_prompt = self.caller.view.text()
        if self.waited_at_prompt:
            os.write(self.caller_fd, answer)
        return self.end()

    def end(self):
        self.pump(lambda: False)
        code = self.process.wait(timeout=RUN_LIMIT)
        stderr = self.process.stderr.read().decode()
        self.process.stderr.close()
        return code, stderr


class ContribSetups(unittest.TestCase):
    def board(self, name, root_word):
        """A temporary board in place of the BBS's folder (`root_word`, as the recipe names
        it)."""
        root = tempfile.mkdtemp(prefix=f"quillon-{name}-")
        self.addCleanup(shutil.rmtree, root)
        self.root, self.root_word = root, root_word
        return root

    def host(self, text):
        """A path or word of the recipe with the BBS's folder made the board's."""
        return text.replace(self.root_word, self.root)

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

    def install(self, folder, setup, script=None):
        """The program in the door's folder (`folder`, as the recipe names it), and the
        setup's script there as `install -m 0755` puts it; the door's folder on the board."""
        door = self.host(folder)
        os.makedirs(door, exist_ok=True)
        os.symlink(QUILLON, os.path.join(door, "quillon"))
        if script:
            source = os.path.join(CONTRIB, setup, script)
            self.assertEqual(os.stat(source).st_mode & 0o777, 0o755, f"{setup}/{script}'s mode")
            self.assertIn(f"install -m 0755 /usr/bin/quillon {script} ",
                          contrib_text(os.path.join(setup, "README.md")))
            target = os.path.join(door, script)
            with open(target, "w") as out:
                out.write(self.host(contrib_text(os.path.join(setup, script))))
            os.chmod(target, 0o755)
        self.door = door
        return door

    def command(self, words, **macros):
        """The recipe's words with its folders made the board's and the BBS's macros filled
        in, as the BBS expands them."""
        args = []
        for word in words:
            for macro, value in macros.items():
                word = word.replace(macro, value)
            args.append(self.host(word))
        self.assertTrue(args[0].startswith(self.door + "/"), args[0])
        return args

    def assert_table(self, launch, code, stderr, rows=("JDOE", "BOB"), pause=True):
        self.assertEqual(code, 0, stderr + launch.caller.view.text())
        screens = [launch.caller.view.text()]
        if pause:
            self.assertTrue(launch.waited_at_prompt, "PAUSE's prompt, and the door waiting at it")
            screens.append(launch.screen_at_prompt)
        for text in screens:
            self.assertIn("Who's on", text)
            for user in rows:
                self.assertIn(user, text)
        self.assertNotIn("Timeleft", launch.caller.view.text(),
                         "no status line of the sysop's on the caller's side")
        with open(os.path.join(self.door, "quillon.log")) as log:
            events = log.read()
        self.assertIn("end: normal", events, "the caller's key ended the door")
        self.assertIn("exit code 0", events)

    def assert_check(self, setup, serves=True):
        """The README's --check line on this board: the verdict of a run."""
        folder, words = check_words(setup)
        self.assertIn("--check", words)
        result = subprocess.run([self.host(word) for word in words],
                                cwd=self.host(folder) if folder else None,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=RUN_LIMIT)
        self.assertEqual(result.returncode, 0 if serves else 1, result.stdout + result.stderr)
        self.assertIn("would serve a caller", result.stdout)
        return result.stdout

    def socket_caller(self):
        caller, door_end = socket.socketpair()
        self.addCleanup(caller.close)
        return caller, door_end

    def pty_caller(self):
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        return master, slave

    def synchronet_board(self, drop_file=True):
        """The drop file is the test's to write: it holds the caller's socket."""
        self.board("sbbs", "/sbbs")
        os.makedirs(self.host("/sbbs/node1"))  # made by Synchronet's installer
        self.install("/sbbs/xtrn/quillon", "synchronet")
        self.place_config("synchronet", "xtrn/quillon/QUILLON.CFG")
        in_use = 3
        self.place("ctrl/node.dab", synchronet_node(in_use, user=1) + synchronet_node(in_use, user=2))
        self.place("data/user/name.dat", synchronet_name("JDOE") + synchronet_name("BOB"))

    def test_synchronet(self):
        self.synchronet_board()
        ini = contrib_text("synchronet/install-xtrn.ini")
        line = line_after(ini, "cmd")
        self.assertLessEqual(len(line), SYNCHRONET_COMMAND_LINE, line)
        self.assertIn(line, contrib_text("synchronet/README.md"), "SCFG's Command Line")
        self.assertIn(line_after(ini, "Cats"), ("Main", "Games", "Operator"),
                      "a stock section, so that the installer offers it")
        caller, door_end = self.socket_caller()
        # Synchronet writes the node's DOOR32.SYS with the socket, and runs the door in its
        # start-up directory, the door's folder.
        drop = self.place("node1/DOOR32.SYS",
                          door32(2, door_end.fileno(), "Synchronet 3.20a", line_end="\n"))
        self.assert_check("synchronet")
        launch = Launch(self.command(shlex.split(line), **{"%f": drop}), caller.fileno(),
                        pass_fds=[door_end.fileno()], cwd=self.door)
        door_end.close()
        code, stderr = launch.finish()
        self.assert_table(launch, code, stderr)
        with open(drop, "rb") as source:
            self.assertEqual(source.read()[:2], b"2\n", "DOOR32.SYS is never written back")

    def enigma_board(self, key=API_KEY, drop_file=True):
        """The board with its web server answering the nodes list for the key in api.key."""
        self.board("enigma", "/enigma-bbs")
        self.install("/enigma-bbs/doors/quillon", "enigma")
        server = EnigmaWebServer()
        self.addCleanup(server.close)
        self.place_config("enigma", "doors/quillon/QUILLON.CFG",
                          replace=[("127.0.0.1:8080", f"127.0.0.1:{server.port}")])
        os.chmod(self.place("doors/quillon/api.key", key + "\n"), 0o600)
        if drop_file:
            return self.place("drop/node1/DOOR32.SYS", door32(2, -1, "ENiGMA-BBS v0.0.14"))
        return None

    def run_enigma_stdio(self, drop):
        master, slave = self.pty_caller()
        words = hjson_entry(contrib_text("enigma/menu.hjson"), "doorQuillon")
        launch = Launch(self.command(words, **{"{dropFilePath}": drop}), master, stdio=slave)
        os.close(slave)
        code, stderr = launch.finish()
        os.remove(drop)  # ENiGMA½ removes the drop file when the door ends
        return launch, code, stderr

    def test_enigma_stdio(self):
        drop = self.enigma_board()
        self.assert_check("enigma")
        launch, code, stderr = self.run_enigma_stdio(drop)
        self.assert_table(launch, code, stderr, rows=("Dave", "JANE DOE"))

    def test_enigma_with_a_key_the_board_refuses(self):
        """The caller sees a table all the same; the run log says why it is empty."""
        drop = self.enigma_board(key="not-" + API_KEY)
        launch, code, stderr = self.run_enigma_stdio(drop)
        self.assertEqual(code, 0, stderr)
        with open(os.path.join(self.door, "quillon.log")) as log:
            self.assertIn("HTTP 401: the nodes endpoint did not take the API key", log.read())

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
        code, stderr = launch.finish()
        os.remove(drop)
        self.assert_table(launch, code, stderr, rows=("Dave", "JANE DOE"))

    def mystic_board(self, drop_file=True):
        self.board("mystic", "/mystic")
        self.install("/mystic/doors/quillon", "mystic")
        self.place_config("mystic", "DOORS/QUILLON/QUILLON.CFG")
        self.place("data/chat1.dat", mystic_chat("JDOE", "Who's online", "Springfield"))
        self.place("data/chat2.dat", mystic_chat("BOB", "Reading messages", "Shelbyville"))
        if drop_file:
            return self.place("temp1/door32.sys", door32(0, 0, "Mystic BBS 1.12 A48"))
        return None

    def test_mystic(self):
        drop = self.mystic_board()
        self.assert_check("mystic")
        master, slave = self.pty_caller()
        data = line_after(contrib_text("mystic/menu-command.txt"), "Data")
        self.assertLessEqual(len(data), MYSTIC_DATA, data)
        words = shlex.split(data)
        self.assertEqual(line_after(contrib_text("mystic/menu-command.txt"), "Command"), "D3")
        launch = Launch(self.command(words, **{"%P": os.path.dirname(drop) + "/"}), master,
                        stdio=slave)
        os.close(slave)
        code, stderr = launch.finish()
        self.assert_table(launch, code, stderr)

    def wwiv_board(self, drop_file=True, handle=0):
        self.board("wwiv", "/wwiv")
        self.install("/wwiv/chains/quillon", "wwiv", script="quillon.sh")
        self.place_config("wwiv", "CHAINS/QUILLON/QUILLON.CFG")
        online, chains, main_menu = 1, 5, 3
        self.place("DATA/INSTANCE.DAT", wwiv_instance() +  # record 0 is no node's
                   wwiv_instance(user=1, flags=online, loc=chains) +
                   wwiv_instance(user=2, flags=online, loc=main_menu))
        self.place("DATA/NAMES.LST", wwiv_name("JDOE", 1) + wwiv_name("BOB", 2))
        if drop_file:
            return self.place("e/1/temp/door32.sys", door32(0, handle, "WWIV 5.9"))
        return None

    def test_wwiv(self):
        chain = contrib_text("wwiv/chain.txt")
        line = line_after(chain, "B) Filename")
        self.assertLessEqual(len(line), WWIV_FILENAME, line)
        self.assertEqual(line_after(chain, "E) Exec Mode"), "DOOR32 (Socket)")
        caller, door_end = self.socket_caller()
        # In the DOOR32 (Socket) mode the chain inherits the caller's telnet socket, which
        # DOOR32.SYS names, and runs on a pty that WWIV relays to the caller as well.
        drop = self.wwiv_board(handle=door_end.fileno())
        self.assert_check("wwiv")
        relayed, pty = self.pty_caller()
        launch = Launch(self.command(shlex.split(line), **{"%E": drop}), caller.fileno(),
                        pass_fds=[door_end.fileno()], stdio=pty, sysop=relayed)
        door_end.close()
        os.close(pty)
        code, stderr = launch.finish()
        shutil.rmtree(os.path.dirname(drop))  # WWIV empties the instance's temporary folder
        self.assert_table(launch, code, stderr)
        self.assertNotIn(b"Who's on", launch.sysop_received, "nothing on the relayed pty")

    def magicka_board(self, drop_file=True):
        self.board("magicka", "/magicka")
        self.install("/magicka/doors/quillon", "magicka", script="quillon.sh")
        self.place_config("magicka", "DOORS/QUILLON/QUILLON.CFG")
        self.place("nodeinuse.1", "JDOE")
        self.place("nodeinuse.2", "BOB")
        if drop_file:
            return self.place("node1/door32.sys", door32(2, 5, "Magicka 0.14"))
        return None

    def test_magicka(self):
        drop = self.magicka_board()
        self.assert_check("magicka")
        doors_ini = contrib_text("magicka/doors.ini")
        self.assertIn("Stdio = true", doors_ini)
        self.assertNotIn("Key", doors_ini, "Magicka takes the key from the menu alone")
        section = re.search(r"^\[(.+)\]", doors_ini, re.M).group(1)
        menu = contrib_text("magicka/doors.mnu")
        self.assertEqual(line_after(menu, "COMMAND"), "RUNDOOR")
        self.assertEqual(line_after(menu, "DATA"), section)
        master, slave = self.pty_caller()
        # Magicka runs the door's Command with the node's number and its socket.
        words = [line_after(doors_ini, "Command"), "1", "5"]
        launch = Launch(self.command(words), master, stdio=slave)
        os.close(slave)
        code, stderr = launch.finish()
        os.remove(drop)  # Magicka removes the node's drop file when the door ends
        self.assert_table(launch, code, stderr)

    def pcboard_board(self, drop_file=True):
        self.board("pcb", "/srv/pcb")
        self.install("/srv/pcb/DOORS/QUILLON", "pcboard-dosemu", script="quillon.sh")
        self.place_config("pcboard-dosemu", "DOORS/QUILLON/QUILLON.CFG", "PCB/MAIN/NODES.DAT")
        if drop_file:
            before = pcboard14({11: b"Y", 13: b"38400", 18: b"38400", 125: b"1"})
            return self.place("PCB/NODE1/PCBOARD.SYS", before), before
        return None, None

    def test_pcboard_under_dosemu(self):
        drop, before = self.pcboard_board()
        self.assert_check("pcboard-dosemu")
        # The modem's serial device: a pty whose far end is the caller; and the terminal
        # dosemu2 runs in, where the sysop watches.
        master, slave = self.pty_caller()
        sysop_master, sysop_slave = self.pty_caller()
        batch = contrib_text("pcboard-dosemu/QUILLON.BAT")
        line = re.search(r"^UNIX .*?\r?$", batch, re.M).group(0)
        self.assertLessEqual(len(line), DOS_COMMAND_LINE, line)
        # dosemu2's UNIX runs the rest of the line through the shell.
        words = shlex.split(line)[1:]
        launch = Launch(self.command(words, **{"/dev/ttyS0": os.ttyname(slave)}), master,
                        stdio=sysop_slave, sysop=sysop_master)
        os.close(sysop_slave)
        code, stderr = launch.finish(answer=None)
        os.close(slave)
        self.assert_table(launch, code, stderr, rows=("JDOE",), pause=False)
        self.assertIn(b"Quillon Monitor BBS", launch.sysop_received)
        with open(drop, "rb") as source:
            self.assertEqual(source.read(), pcboard14_written_back(before))

    def test_checks_on_a_fresh_board(self):
        """Before any caller: the BBS has written no drop file yet."""
        boards = {"synchronet": self.synchronet_board, "enigma": self.enigma_board,
                  "mystic": self.mystic_board, "wwiv": self.wwiv_board,
                  "magicka": self.magicka_board, "pcboard-dosemu": self.pcboard_board}
        for setup, make in boards.items():
            with self.subTest(setup):
                make(drop_file=False)
                report = self.assert_check(setup)
                self.assertIn("does not exist yet", report)


if __name__ == "__main__":
    unittest.main()
