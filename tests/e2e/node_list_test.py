"""quillon --list and --json on the six kinds of board: the same rows as the door's table shows
a caller (but for the caller's own node, which the list has no caller for), hostile names shown
as harmless text in both forms, and a list that cannot be read told as a failure, never as
free nodes."""
import json
import os
import re
import struct
import subprocess
import sys
import unittest

from fixture_bbs import (FixtureBbs, door_log_text, mystic_chat, node_record, pcboard14,
                         synchronet_name, synchronet_node, synchronet_user, wwiv_instance,
                         wwiv_name)
from enigma_web import API_KEY, EnigmaWebServer
from remote_run import run_remote

QUILLON = sys.argv.pop(1)

HOSTILE = "Eve\x1b[2J\x07<b>"   # a clear screen, a bell and markup in a user's name
HOSTILE_SHOWN = "Eve [2J <b>"
CONTROL = re.compile("[\x00-\x08\x0b-\x1f\x7f]")

IN_USE, QUIET, RUNNING_PROGRAM, READING_MAIL = 3, 4, 8, 2
ONLINE_FLAG, INVISIBLE_FLAG = 1, 4
MAIN_MENU, CHAINS = 3, 5


def remote_drop_file(node):
    return pcboard14({13: b"38400", 18: b"38400", 111: bytes([node]), 125: b"1"})


def synchronet_anonymous(user):
    """A node.dab record in use by `user` with misc's anonymous flag set."""
    return struct.pack("<BBBHHHHI", IN_USE, 0, READING_MAIL, user, 0xFFFF, 1, 0, 0)


class NodeList(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.extra = []

    def run_list(self, config, form):
        return subprocess.run([QUILLON, "--drive", "C:" + self.bbs.root, *self.extra, form, "--",
                               config], stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=60)

    def status_board(self):
        self.bbs.write_nodes([
            node_record("B", " 1", HOSTILE, "Leeds"),
            node_record("D", " 2", "Ada", "Home"),
            node_record("2 ", " 3", "Bob", "Springfield"),
            node_record("  ", "  "),
            node_record("R", " 5", "JANE DOE", "Home"),   # the door's caller
        ])
        self.bbs.write_log(2, door_log_text("LORD\x1b[5m"))
        self.bbs.write("Pcb/PCBoard.Sys", remote_drop_file(5))
        self.bbs.write_config(node_count="5", board="@X0ETest BBS",
                              texts={"B": "@X0EBrowsing@X07"})
        return r"C:\DOOR.CFG", 5, [
            f"  1   Browsing                {HOSTILE_SHOWN} (Leeds)",
            "  2   In a door               Ada - LORD [5m",
            "  3   Chatting with node 2    Bob (Springfield)",
            "  4   (Inactive Node)",
            "  5   Reading mail            JANE DOE (Home)",
        ]

    def synchronet_board(self):
        self.bbs.write("sbbs/node2/PCBOARD.SYS", remote_drop_file(2))
        self.bbs.write("sbbs/ctrl/node.dab", b"".join([
            synchronet_node(IN_USE, RUNNING_PROGRAM, user=3, aux=1),
            synchronet_node(IN_USE, RUNNING_PROGRAM, user=1, aux=1),   # the door's caller
            synchronet_anonymous(2),
            synchronet_node(QUIET, READING_MAIL, user=2),
        ]))
        self.bbs.write("sbbs/ctrl/xtrn.ini", "[prog:LORD]\nname = Legend of the Red Dragon\n")
        self.bbs.write("sbbs/data/user/name.dat", synchronet_name("JANE DOE") +
                       synchronet_name("Bob") + synchronet_name(HOSTILE))
        self.bbs.write("sbbs/data/user/user.tab", synchronet_user("JANE DOE", "Home") +
                       synchronet_user("Bob", "Springfield"))
        self.bbs.write_config(r"sbbs/xtrn/quillon/quillon.cfg",
                              drop_file=r"C:\SBBS\NODE2\PCBOARD.SYS",
                              node_status=r"C:\SBBS\CTRL\NODE.DAB", node_count="4")
        return r"C:\SBBS\XTRN\QUILLON\QUILLON.CFG", 2, [
            f"  1   In a door               {HOSTILE_SHOWN} - Legend of the Red Dragon",
            "  2   In a door               JANE DOE - Legend of the Red Dragon",
            "  3   Reading mail            UNKNOWN USER",
            "  4   (Inactive Node)",
        ]

    def wwiv_board(self):
        self.bbs.write("wwiv/e/1/temp/pcboard.sys", remote_drop_file(1))
        self.bbs.write("wwiv/data/instance.dat", b"".join([
            wwiv_instance(),
            wwiv_instance(user=1, flags=ONLINE_FLAG, loc=CHAINS),      # the door's caller
            wwiv_instance(user=7, flags=ONLINE_FLAG, loc=MAIN_MENU),
            wwiv_instance(user=12, flags=ONLINE_FLAG | INVISIBLE_FLAG, loc=MAIN_MENU),
        ]))
        self.bbs.write("wwiv/data/names.lst", wwiv_name("SYSOP", 1) +
                       wwiv_name(HOSTILE, 7) + wwiv_name("ERIN", 12))
        self.bbs.write_config(r"wwiv/chains/quillon.cfg",
                              drop_file=r"C:\WWIV\E\1\TEMP\PCBOARD.SYS",
                              node_status=r"C:\WWIV\DATA\INSTANCE.DAT", node_count="3")
        return r"C:\WWIV\CHAINS\QUILLON.CFG", 1, [
            "  1   In a door               SYSOP",
            f"  2   Browsing                {HOSTILE_SHOWN}",
            "  3   (Inactive Node)",
        ]

    def mystic_board(self):
        self.bbs.write("mystic/temp3/PCBOARD.SYS", remote_drop_file(3))
        self.bbs.write("mystic/data/chat1.dat", mystic_chat(
            HOSTILE, "|09Reading |15messages", "Leeds, UK"))
        self.bbs.write("mystic/data/chat2.dat", mystic_chat(
            "Hidden Harry", "Browsing", "Nowhere", invisible=True))
        self.bbs.write("mystic/data/chat3.dat", mystic_chat(      # the door's caller
            "JANE DOE", "Running Who's Online", "Home"))
        self.bbs.write_config(r"mystic/doors/quillon.cfg",
                              drop_file=r"C:\MYSTIC\TEMP3\PCBOARD.SYS",
                              node_status=r"C:\MYSTIC\DATA\CHAT1.DAT", node_count="4")
        return r"C:\MYSTIC\DOORS\QUILLON.CFG", 3, [
            f"  1   Reading messages        {HOSTILE_SHOWN} (Leeds, UK)",
            "  2   (Inactive Node)",
            "  3   Running Who's Online    JANE DOE (Home)",
            "  4   (Inactive Node)",
        ]

    def magicka_board(self):
        self.bbs.write("magicka/node2/PCBOARD.SYS", remote_drop_file(2))
        self.bbs.write("magicka/nodeinuse.1", HOSTILE)
        self.bbs.write("magicka/nodeinuse.2", "JANE DOE")   # the door's caller
        self.bbs.write("magicka/nodeinuse.3", "")
        self.bbs.write_config(r"magicka/doors/quillon.cfg",
                              drop_file=r"C:\MAGICKA\NODE2\PCBOARD.SYS",
                              node_status=r"C:\MAGICKA\NODEINUSE.1", node_count="4")
        return r"C:\MAGICKA\DOORS\QUILLON.CFG", 2, [
            f"  1   Browsing                {HOSTILE_SHOWN}",
            "  2   Browsing                JANE DOE",
            "  3   Logging on",
            "  4   (Inactive Node)",
        ]

    def enigma_board(self):
        nodes = {"data": [
            {"node": 1, "authenticated": True, "action": "Reading the message area",
             "username": HOSTILE, "location": "Z\u00fcrich"},
            {"node": 2, "authenticated": True, "action": "Running door Who's Online",
             "username": "JANE DOE"},   # the door's caller
            {"node": 3, "authenticated": False, "action": "Logging in"},
        ]}
        server = EnigmaWebServer("nodes", nodes)
        self.addCleanup(server.close)
        key_file = self.bbs.host("enigma-api.key")
        descriptor = os.open(key_file, os.O_WRONLY | os.O_CREAT, 0o600)
        os.write(descriptor, (API_KEY + "\n").encode())
        os.close(descriptor)
        self.extra = ["--api-key-file", key_file]
        self.bbs.write("enigma/node2/PCBOARD.SYS", remote_drop_file(2))
        self.bbs.write_config(r"enigma/quillon.cfg", drop_file=r"C:\ENIGMA\NODE2\PCBOARD.SYS",
                              node_status=f"http://127.0.0.1:{server.port}", node_count="4")
        return r"C:\ENIGMA\QUILLON.CFG", 2, [
            f"  1   Reading the message are {HOSTILE_SHOWN} (Z\u00fcrich)",
            "  2   Running door Who's Onli JANE DOE",
            "  3   Logging in",
            "  4   (Inactive Node)",
        ]

    BOARDS = ["status", "synchronet", "wwiv", "mystic", "magicka", "enigma"]

    def test_the_list_shows_the_tables_rows_without_a_caller(self):
        for kind in self.BOARDS:
            with self.subTest(kind):
                self.bbs, self.extra = FixtureBbs(), []
                self.addCleanup(self.bbs.cleanup)
                config, caller_node, expected = getattr(self, kind + "_board")()
                text = self.run_list(config, "--list")
                self.assertEqual(text.returncode, 0, text.stderr)
                self.assertEqual(text.stderr, b"")
                lines = text.stdout.decode("utf-8").split("\n")
                self.assertEqual(lines, expected + [""])
                self.assertIsNone(CONTROL.search(text.stdout.decode()))

                # The door's table for its caller: every other node's row is the list's line.
                door = run_remote(QUILLON, self.bbs.root, [config], extra=["--utf8", *self.extra])
                self.assertEqual(door.code, 0, door.console.text())
                for k, line in enumerate(expected, start=1):
                    if k != caller_node:
                        self.assertEqual(door.caller.view.row(k + 2), line, f"node {k}")

                document = self.run_list(config, "--json")
                self.assertEqual(document.returncode, 0, document.stderr)
                self.assertIsNone(CONTROL.search(document.stdout.decode()))
                parsed = json.loads(document.stdout)
                self.assertEqual(list(parsed), ["board", "nodes", "read_at"])
                self.assertEqual(parsed["board"], "Test BBS")
                self.assertRegex(parsed["read_at"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
                self.assertEqual([n["node"] for n in parsed["nodes"]],
                                 list(range(1, len(expected) + 1)))
                for node, line in zip(parsed["nodes"], expected):
                    self.assertEqual(list(node), ["node", "active", "status", "activity",
                                                  "user", "location", "door"])
                    self.assertEqual(node["active"], "(Inactive Node)" not in line)
                    self.assertEqual(line[6:30].rstrip(), node["activity"])
                    shown = node["user"] + (f" - {node['door']}" if node["door"] else "") + \
                        (f" ({node['location']})" if node["location"] else "")
                    self.assertEqual(line[30:], shown)

    def test_the_status_letter_and_the_sysops_codes(self):
        config, _, _ = self.status_board()
        self.bbs.write_config(node_count="5", texts={"B": "@X0EBrowsing@X07 @USER@@CLS@ "})
        parsed = json.loads(self.run_list(config, "--json").stdout)
        first, door, chat, free = parsed["nodes"][:4]
        # Codes taken out, the macro not filled: there is no caller.
        self.assertEqual((first["status"], first["activity"]), ("B", "Browsing"))
        self.assertEqual((first["user"], first["location"]), (HOSTILE_SHOWN, "Leeds"))
        self.assertEqual((door["status"], door["door"], door["location"]), ("D", "LORD [5m", ""))
        self.assertEqual((chat["status"], chat["activity"]), (None, "Chatting with node 2"))
        self.assertEqual((free["active"], free["status"], free["user"]), (False, None, ""))

    def test_a_list_that_cannot_be_read_is_a_failure(self):
        silent = EnigmaWebServer("never")
        self.addCleanup(silent.close)
        unauthorised = EnigmaWebServer("401")
        self.addCleanup(unauthorised.close)
        cases = [
            ("status", r"C:\PCB\NODES.DAT",
             r"Node status file ( C:\PCB\NODES.DAT ) cannot be read: {root}/PCB/NODES.DAT: "
             "No such file or directory"),
            ("synchronet", r"C:\SBBS\CTRL\NODE.DAB",
             r"Node status file ( C:\SBBS\CTRL\NODE.DAB ) cannot be read: "
             "{root}/SBBS/CTRL/NODE.DAB: No such file or directory"),
            ("wwiv", r"C:\WWIV\DATA\INSTANCE.DAT",
             r"Node status file ( C:\WWIV\DATA\INSTANCE.DAT ) cannot be read: "
             "{root}/WWIV/DATA/INSTANCE.DAT: No such file or directory"),
            ("mystic", r"C:\MYSTIC\DATA\CHAT1.DAT",
             r"Node folder ( C:\MYSTIC\DATA\ ) cannot be read: {root}/MYSTIC/DATA/CHAT0.DAT: "
             "No such file or directory"),
            ("magicka", r"C:\MAGICKA\NODEINUSE.1",
             r"Node folder ( C:\MAGICKA\ ) cannot be read: {root}/MAGICKA/NODEINUSE.0: "
             "No such file or directory"),
            ("enigma", f"http://u:secret@127.0.0.1:{unauthorised.port}",
             f"Node list ( http://127.0.0.1:{unauthorised.port}/_enig/api/v1/system/nodes ) "
             "cannot be read: HTTP 401: the nodes endpoint needs an API key"),
            ("enigma, silent", f"http://127.0.0.1:{silent.port}",
             f"Node list ( http://127.0.0.1:{silent.port}/_enig/api/v1/system/nodes ) "
             "cannot be read: no answer within 2 seconds"),
            ("the configuration", None,
             r"Configuration file ( C:\NONE.CFG ) not found!; {root}/NONE.CFG: "
             "No such file or directory"),
        ]
        self.bbs.write("x", "")
        for name, node_file, cause in cases:
            with self.subTest(name):
                config = r"C:\NONE.CFG"
                if node_file:
                    config = r"C:\DOOR.CFG"
                    self.bbs.write_config(node_status=node_file, node_count="2")
                cause = cause.replace("{root}", self.bbs.root)
                before = sorted(os.listdir(self.bbs.root))
                text = self.run_list(config, "--list")
                self.assertEqual((text.returncode, text.stdout), (1, b""))
                self.assertEqual(text.stderr.decode().replace("quillon: ", "").split("\n")[0],
                                 cause.split("; ")[0])
                self.assertIn(cause.split("; ")[-1], text.stderr.decode())
                document = self.run_list(config, "--json")
                self.assertEqual(document.returncode, 1)
                self.assertEqual(json.loads(document.stdout), {"error": cause})
                self.assertNotIn(b"secret", document.stdout + document.stderr)
                self.assertEqual(sorted(os.listdir(self.bbs.root)), before)


if __name__ == "__main__":
    unittest.main()
