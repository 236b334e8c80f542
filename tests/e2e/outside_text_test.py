"""What other people wrote (names, locations, door names and a BBS's own words for what a node
does, in every node file layout; the caller's own name in the drop file) reaches both screens
as text: no colour code, macro, control byte or escape sequence in it acts on the caller's
terminal or the sysop's screen, the table ends without waiting and keeps its columns; the
sysop's own status texts keep their codes and macros."""
import re
import sys
import unittest

from enigma_web import API_KEY, EnigmaWebServer
from fixture_bbs import (FixtureBbs, mystic_chat, pcboard14, synchronet_node,
                         synchronet_user, wwiv_instance)
from remote_run import run_remote

QUILLON = sys.argv.pop(1)

# Each as a user could make it: an alias, a location, a door's name.
CODES = b"@CLS@@X4Fevil\x1b[2J@USER@"
WAITS = b"@WAIT@x\x1b]0;t\x07@MORE@"
BELLS = b"@BEEP@\x0c\x07\x00\x9b\x82t\xe9!"
DOOR = b"@X4F\x1b[2J@WAIT@\x07\x9b\x84"
CALLER = b"JANE DOE\x1b[2J\x07"
FIRST_NAME = "@X0E@FIRST@"  # the sysop's status text for letter B

IN_USE, RUNNING_PROGRAM, MAIN_MENU = 3, 8, 0
ONLINE_FLAG, CHAINS, WWIV_MAIN_MENU = 1, 5, 3

COLOUR_SEQUENCE = re.compile(rb"\x1b\[[0-9;]*m")


def shown(field):
    """A field as both screens show it: trailing blanks gone, control bytes as blanks."""
    text = field.rstrip(b" ")
    return bytes(b if 0x20 <= b != 0x7F else 0x20 for b in text).decode("cp437")


def read(field):
    """A name as Synchronet's and WWIV's readers take it: control bytes are blanks before the
    trailing blanks go."""
    return shown(field).rstrip(" ")


def row(node, status, user, info=None, door=False):
    text = ("  " + node).ljust(6) + status
    text = text.ljust(30) + user
    if info:
        text += (" - " + info) if door else (" (" + info + ")")
    return text.rstrip()


def record(status, node, user, info=b""):
    return status + node + user.ljust(25)[:25] + info.ljust(24)[:24]


def status_records(bbs):
    bbs.write_nodes([
        record(b"B ", b" 1", CODES, WAITS),
        record(b"D ", b" 2", BELLS),
        record(b"D ", b" 3", CALLER),                      # the caller's own node
        record(b"R ", b"\x074", b"\x1b[1;5;41mX", b"\x7f"),
    ])
    bbs.write_log(1, "12:00 nothing")
    bbs.write("Pcb/Caller.2", b"12:00 Opened door (" + DOOR + b")".ljust(62 - 19) + b"\r\n")
    bbs.write_config(node_count="4", texts={"B": FIRST_NAME})
    return r"C:\DOOR.CFG", [
        row("1", "Jane", shown(CODES), shown(WAITS)),
        row("2", "In a door", shown(BELLS), shown(DOOR), door=True),
        row("3", "Checking whose online", shown(CALLER), "ONLINE"),
        row(" 4", "Reading mail", shown(b"\x1b[1;5;41mX"), shown(b"\x7f")),
    ]


def synchronet_name_record(alias):
    return alias.ljust(25, b"\x03") + b"\r\n"


def synchronet(bbs):
    bbs.write("sbbs/ctrl/node.dab", b"".join([
        synchronet_node(IN_USE, RUNNING_PROGRAM, user=1, aux=1),
        synchronet_node(IN_USE, RUNNING_PROGRAM, user=2, aux=1),  # the caller
        synchronet_node(IN_USE, MAIN_MENU, user=3),
    ]))
    bbs.write("sbbs/ctrl/xtrn.ini", b"[prog:EVIL]\nname = " + DOOR + b"\n")
    bbs.write("sbbs/data/user/name.dat", synchronet_name_record(CODES) +
              synchronet_name_record(CALLER) + synchronet_name_record(WAITS))
    location = BELLS.replace(b"\x00", b"")  # a tab-separated text line holds no NUL
    bbs.write("sbbs/data/user/user.tab", synchronet_user("x", "Home") +
              synchronet_user("y", "Home") +
              synchronet_user("z", location.decode("cp437")))
    bbs.write_config(node_status=r"C:\SBBS\CTRL\NODE.DAB", node_count="3",
                     texts={"B": FIRST_NAME})
    return r"C:\DOOR.CFG", [
        row("1", "In a door", read(CODES), read(DOOR), door=True),
        row("2", "Checking whose online", read(CALLER), "ONLINE"),
        row("3", "Jane", read(WAITS), read(location)),
    ]


def wwiv_name_record(name, number):
    return name.ljust(31, b"\x00") + number.to_bytes(2, "little")


def wwiv(bbs):
    bbs.write("wwiv/data/instance.dat", b"".join([
        wwiv_instance(),
        wwiv_instance(user=7, flags=ONLINE_FLAG, loc=CHAINS),
        wwiv_instance(user=8, flags=ONLINE_FLAG, loc=CHAINS),      # the caller
        wwiv_instance(user=9, flags=ONLINE_FLAG, loc=WWIV_MAIN_MENU),
        wwiv_instance(user=10, flags=ONLINE_FLAG, loc=WWIV_MAIN_MENU),
    ]))
    bells = BELLS.replace(b"\x00", b"")  # a NUL would end the name there
    bbs.write("wwiv/data/names.lst", wwiv_name_record(CODES, 7) + wwiv_name_record(CALLER, 8) +
              wwiv_name_record(WAITS, 9) + wwiv_name_record(bells, 10))
    bbs.write_config(node_status=r"C:\WWIV\DATA\INSTANCE.DAT", node_count="4",
                     texts={"B": FIRST_NAME})
    return r"C:\DOOR.CFG", [
        row("1", "In a door", read(CODES)),
        row("2", "Checking whose online", read(CALLER), "ONLINE"),
        row("3", "Jane", read(WAITS)),
        row("4", "Jane", read(bells)),
    ]


def mystic(bbs):
    bells = BELLS.replace(b"\x00", b"")
    bbs.write("mystic/data/chat1.dat", mystic_chat(
        CODES.decode("cp437"), WAITS.decode("cp437"), bells.decode("cp437")))
    bbs.write("mystic/data/chat2.dat", mystic_chat(CALLER.decode("cp437"), "Who's Online", ""))
    bbs.write_config(node_status=r"C:\MYSTIC\DATA\CHAT1.DAT", node_count="2")
    return r"C:\DOOR.CFG", [
        row("1", read(WAITS), read(CODES), read(bells)),  # the BBS's own words for its action
        row("2", "Checking whose online", read(CALLER), "ONLINE"),
    ]


class OutsideTextIsShownNeverObeyed(unittest.TestCase):
    def enigma(self, bbs):
        bells = BELLS.replace(b"\x00", b"")
        server = EnigmaWebServer(nodes={"data": [
            {"node": 1, "authenticated": True, "action": WAITS.decode("cp437"),
             "username": CODES.decode("cp437"), "location": bells.decode("cp437")},
            {"node": 2, "authenticated": True, "action": "Who's Online",
             "username": CALLER.decode("cp437")},
            {"node": 3, "authenticated": True, "action": "@X0FChat", "username": "@X1Fred",
             "location": DOOR.decode("cp437")},
        ]})
        self.addCleanup(server.close)
        self.env = {"QUILLON_API_KEY": API_KEY}
        bbs.write_config(node_status=f"http://127.0.0.1:{server.port}", node_count="3")
        return r"C:\DOOR.CFG", [
            row("1", read(WAITS), read(CODES), read(bells)),  # the BBS's own words for its action
            row("2", "Checking whose online", read(CALLER), "ONLINE"),
            row("3", "@X0FChat", "@X1Fred", read(DOOR)),
        ]

    def test_every_layout(self):
        for name, board, caller_node in [("53-byte node records and caller logs",
                                          status_records, 3),
                                         ("Synchronet", synchronet, 2),
                                         ("WWIV", wwiv, 2), ("Mystic", mystic, 2),
                                         ("ENiGMA\u00bd", self.enigma, 2)]:
            with self.subTest(name):
                bbs = FixtureBbs()
                self.addCleanup(bbs.cleanup)
                bbs.write("Pcb/PCBoard.Sys", pcboard14({
                    13: b"38400", 18: b"38400", 84: CALLER.ljust(25), 111: bytes([caller_node]),
                    125: b"1"}))
                self.env = None
                config, rows = board(bbs)
                run = run_remote(QUILLON, bbs.root, [config], extra=["--utf8"], env=self.env)
                console, caller = run.console, run.caller.view
                # No @WAIT@ or @MORE@ held the table up: it ended with no key typed.
                self.assertEqual(run.code, 0, console.text())
                self.assertEqual(console.row(1).strip(), "Who's on Test BBS", console.text())
                self.assertEqual(console.row(2), "  #   Status                  User")
                for number, expected in enumerate(rows, start=3):
                    self.assertEqual(console.row(number), expected, console.text())
                    for column in range(3, len(expected) + 1):
                        self.assertEqual(console.colour(number, column), 14, (number, column))
                        self.assertEqual(console.background(number, column), 0)
                        self.assertEqual(caller.colour(number, column), 14, (number, column))
                        self.assertEqual(caller.background(number, column), 0)
                for number in range(1, 4 + len(rows)):
                    self.assertEqual(caller.row(number), console.row(number), f"row {number}")
                self.assertEqual(caller.row(3 + len(rows)), "")
                self.assertNotIn("Press", console.text() + caller.text())
                # The caller's own name on the sysop's status line, literally too.
                self.assertIn("(38400) " + shown(CALLER), console.row(24))
                # What reached the caller: the table's line ends and the door's colours, and
                # no other byte below 20h.
                plain = COLOUR_SEQUENCE.sub(b"", bytes(run.caller.received))
                plain = plain.replace(b"\r\n", b"")
                controls = sorted({b for b in plain if b < 0x20 or b == 0x7F})
                self.assertEqual(controls, [], plain)


if __name__ == "__main__":
    unittest.main()
