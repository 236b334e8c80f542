"""Writes the seed corpus of each fuzz target into DIR/<target>/ from the demo BBS and the
end-to-end tests' fixtures, in the input form each target reads."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from fixture_bbs import CALLINFO, DOOR_SYS, DORINFO, STATUS_LETTERS, STATUS_TEXTS, \
    caller_log, door_log_text, mystic_chat, node_record, pcboard12, pcboard14, synchronet_name, \
    synchronet_node, synchronet_user, text_file, with_lines, wwiv_instance, \
    wwiv_name  # noqa: E402

DEMO = os.path.join(HERE, "..", "demo")


def demo(relative):
    with open(os.path.join(DEMO, relative), "rb") as source:
        return source.read()


def fixture_config():
    lines = [r"C:\PCB\PCBOARD.SYS", "Test BBS", "Sam", "Sysop", "; door lines follow",
             r"C:\PCB\NODES.DAT"] + [STATUS_TEXTS[letter] for letter in STATUS_LETTERS]
    lines += ["3"] + [rf"C:\PCB\CALLER.{k}" for k in (1, 2, 3)]
    return "".join(line + "\r\n" for line in lines).encode("cp437")


NODES = (node_record("R", " 1", "ALICE", "Springfield") + node_record("D", " 2", "JANE DOE", "Home")
         + node_record("D", " 3", "BOB", "Elsewhere") + node_record("3", " 4", "CAROL", "")
         + node_record("  ", " 6", "ERIN", "Info") + node_record("T", "  ", "GHOST", "stale"))

SEEDS = {
    "door_config_fuzz": {
        "demo": b"\n" + demo("Quillon.Cfg"),
        "fixture": b"NETWORK\n" + fixture_config(),
        "options": b"IRQ=4 ADDR=&H3F8 LOCKED:38400 PCB121 WILDCAT PS2\n" + fixture_config(),
        "lf-only": b"LOCAL\n" + fixture_config().replace(b"\r\n", b"\n"),
    },
    "pcboard_sys_fuzz": {
        "demo": b"\x00" + demo("Pcb/PCBoard.Sys"),
        "pcb14": b"\x00" + pcboard14(),
        "pcb14-remote": b"\x03" + pcboard14({13: b"38400", 18: b"38400", 125: b"1"}),
        "pcb12": b"\x01" + pcboard12(),
        "pcb12-com2": b"\x02" + pcboard12({10: b"2400"}),
    },
    "text_drop_files_fuzz": {
        "door-sys": b"\x00" + text_file(DOOR_SYS),
        "door-sys-local": b"\x00" + text_file(with_lines(DOOR_SYS, {1: "COM0:"}), end="\n"),
        "callinfo": b"\x01" + text_file(CALLINFO),
        "callinfo-local": b"\x01" + text_file(with_lines(CALLINFO, {28: "LOCAL"})),
        "dorinfo": b"\x02" + text_file(DORINFO),
        "dorinfo-local": b"\x02" + text_file(with_lines(DORINFO, {5: "0 BAUD,N,8,1"})),
        # As the end-to-end tests' DOOR32.SYS: a telnet caller, and one at the keyboard.
        "door32-telnet": b"\x03" + text_file(["2", "-1", "38400", "Mystic BBS 1.12", "417",
                                              "Jane Doe", "Jdoe", "110", "45", "1", "2"]),
        "door32-local": b"\x03" + text_file(["0", "0", "0", "Mystic BBS 1.12", "417",
                                             "Jane Doe", "Jdoe", "110", "45", "1", "2"]),
    },
    # The second byte is the size: 1 MB << (n % 9) for the text file; n times about 8 KB for
    # the drop files, so 127 stays below their 1 MB limit and 128 passes it.
    "big_files_fuzz": {
        "text-lines": b"\x00\x00" + fixture_config(),
        "text-256mb": b"\x00\x08" + b"x" * 64,
        "pcboard-below-limit": b"\x01\x7f" + pcboard14(),
        "pcboard-past-limit": b"\x01\x80" + pcboard14(),
        "door-sys": b"\x02\x10" + text_file(DOOR_SYS),
    },
    "telnet_fuzz": {
        "negotiation": b"\x01\xff\xfb\x01\xff\xfd\x03\xff\xfb\x00\xff\xfd\x00hello\r\n",
        "subnegotiation": b"\x00\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0ab\xff\xffc\r\x00d",
        "refusals": b"\x01\xff\xfd\x18\xff\xfb\x27\xff\xfe\x01\xff\xfc\x03x",
    },
    "node_rows_fuzz": {
        "demo": demo("Pcb/Nodes.Dat") + b"".join(b"#LOG#" + demo(f"Pcb/Caller.{k}")
                                                 for k in (1, 2, 3, 4)),
        "fixture": NODES + b"#LOG#" + caller_log(door_log_text("NOTOPEN")) + b"#LOG#"
                   + caller_log("x") + b"#LOG#"
                   + caller_log(door_log_text("OTHER"), door_log_text("LEGENDS")),
    },
    "node_boards_fuzz": {
        "synchronet": b"\x00" + b"#FILE#".join([
            synchronet_node(3, 8, user=3, aux=1) + synchronet_node(3, 8, user=1, aux=2)
            + synchronet_node(3, 2, user=2, connection=0xFFFD) + synchronet_node(0)
            + synchronet_node(5, user=2) + synchronet_node(3, 10, user=9, connection=0),
            b"[dir]\ndata = ../data/\n",
            b"[prog:LORD]\nname = Legend of the Red Dragon\n[prog:Q]\nname = Who's Online\n",
            synchronet_name("JANE DOE") + synchronet_name("Bob") + synchronet_name("Carol"),
            synchronet_user("JANE DOE", "Home") + synchronet_user("Bob", "Springfield")]),
        "wwiv": b"\x01" + b"#FILE#".join([
            wwiv_instance() + wwiv_instance(user=1, flags=1, loc=5)
            + wwiv_instance(user=7, flags=1, loc=5) + wwiv_instance(user=12, flags=1, loc=3)
            + wwiv_instance(user=7, flags=0, loc=3) + wwiv_instance(loc=0),
            wwiv_name("SYSOP", 1) + wwiv_name("DAVE", 7) + wwiv_name("ERIN", 12)]),
        "mystic": b"\x02" + b"#FILE#".join([
            mystic_chat("Ada", "|09Reading |15mail", "Leeds"),
            mystic_chat("Hidden", "Browsing", "", invisible=True), b"",
            mystic_chat("Bob", "Chat", "Springfield", in_chat=True, stale="old text"),
            mystic_chat("Gone", "", "", active=False)]),
        "magicka": b"\x03" + b"#FILE#".join([b"apam", b"", b"JANE DOE\n"]),
    },
    "enigma_answer_fuzz": {
        "nodes": (b'{"data": [{"node": 1, "authenticated": true, "action": "Main menu", '
                  b'"isSecure": false, "username": "Dave", "location": "Z\xc3\xbcrich", '
                  b'"timeOnMinutes": 3}, {"node": 2, "authenticated": false, '
                  b'"action": "Logging in"}], "meta": {"count": 2}}'),
    },
    "coded_text_fuzz": {
        "demo": b"\r\n".join(demo("Quillon.Cfg").split(b"\r\n")[1:2]
                             + demo("Quillon.Cfg").split(b"\r\n")[6:18]),
        "codes": b"\r\n".join([b"@X1FQuills@X0E", b"@X0EAvailable @USER@", b"@Xb@X4FBusy",
                               b"In a door @NODE@ @TIMELEFT@", b"@FIRST@ @CITY@ @MORE@",
                               b"@X@@ @SYSDATE@ @SYSTIME@", b"@CLS@@BEEP@", b"@Xi@Xn@X",
                               b"@WAIT@", b"@BOARDNAME@ @MINLEFT@", b"@SECURITY@ @EXPDATE@",
                               b"@@", b"@KBLEFT@ @BYTESLEFT@ @DLBYTES@ lone @"]),
    },
    "ansi_interpreter_fuzz": {
        "colours": b"\x01\x01\x16\x4f" + b"\x1b[2J\x1b[1;33;44mWho\x1b[0m\r\n\x1b[5;10H\x1b[K",
        "cursor": b"\x05\x0a\x05\x14" + b"\x1b[s\x1b[10A\x1b[3C\x1b[uX\x1b[2B\x1b[40D\tY\x08\x07",
        "wrap": b"\x00\x00\x00\x00" + b"A" * 200 + b"\x1b[99;99H\x1b[6n\x1b[=7h",
    },
    "console_keys_fuzz": {
        "xterm": b"\x1bOP\x1b[15~\x1b[A\x1b[1;5C\x1bx\x1b\x00\x1b[2~",
        "utf8": "é€ﾟ".encode() + b"\x00\x1bOq\x1b[[A",
        "own-f1": b"\x1b[11~\x00\x1b[11~\x1b[11",
    },
    "path_map_fuzz": {
        "rooted": b"\x00C:\\PCB\\PCBOARD.SYS",
        "relative": b"\x00..\\..\\NEWS.",
        "climb": b"\x01\\..\\..\\etc\\passwd",
        "link": b"\x00c:/linked\\..\\..\\x",
        "drive-relative": b"\x01C:DOORS\\..\\..",
    },
}


def main():
    out = sys.argv[1]
    for target, seeds in SEEDS.items():
        os.makedirs(os.path.join(out, target), exist_ok=True)
        for name, data in seeds.items():
            if isinstance(data, str):
                data = data.encode("cp437")
            with open(os.path.join(out, target, "seed-" + name), "wb") as seed:
                seed.write(data)


if __name__ == "__main__":
    main()
