"""The table on boards laid out as Synchronet, WWIV, Mystic, Magicka and ENiGMA½ lay theirs
out: the door reads their own node files (ctrl/node.dab with the users under ../data/user/;
data/instance.dat with names.lst; data/chat<n>.dat; nodeinuse.<n>) or asks the board's web
server (a small HTTP server here) for a remote caller on a socket, and both screens show the
same rows."""
import fcntl
import os
import socket
import struct
import sys
import threading
import unittest

from fixture_bbs import (FixtureBbs, mystic_chat, pcboard14, synchronet_name, synchronet_node,
                         synchronet_user, wwiv_instance, wwiv_name)
from enigma_web import API_KEY, EnigmaWebServer
from remote_run import run_remote

QUILLON = sys.argv.pop(1)

XTRN_INI = ("[sec:MAIN]\nname = Main\n"
            "[prog:LORD]\nname = Legend of the Red Dragon\n"
            "[prog:QUILLON]\nname = Who's Online\n")

IN_USE, WAITING, OFFLINE = 3, 0, 5
READING_MAIL, RUNNING_PROGRAM, TRANSFER = 2, 8, 10
ONLINE_FLAG = 1
MAIN_MENU, CHAINS, DOWN = 3, 5, 0


def drain(connection):
    """Reads what arrives until the far end closes."""
    while connection.recv(4096):
        pass


def remote_drop_file(node):
    return pcboard14({13: b"38400", 18: b"38400", 111: bytes([node]), 125: b"1"})


class PackageBoards(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)

    def run_caller(self, config, code=0, extra=(), **line):
        run = run_remote(QUILLON, self.bbs.root, [config], extra=extra, **line)
        self.assertEqual(run.code, code, run.console.text())
        return run

    def assert_rows(self, run, expected):
        console, caller = run.console, run.caller.view
        self.assertIn("Who's on Test BBS", console.row(1))
        for row, text in enumerate(expected, start=3):
            self.assertEqual(console.row(row), text, console.text())
        for row in range(1, 3 + len(expected)):
            self.assertEqual(caller.row(row), console.row(row), f"row {row}")

    def test_synchronet_board(self):
        self.bbs.write("sbbs/node2/PCBOARD.SYS", remote_drop_file(2))
        self.bbs.write("sbbs/ctrl/node.dab", b"".join([
            synchronet_node(IN_USE, RUNNING_PROGRAM, user=3, aux=1),
            synchronet_node(IN_USE, RUNNING_PROGRAM, user=1, aux=2),   # the caller
            synchronet_node(IN_USE, READING_MAIL, user=2, connection=0xFFFD),
            synchronet_node(WAITING),
            synchronet_node(OFFLINE, user=2),
            synchronet_node(IN_USE, TRANSFER, user=9, connection=0),
        ]))
        self.bbs.write("sbbs/ctrl/xtrn.ini", XTRN_INI)
        self.bbs.write("sbbs/data/user/name.dat",
                       synchronet_name("JANE DOE") + synchronet_name("Bob") +
                       synchronet_name("Carol"))
        self.bbs.write("sbbs/data/user/user.tab", synchronet_user("JANE DOE", "Home") +
                       synchronet_user("Bob", "Springfield"))
        self.bbs.write_config(r"sbbs/xtrn/quillon/quillon.cfg",
                              drop_file=r"C:\SBBS\NODE2\PCBOARD.SYS",
                              node_status=r"C:\SBBS\CTRL\NODE.DAB", node_count="7")
        run = self.run_caller(r"C:\SBBS\XTRN\QUILLON\QUILLON.CFG")
        self.assert_rows(run, [
            "  1   In a door               Carol - Legend of the Red Dragon",
            "  2   Checking whose online   JANE DOE (ONLINE)",
            "  3   Reading mail            Bob (Springfield)",
            "  4   (Inactive Node)",
            "  5   Off-line",
            "  6   Transferring             (local)",
            "  7   (Inactive Node)",
        ])

    def test_wwiv_board(self):
        self.bbs.write("wwiv/e/1/temp/pcboard.sys", remote_drop_file(1))
        self.bbs.write("wwiv/data/instance.dat", b"".join([
            wwiv_instance(),                                         # record 0: no node's
            wwiv_instance(user=1, flags=ONLINE_FLAG, loc=CHAINS),    # the caller
            wwiv_instance(user=7, flags=ONLINE_FLAG, loc=CHAINS),
            wwiv_instance(user=12, flags=ONLINE_FLAG, loc=MAIN_MENU),
            wwiv_instance(user=7, flags=0, loc=MAIN_MENU),           # not on line
            wwiv_instance(loc=DOWN),
        ]))
        self.bbs.write("wwiv/data/names.lst",
                       wwiv_name("SYSOP", 1) + wwiv_name("DAVE", 7) + wwiv_name("ERIN", 12))
        self.bbs.write_config(r"wwiv/chains/quillon.cfg",
                              drop_file=r"C:\WWIV\E\1\TEMP\PCBOARD.SYS",
                              node_status=r"C:\WWIV\DATA\INSTANCE.DAT", node_count="6")
        run = self.run_caller(r"C:\WWIV\CHAINS\QUILLON.CFG")
        self.assert_rows(run, [
            "  1   Checking whose online   SYSOP (ONLINE)",
            "  2   In a door               DAVE",
            "  3   Browsing                ERIN",
            "  4   (Inactive Node)",
            "  5   Off-line",
            "  6   (Inactive Node)",
        ])

    def test_a_node_file_that_stays_locked_ends_the_door(self):
        self.bbs.write("Pcb/PCBoard.Sys", pcboard14())
        f_ofd_setlk = 37
        for name, relative, nodes, hold in [
            # Synchronet locks a record while it writes it; WWIV the whole file.
            ("synchronet", "sbbs/ctrl/node.dab", synchronet_node(IN_USE, user=1) * 2,
             lambda fd: fcntl.fcntl(fd, f_ofd_setlk, struct.pack(
                 "hhxxxxqqixxxx", fcntl.F_WRLCK, os.SEEK_SET, 15, 15, 0))),
            ("wwiv", "wwiv/data/instance.dat", wwiv_instance() * 3,
             lambda fd: fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)),
        ]:
            with self.subTest(name):
                self.bbs.write(relative, nodes)
                dos_path = "C:\\" + relative.upper().replace("/", "\\")
                self.bbs.write_config(node_status=dos_path, node_count="2")
                fd = os.open(self.bbs.host(relative), os.O_RDWR)
                self.addCleanup(os.close, fd)
                hold(fd)
                run = self.run_caller(r"C:\DOOR.CFG", code=1)
                record = 2 if name == "synchronet" else 1
                message = f"Node status file ( {dos_path} ) record {record} stays locked!"
                self.assertIn(message, run.console.rows(), run.console.text())


    def test_mystic_board(self):
        self.bbs.write("mystic/temp3/PCBOARD.SYS", remote_drop_file(3))
        self.bbs.write("mystic/data/chat1.dat", mystic_chat(
            "Ada Lovelace", "|09Reading |15messages", "Leeds, UK"))
        self.bbs.write("mystic/data/chat2.dat", mystic_chat(
            "Hidden Harry", "Browsing", "Nowhere", invisible=True))
        self.bbs.write("mystic/data/chat3.dat", mystic_chat(     # the caller
            "JANE DOE", "Running Who's Online", "Home"))
        self.bbs.write("mystic/data/chat4.dat", mystic_chat(
            "Bob", "Multi-node chat", "Springfield", in_chat=True, stale="ring the bell"))
        self.bbs.write("mystic/data/chat5.dat", mystic_chat("Gone", "", "", active=False))
        self.bbs.write_config(r"mystic/doors/quillon.cfg", drop_file=r"C:\MYSTIC\TEMP3\PCBOARD.SYS",
                              node_status=r"C:\MYSTIC\DATA\CHAT1.DAT", node_count="6")
        run = self.run_caller(r"C:\MYSTIC\DOORS\QUILLON.CFG")
        self.assert_rows(run, [
            "  1   Reading messages        Ada Lovelace (Leeds, UK)",
            "  2   (Inactive Node)",
            "  3   Checking whose online   JANE DOE (ONLINE)",
            "  4   Available               Bob (Springfield)",
            "  5   (Inactive Node)",
            "  6   (Inactive Node)",
        ])

    def test_a_later_mystic_warns_once_for_all_its_nodes(self):
        """Files of a size other than Mystic 1.10's, on a board of many nodes: one warning in
        the run log, with the count, not one per node per run."""
        self.bbs.write("mystic/temp3/PCBOARD.SYS", remote_drop_file(3))
        for k in range(1, 41):
            self.bbs.write(f"mystic/data/chat{k}.dat", mystic_chat("Ada", "Browsing", "") + b"12")
        self.bbs.write_config(r"mystic/doors/quillon.cfg", drop_file=r"C:\MYSTIC\TEMP3\PCBOARD.SYS",
                              node_status=r"C:\MYSTIC\DATA\CHAT1.DAT", node_count="40")
        log = self.bbs.host("quillon.log")
        self.run_caller(r"C:\MYSTIC\DOORS\QUILLON.CFG", extra=["--log", log])
        with open(log, encoding="latin-1") as lines:
            warnings = [line.split("] ", 1)[1].rstrip("\n") for line in lines
                        if "] warning: " in line]
        self.assertEqual(warnings, [
            r"warning: Mystic node file ( C:\MYSTIC\DATA\CHAT1.DAT ) holds 119 bytes, not the 117 "
            "of Mystic 1.10's layout, so node 1 shows as inactive (so do 39 more nodes, for the "
            "same reason)"])

    def test_magicka_board(self):
        self.bbs.write("magicka/node2/PCBOARD.SYS", remote_drop_file(2))
        self.bbs.write("magicka/nodeinuse.1", "apam")
        self.bbs.write("magicka/nodeinuse.2", "JANE DOE")   # the caller
        self.bbs.write("magicka/nodeinuse.4", "")           # logging on
        self.bbs.write_config(r"magicka/doors/quillon.cfg", drop_file=r"C:\MAGICKA\NODE2\PCBOARD.SYS",
                              node_status=r"C:\MAGICKA\NODEINUSE.1", node_count="4")
        run = self.run_caller(r"C:\MAGICKA\DOORS\QUILLON.CFG")
        self.assert_rows(run, [
            "  1   Browsing                apam",
            "  2   Checking whose online   JANE DOE (ONLINE)",
            "  3   (Inactive Node)",
            "  4   Logging on",
        ])


class EnigmaBoard(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write("enigma/node2/PCBOARD.SYS", remote_drop_file(2))
        self.key_file = self.bbs.host("enigma-api.key")
        descriptor = os.open(self.key_file, os.O_WRONLY | os.O_CREAT, 0o600)
        os.write(descriptor, (API_KEY + "\n").encode())
        os.close(descriptor)
        self.log = self.bbs.host("quillon.log")

    def start_server(self, answer):
        server = EnigmaWebServer(answer)
        self.addCleanup(server.close)
        return server

    def run_door(self, url, extra=(), env=None):
        self.bbs.write_config(r"enigma/quillon.cfg", drop_file=r"C:\ENIGMA\NODE2\PCBOARD.SYS",
                              node_status=url, node_count="4")
        run = run_remote(QUILLON, self.bbs.root, [r"C:\ENIGMA\QUILLON.CFG"],
                         extra=["--log", self.log, *extra], env=env)
        self.assertEqual(run.code, 0, run.console.text())
        return run

    def warnings(self):
        with open(self.log, encoding="latin-1") as log:
            return [line.split("] ", 1)[1].rstrip("\n") for line in log
                    if "] warning: " in line]

    def assert_list_unread(self, run):
        """The caller is told the list could not be read, not shown every node free as if read."""
        rows = ["Who is on line could not be read just now.", "  #   Status                  User",
                *(f"  {k}   (Inactive Node)" for k in range(1, 5))]
        for row, text in enumerate(rows, start=2):
            self.assertEqual(run.console.row(row), text, run.console.text())
            self.assertEqual(run.caller.view.row(row), run.console.row(row))

    def test_the_nodes_list_with_the_key_from_a_file_or_the_environment(self):
        server = self.start_server("nodes")
        url = f"http://127.0.0.1:{server.port}"
        # The caller's terminal speaks UTF-8, so the name from the web shows the same there.
        for name, extra, env in [("--api-key-file", ["--utf8", "--api-key-file", self.key_file],
                                  None),
                                 ("QUILLON_API_KEY", ["--utf8"], {"QUILLON_API_KEY": API_KEY})]:
            with self.subTest(name):
                run = self.run_door(url, extra, env)
                rows = [
                    "  1   Reading the message are Dave (Z\u00fcrich)",
                    "  2   Checking whose online   JANE DOE (ONLINE)",
                    "  3   Logging in",
                    "  4   (Inactive Node)",
                ]
                self.assertIn("Who's on Test BBS", run.console.row(1))
                for row, text in enumerate(rows, start=3):
                    self.assertEqual(run.console.row(row), text, run.console.text())
                for row in range(1, 3 + len(rows)):
                    self.assertEqual(run.caller.view.row(row), run.console.row(row), f"row {row}")
                self.assertEqual(server.requests[-1], ("/_enig/api/v1/system/nodes", API_KEY))
        self.assertEqual(self.warnings(), [])
        with open(self.log, encoding="latin-1") as log:
            self.assertNotIn(API_KEY, log.read())

    def test_a_board_that_gives_no_list_says_so_and_the_run_log_why(self):
        refused = socket.socket()
        refused.bind(("127.0.0.1", 0))
        closed_port = refused.getsockname()[1]
        refused.close()   # nobody listens there now
        unauthorised = self.start_server("401")
        silent = self.start_server("never")
        huge = self.start_server("huge")
        bomb = self.start_server(b"[" * (1 << 20))
        deep = self.start_server(b"[" * 500000 + b"]" * 500000)
        for name, port, extra, cause in [
            ("no key", unauthorised.port, [], "HTTP 401: the nodes endpoint needs an API key"),
            ("a wrong key", unauthorised.port, ["--api-key-file", self.key_file],
             "HTTP 401: the nodes endpoint did not take the API key"),
            ("connection refused", closed_port, [], "connection refused"),
            ("never answers", silent.port, [], "no answer within 2 seconds"),
            ("a huge body", huge.port, [], "the answer is longer than 1048576 bytes"),
            ("a JSON bomb", bomb.port, [], "the answer is nested deeper than 8 levels"),
            ("deep arrays", deep.port, [], "the answer is nested deeper than 8 levels"),
        ]:
            with self.subTest(name):
                os.truncate(self.log, 0) if os.path.exists(self.log) else None
                url = f"http://sam:secret@127.0.0.1:{port}/"
                run = self.run_door(url, extra)
                self.assert_list_unread(run)
                # The door never waits long for the board: the run is over within 3 seconds.
                self.assertLess(run.ended_at - run.started_at, 3.0)
                self.assertEqual(self.warnings(), [
                    f"warning: Node list ( http://127.0.0.1:{port}/_enig/api/v1/system/nodes ) "
                    f"cannot be read, so every node shows as inactive: {cause}"])

    def test_the_warning_on_stderr_and_never_the_key(self):
        server = self.start_server("401")
        self.bbs.write_config(r"enigma/quillon.cfg", drop_file=r"C:\ENIGMA\NODE2\PCBOARD.SYS",
                              node_status=f"http://127.0.0.1:{server.port}", node_count="2")
        caller, door_end = socket.socketpair()
        self.addCleanup(caller.close)
        # The caller reads all along: a socket nobody reads fills up with the many small sends
        # of a slow (sanitized) run, and the door would rightly report an unsent tail.
        reader = threading.Thread(target=lambda: drain(caller))
        reader.start()
        self.addCleanup(reader.join)
        import subprocess
        result = subprocess.run(
            [QUILLON, "--drive", "C:" + self.bbs.root, "--console", "none",
             "--line", f"fd:{door_end.fileno()}", "--api-key-file", self.key_file, "--",
             r"C:\ENIGMA\QUILLON.CFG"],
            pass_fds=[door_end.fileno()], stdin=subprocess.DEVNULL, capture_output=True,
            timeout=30)
        door_end.close()
        reader.join()
        stderr = result.stderr.decode("latin-1")
        self.assertEqual(result.returncode, 0, stderr)
        self.assertEqual(stderr.splitlines(), [
            f"quillon: warning: Node list ( http://127.0.0.1:{server.port}/_enig/api/v1/system/"
            "nodes ) cannot be read, so every node shows as inactive: HTTP 401: the nodes "
            "endpoint did not take the API key"])
        self.assertEqual(server.requests, [("/_enig/api/v1/system/nodes", API_KEY)])

    def test_a_key_file_that_cannot_be_read_is_a_wrong_host_option(self):
        import subprocess
        missing = self.bbs.host("no-such.key")
        result = subprocess.run([QUILLON, "--api-key-file", missing, "--console", "none", "--",
                                 "X.CFG"], capture_output=True, timeout=30)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.decode(),
                         f"quillon: --api-key-file {missing}: No such file or directory\n")


if __name__ == "__main__":
    unittest.main()
