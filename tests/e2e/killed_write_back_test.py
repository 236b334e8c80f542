"""A door killed (SIGKILL) at any moment of its run, writing back included, leaves the drop file
either as the BBS wrote it or as the door writes it back: whole, never torn."""
import os
import random
import signal
import subprocess
import sys
import time
import unittest

from fixture_bbs import (DOOR_SYS, FixtureBbs, node_record, pcboard14, pcboard14_written_back,
                         text_file, with_lines)

QUILLON = sys.argv.pop(1)
RUNS = 40
RUN_LIMIT = 30


def door_sys_written(minutes):
    """The local DOOR.SYS of the fixture as the door writes it back, lines 1 to 31 only."""
    return [f" {minutes * 60} ", f" {minutes} "]


class KilledWhileWritingBack(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write_nodes([node_record("D", " 1", "ALICE", "")])

    def start(self, *extra):
        return subprocess.Popen(
            [QUILLON, "--drive", "C:" + self.bbs.root, "--console", "none", *extra, "--",
             r"C:\DOOR.CFG"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def whole_run(self, drop_name):
        """A run to its end: the file it writes back, and how long it took."""
        started = time.monotonic()
        process = self.start()
        self.assertEqual(process.wait(timeout=RUN_LIMIT), 0)
        return self.bbs.read(drop_name), time.monotonic() - started

    def kill_at_random(self, drop_name, before, duration):
        """One run killed at a random moment of its whole length, right when its replacement
        of the drop file shows beside it, or right when the drop file is seen to change."""
        path = self.bbs.host(drop_name)
        directory, base = os.path.split(path)
        moment = random.choice(["any", "replacement shows", "file changed"])
        process = self.start()
        kill_at = time.monotonic() + random.uniform(0, duration)
        while process.poll() is None:
            if moment == "any" and time.monotonic() >= kill_at:
                break
            if moment == "replacement shows" and any(
                    name.startswith("." + base + ".") for name in os.listdir(directory)):
                break
            if moment == "file changed" and self.bbs.read(drop_name) != before:
                break
        process.send_signal(signal.SIGKILL)
        process.wait(timeout=RUN_LIMIT)
        for name in os.listdir(directory):
            if name.startswith("." + base + "."):
                os.unlink(os.path.join(directory, name))  # a killed door's unfinished copy
        return moment

    def check(self, drop_name, before, is_written_back):
        self.bbs.write(drop_name, before)
        after, duration = self.whole_run(drop_name)
        self.assertTrue(is_written_back(after), after)
        for run in range(RUNS):
            self.bbs.write(drop_name, before)
            moment = self.kill_at_random(drop_name, before, duration)
            found = self.bbs.read(drop_name)
            self.assertTrue(found == before or is_written_back(found),
                            f"run {run}, killed at {moment}: {found!r}")

    def test_no_copy_others_may_read_and_the_next_run_removes_a_leftover(self):
        """A drop file only its owner may read (it holds the caller's password), written back
        on a slow disk and killed half-way: the copy beside it was never readable by others,
        from the moment it showed; the next run that writes the file back removes it."""
        self.bbs.write_config(node_count="1")
        before = pcboard14()
        self.bbs.write("Pcb/PCBoard.Sys", before)
        path = self.bbs.host("Pcb/PCBoard.Sys")
        os.chmod(path, 0o600)
        directory, base = os.path.split(path)
        old_umask = os.umask(0)  # the door's own umask would let others read what it makes
        try:
            process = self.start("--disk-delay", "300")
        finally:
            os.umask(old_umask)
        seen = {}  # copy: the modes it was seen with
        written = False
        while process.poll() is None and not written:
            for name in os.listdir(directory):
                if not name.startswith("." + base + "."):
                    continue
                try:
                    status = os.lstat(os.path.join(directory, name))
                except FileNotFoundError:
                    continue
                seen.setdefault(name, set()).add(status.st_mode & 0o777)
                written = status.st_size > 0
        process.send_signal(signal.SIGKILL)
        process.wait(timeout=RUN_LIMIT)
        self.assertTrue(written, "the copy was seen holding the new bytes")
        self.assertEqual(set().union(*seen.values()), {0o600}, seen)
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), before)
        left = [name for name in os.listdir(directory) if name.startswith("." + base + ".")]
        self.assertEqual(len(left), 1, left)
        self.assertEqual(self.start().wait(timeout=RUN_LIMIT), 0)
        self.assertEqual(self.bbs.read("Pcb/PCBoard.Sys"), pcboard14_written_back(before))
        self.assertEqual(os.stat(path).st_mode & 0o777, 0o600)
        self.assertEqual([name for name in os.listdir(directory)
                          if name.startswith("." + base + ".")], [], "the leftover removed")

    def test_pcboard_sys(self):
        self.bbs.write_config(node_count="1")
        before = pcboard14()
        self.check("Pcb/PCBoard.Sys", before,
                   lambda found: found == pcboard14_written_back(before))

    def test_door_sys(self):
        self.bbs.write_config(drop_file=r"C:\PCB\DOOR.SYS", node_count="1")
        lines = with_lines(DOOR_SYS, {1: "COM0:"})
        before = text_file(lines)

        def is_written_back(found):
            written = found.split(b"\r\n")
            return (len(written) == len(lines) + 1 and written[-1] == b""
                    and written[31:-1] == [line.encode() for line in lines[31:]]
                    and [line.decode() for line in written[17:19]] in
                    [door_sys_written(m) for m in (45, 44)])
        self.check("Pcb/DOOR.SYS", before, is_written_back)


if __name__ == "__main__":
    unittest.main()
