"""Big and odd files where the door reads a configuration, a drop file of each layout, the node
status file or a caller log: text without a line end of 1, 8 and 64 MB, a sparse file of 4 GiB
and one of 4 GiB and 100 bytes, a FIFO. Each run ends with its reason (a quadratic reader
would take minutes over the 64 MB ones); a refused drop file is left as it was."""
import os
import sys
import tempfile
import unittest

from door_run import log_events, run_logged
from fixture_bbs import FixtureBbs, node_record, pcboard14, pcboard14_written_back

QUILLON = sys.argv.pop(1)

MB = 1 << 20
GIB = 1 << 30
LIMIT = MB  # the largest configuration or drop file the door reads

# (name, host path below the board, DOS path the configuration names as the drop file)
KINDS = [
    ("configuration", "DOOR.CFG", r"C:\PCB\PCBOARD.SYS"),
    ("PCBOARD.SYS", "Pcb/PCBoard.Sys", r"C:\PCB\PCBOARD.SYS"),
    ("DOOR.SYS", "Pcb/DOOR.SYS", r"C:\PCB\DOOR.SYS"),
    ("DOOR32.SYS", "Pcb/DOOR32.SYS", r"C:\PCB\DOOR32.SYS"),
    ("DORINFO1.DEF", "Pcb/DORINFO1.DEF", r"C:\PCB\DORINFO1.DEF"),
    ("CALLINFO.BBS", "Pcb/CALLINFO.BBS", r"C:\PCB\CALLINFO.BBS"),
    ("node status file", "Pcb/Nodes.Dat", r"C:\PCB\PCBOARD.SYS"),
    ("caller log", "Pcb/Caller.1", r"C:\PCB\PCBOARD.SYS"),
]
SIZES = [MB, 8 * MB, 64 * MB, 4 * GIB, 4 * GIB + 100, "fifo"]


def record_tail(size):
    """Bytes after a PCBOARD.SYS record up to `size`, none like its neighbours."""
    return bytes((7 * k) % 251 for k in range(size - 128))


class BigFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The text files are made once and linked into each board: a replacement that the door
        # writes back takes the link's place, never the shared file's.
        cls.sources = tempfile.TemporaryDirectory(prefix="quillon-big-")
        for size in (MB, 8 * MB, 64 * MB):
            with open(cls.source(size), "wb") as out:
                for _ in range(size // MB):
                    out.write(b"x" * MB)

    @classmethod
    def tearDownClass(cls):
        cls.sources.cleanup()

    @classmethod
    def source(cls, size):
        return os.path.join(cls.sources.name, str(size))

    def board(self, drop_file):
        bbs = FixtureBbs()
        self.addCleanup(bbs.cleanup)
        bbs.write_config(drop_file=drop_file)
        bbs.write_nodes([node_record("R", " 1", "ALICE", "")])
        bbs.write("Pcb/PCBoard.Sys", pcboard14())
        bbs.write_log(1, "12:00 Opened door (LORD)")
        return bbs

    def make(self, bbs, kind, relative, size):
        path = bbs.host(relative)
        if os.path.exists(path):
            os.remove(path)
        if size == "fifo":
            os.mkfifo(path)
        elif kind == "PCBOARD.SYS" and size == LIMIT:
            # The record and a tail a BBS keeps after it, up to the limit: read and kept.
            bbs.write(relative, pcboard14() + record_tail(LIMIT))
        elif size > 64 * MB:
            with open(path, "wb") as out:
                out.write(pcboard14() if kind == "PCBOARD.SYS" else b"")
                out.truncate(size)  # sparse
        else:
            os.link(self.source(size), path)
        return path

    def expected(self, kind, host, size):
        """(exit code, the failure's lines, or None for a run that is served)."""
        dos = {"configuration": r"C:\DOOR.CFG"}.get(kind, r"C:\PCB" + "\\" + kind)
        if kind in ("node status file", "caller log"):
            return 0, None
        if size == "fifo":
            cause = host + ": is a FIFO, not a regular file"
        elif size > 4 * GIB - 1:
            cause = host + f": is {size} bytes, more than a DOS file can hold"
        elif size > LIMIT:
            words = "configuration file" if kind == "configuration" else "drop file"
            headline = ("Configuration file ( C:\\DOOR.CFG )" if kind == "configuration"
                        else f"Drop file ( {dos} )")
            return 1, [headline + " is too large!", host + f": is {size} bytes, more than any "
                       + words]
        elif kind == "configuration":
            return 1, [r"Configuration file ( C:\DOOR.CFG ) has fewer than four lines!"]
        elif kind == "PCBOARD.SYS":
            return 0, None
        else:
            return 1, [f"Drop file ( {dos} ) ends too early!", "it ends after line 1"]
        if kind == "configuration":
            return 1, [r"Configuration file ( C:\DOOR.CFG ) not found!", cause]
        return 1, [f"Could not find ( {dos} )!", cause]

    def test_each_ends_with_its_reason(self):
        for kind, relative, drop_file in KINDS:
            for size in SIZES:
                with self.subTest(kind=kind, size=size):
                    bbs = self.board(drop_file)
                    path = self.make(bbs, kind, relative, size)
                    before = os.lstat(path)
                    log = bbs.host("quillon.log")
                    code, stderr = run_logged(QUILLON, bbs.root, [r"C:\DOOR.CFG"], log)
                    expected_code, message = self.expected(kind, os.path.realpath(path), size)
                    self.assertEqual(code, expected_code, stderr)
                    if message:
                        self.assertEqual(stderr.splitlines(), ["quillon: " + m for m in message])
                        self.assertIn("failure: " + "; ".join(message), log_events(log))
                        after = os.lstat(path)
                        self.assertEqual((after.st_ino, after.st_size, after.st_blocks),
                                         (before.st_ino, before.st_size, before.st_blocks),
                                         "a refused file is never rewritten")
                    elif kind == "node status file" and isinstance(size, int) and size < 4 * GIB:
                        self.assertEqual(stderr, "")
                    else:
                        # What is told of an odd node status file or caller log names its
                        # reason; a length is never wrapped into a small one.
                        reason = "a FIFO" if size == "fifo" else f"{size} bytes"
                        for line in stderr.splitlines():
                            self.assertIn(reason, line)
                    if kind == "PCBOARD.SYS" and size == LIMIT:
                        record = pcboard14_written_back(pcboard14())
                        written = bbs.read(relative)
                        self.assertEqual(len(written), LIMIT)
                        self.assertEqual(written[:128], record)
                        self.assertEqual(written[128:], record_tail(LIMIT))


if __name__ == "__main__":
    unittest.main()
