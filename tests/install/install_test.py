"""cmake --install into a temporary prefix: quillon in bin/, quillon.1 in share/man/man1/ (man
renders it without a warning, within 80 columns), the demo board under
share/doc/quillon/examples/, and the installed program serves the example board."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD = sys.argv.pop(1)


class Install(unittest.TestCase):
    def setUp(self):
        self.prefix = tempfile.mkdtemp(prefix="quillon-install-")
        self.addCleanup(shutil.rmtree, self.prefix)
        subprocess.run(["cmake", "--install", BUILD, "--prefix", self.prefix], check=True,
                       capture_output=True)

    def path(self, relative):
        return os.path.join(self.prefix, relative)

    def test_the_manual_page_renders(self):
        page = self.path("share/man/man1/quillon.1")
        result = subprocess.run(["man", "--warnings", "-l", page], capture_output=True,
                                env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING=""),
                                timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        text = result.stdout.decode()
        # man-db formats for MANWIDTH columns, but takes the page's no-fill lines as written.
        wide = [line for line in re.sub(".\b", "", text).splitlines() if len(line) > 80]
        self.assertEqual(wide, [])
        version = subprocess.run([self.path("bin/quillon"), "--version"], capture_output=True,
                                 check=True).stdout.decode().split()[1]
        self.assertIn("quillon " + version, text)
        for heading in ["SYNOPSIS", "HOST OPTIONS", "DOOR OPTIONS", "CONFIGURATION FILE",
                        "STATUS LINE", "HOT KEYS", "EXIT STATUS", "FILES", "EXAMPLES"]:
            self.assertIn("\n" + heading + "\n", text)
        # The page explains the codes a status text may hold by their names.
        for name in ["@USER@", "@TIMELEFT@", "@MORE@", "@WAIT@", "@X0E"]:
            self.assertIn(name, text)

    def test_the_installed_door_serves_the_example_board(self):
        examples = self.path("share/doc/quillon/examples")
        board = tempfile.mkdtemp(prefix="quillon-board-")
        self.addCleanup(shutil.rmtree, board)
        shutil.copytree(examples, board, dirs_exist_ok=True)
        log = os.path.join(board, "run.log")
        result = subprocess.run(
            [self.path("bin/quillon"), "--drive", "C:" + board, "--console", "none", "--log",
             log, "--", r"C:\QUILLON.CFG"],
            stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(log) as lines:
            events = [line.split("] ", 1)[1] for line in lines.read().splitlines()]
        self.assertEqual(events[-2:], ["end: normal", "exit code 0"])


if __name__ == "__main__":
    unittest.main()
