"""The table on boards laid out as Synchronet and WWIV lay theirs out: the door reads their own
node files (ctrl/node.dab with the users under ../data/user/; data/instance.dat with
names.lst) for a remote caller on a socket, and both screens show the same rows."""
import fcntl
import os
import struct
import sys
import unittest

from fixture_bbs import (FixtureBbs, pcboard14, synchronet_name, synchronet_node,
                         synchronet_user, wwiv_instance, wwiv_name)
from remote_run import run_remote

QUILLON = sys.argv.pop(1)

XTRN_INI = ("[sec:MAIN]\nname = Main\n"
            "[prog:LORD]\nname = Legend of the Red Dragon\n"
            "[prog:QUILLON]\nname = Who's Online\n")

IN_USE, WAITING, OFFLINE = 3, 0, 5
READING_MAIL, RUNNING_PROGRAM, TRANSFER = 2, 8, 10
ONLINE_FLAG = 1
MAIN_MENU, CHAINS, DOWN = 3, 5, 0


def remote_drop_file(node):
    return pcboard14({13: b"38400", 18: b"38400", 111: bytes([node]), 125: b"1"})


class PackageBoards(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)

    def run_caller(self, config, code=0):
        run = run_remote(QUILLON, self.bbs.root, [config])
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


if __name__ == "__main__":
    unittest.main()
