"""Fixture BBS directories for the end-to-end tests: a configuration file, PCBOARD.SYS in
either layout, a node status file and caller logs, all made in a temporary directory that
serves as drive C."""
import os
import struct
import tempfile

STATUS_LETTERS = "ABDEGLOPRTUX"
STATUS_TEXTS = {
    "A": "Available", "B": "Browsing", "D": "In a door", "E": "Entering a message",
    "G": "Logging off", "L": "Logging on", "O": "Off-line", "P": "Paging sysop",
    "R": "Reading mail", "T": "Transferring", "U": "Uploading", "X": "Chatting with sysop",
}


def node_record(status, node, user="", info=""):
    record = status.ljust(2)[:2] + node.ljust(2)[:2] + user.ljust(25)[:25] + info.ljust(24)[:24]
    return record.encode("cp437")


def caller_log(*texts):
    """Records of 62 characters and CR LF."""
    return b"".join(t.ljust(62)[:62].encode("cp437") + b"\r\n" for t in texts)


def door_log_text(door_name):
    """A caller-log text whose door name starts at column 20."""
    return "12:00 Opened door (" + door_name + ")"


def pcboard14(fields=None):
    """A PCBoard 14 record: every byte a distinct pattern unless given."""
    record = bytearray((0x80 + i) % 256 for i in range(128))
    values = {
        0: b"-1", 2: b" 0", 4: b"-1", 6: b" 0", 8: b" ", 11: b"Y", 13: b"Local", 18: b"Local",
        23: struct.pack("<h", 7), 40: b"PASSWORD    ", 63: struct.pack("<h", 2048),
        65: bytes([1]), 78: struct.pack("<h", 3), 84: b"JANE DOE".ljust(25),
        109: struct.pack("<h", 45), 111: bytes([2]), 121: struct.pack("<i", 4242), 125: b"0",
    }
    values.update(fields or {})
    for offset, value in values.items():
        record[offset:offset + len(value)] = value
    return bytes(record)


def pcboard14_written_back(before):
    """A PCBoard 14 file as the door writes it back when the caller's switches and time stay as
    they were: only the switch texts change form (" 0" becomes "0 ")."""
    expected = bytearray(before)
    for offset in (0, 2, 4, 6):
        expected[offset:offset + 2] = (before[offset:offset + 2].strip() or b"0").ljust(2)
    return bytes(expected)


def pcboard12(fields=None):
    record = bytearray((0x40 + 3 * i) % 256 for i in range(128))
    values = {
        0: b" 0", 2: b"-1", 4: b" 0", 6: b"-1", 8: b"X ", 10: b"Loca",
        14: b"JOHN SMITH".ljust(27), 56: b"Y ", 70: struct.pack("<h", 12),
        76: struct.pack("<f", 1800.0),
    }
    values.update(fields or {})
    for offset, value in values.items():
        record[offset:offset + len(value)] = value
    return bytes(record)


class FixtureBbs:
    """A BBS in a temporary directory that is drive C. Paths given to it are DOS paths under
    C:\\; files are made with the case given for `disk_name`."""

    def __init__(self):
        self._dir = tempfile.TemporaryDirectory(prefix="quillon-e2e-")
        self.root = self._dir.name

    def cleanup(self):
        self._dir.cleanup()

    def host(self, relative):
        return os.path.join(self.root, relative)

    def write(self, relative, data):
        path = self.host(relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data if isinstance(data, bytes) else data.encode("cp437"))

    def read(self, relative):
        with open(self.host(relative), "rb") as source:
            return source.read()

    def write_config(self, name="DOOR.CFG", drop_file=r"C:\PCB\PCBOARD.SYS",
                     board="Test BBS", node_status=r"C:\PCB\NODES.DAT", texts=None,
                     node_count="3", logs=None, lines=None):
        """The configuration file; `lines` replaces the whole text (for short files)."""
        if lines is None:
            texts = dict(STATUS_TEXTS, **(texts or {}))
            if logs is None:
                count = max(0, int(float(node_count)))
                logs = [rf"C:\PCB\CALLER.{k}" for k in range(1, count + 1)]
            lines = [drop_file, board, "Sam", "Sysop", "; door lines follow", node_status]
            lines += [texts[letter] for letter in STATUS_LETTERS]
            lines += [node_count] + logs
        self.write(name, "".join(line + "\r\n" for line in lines))

    def write_nodes(self, records, relative="Pcb/Nodes.Dat"):
        self.write(relative, b"".join(records))

    def write_log(self, node, *texts, relative=None):
        self.write(relative or f"Pcb/Caller.{node}", caller_log(*texts))


def synchronet_node(status, action=0, user=0, connection=0xFFFF, aux=0):
    """A node.dab record: status, errors, action, useron, connection, misc, aux, extaux."""
    return struct.pack("<BBBHHHHI", status, 0, action, user, connection, 0, aux, 0)


def synchronet_name(alias):
    """A name.dat record: the alias padded with ETX, then CR LF."""
    return alias.encode("cp437").ljust(25, b"\x03") + b"\r\n"


def synchronet_user(alias, location):
    """A user.tab record: tab-separated fields, the location tenth, padded to 1000 bytes."""
    fields = [alias, "Real Name", "", "", "127.0.0.1", "localhost", "", "", "Street 1", location]
    return ("\t".join(fields) + "\t\r\n").encode("cp437").ljust(1000, b"\x03")


def wwiv_instance(user=0, flags=0, loc=65535):
    """An instance.dat record: number, user, flags, loc, subloc, last_update, modem_speed,
    inst_started, 80 bytes extra."""
    return struct.pack("<hhHHHIHI80x", 0, user, flags, loc, 0, 0, 0, 0)


def wwiv_name(name, number):
    """A names.lst entry: the name NUL-padded to 31 bytes, then the user's number."""
    return struct.pack("<31sH", name.encode("cp437"), number)


def mystic_chat(name, action, location, active=True, invisible=False, in_chat=False,
                stale=""):
    """A Mystic 1.10 chat<n>.dat record (117 bytes): Pascal strings (a length byte, then the
    declared size, here with `stale` text after the action as an earlier value leaves it)."""
    def pascal(text, size, after=""):
        data = text.encode("cp437")
        return (bytes([len(data)]) + data + after.encode("cp437")).ljust(size + 1, b"\0")[:size + 1]
    return (bytes([active]) + pascal(name, 30) + pascal(action, 40, stale) +
            pascal(location, 30) + b"M" + bytes([30]) + pascal("TELNET", 6) +
            bytes([invisible, 1, in_chat, 0]))


def text_file(lines, end="\r\n"):
    """A drop file of text lines, each ended with `end`."""
    return "".join(line + end for line in lines).encode("cp437")


def with_lines(lines, overrides):
    """`lines` (numbered from 1) with some replaced."""
    lines = list(lines)
    for number, text in overrides.items():
        lines[number - 1] = text
    return lines


# A DOOR.SYS of 52 lines for JANE DOE on node 2, remote on COM1 at 38400 bit/s with ANSI;
# lines 32 to 52 as a BBS writes them after the 31 the door owns.
DOOR_SYS = [
    "COM1:", "38400", "8", "2", "N", "Y", "N", "Y", "N", "JANE DOE", "Springfield, IL",
    "555-1234", "555-9876", "SECRET", "100", "42", "12/23/26", "2700", "45", "GR", "24", "N",
    "ABC", "1", "12/31/99", "417", "Z", "3", "5", "12345", "99999",
] + [f"line {k}" for k in range(32, 52)] + [""]

# A CALLINFO.BBS of 36 lines for JANE DOE, remote on COM1 at 38400 bit/s (speed code 5).
CALLINFO = [
    "JANE DOE", "5", "Springfield, IL", "50", "45", "COLOR", "SECRET", "417", "7", "12:34", " ",
    "ABC", "2", "1.5", "2048", "1024", "555-1234", "12/23/26", "NOVICE", "Z", "CARRIED", "42",
    "24", "9", "3", "17", "8", "REMOTE", "COM1", "", "14400", "", "", "extra", " ", "last",
]

# A DORINFO of 13 lines, all upper case, for JANE DOE remote on COM1 at 38400 bit/s.
DORINFO = [
    "TEST BBS", "SAM SYSOP", "", "COM1", "38400 BAUD,N,8,1", " 0", "JANE", "DOE",
    "SPRINGFIELD, IL", "1", "50", "45", "-1",
]


def write_busy_nodes(bbs, nodes, log_prefix, node_file):
    """A busy board's node status file and caller logs, as the benchmarks run the door on:
    every odd node in a door (its caller log naming one of seven), every even one reading."""
    records = []
    for k in range(1, nodes + 1):
        node = str(k % 100).rjust(2)
        if k % 2:
            records.append(node_record("D", node, f"CALLER {k}", "Somewhere"))
            bbs.write_log(k, "09:00 logged on", door_log_text(f"DOOR{k % 7}"),
                          relative=f"{log_prefix}{k}")
        else:
            records.append(node_record("R", node, f"CALLER {k}", "Reading"))
    bbs.write_nodes(records, relative=node_file)
