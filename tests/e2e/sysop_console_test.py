"""The sysop's console on terminals as sysops have them: the door runs on a pty that is its
controlling terminal (so a resize reaches it as SIGWINCH), drawn by pyte, with the sizes, TERM
values and locales of real terminals."""
import fcntl
import os
import select
import socket
import subprocess
import sys
import termios
import time
import unittest

import pyte

from door_run import RUN_LIMIT, Console, PcScreen, console_env, resize_terminal, set_terminal_size
from fixture_bbs import FixtureBbs, node_record, pcboard14

QUILLON = sys.argv.pop(1)

NOTICE = "Terminal smaller than 80x25"
NODES = [node_record("R", f"{n:2}", f"USER {n}", "Somewhere") for n in range(1, 17)]
TITLE = "Who's on Test BBS"
LAST_ROW = "  16  Reading mail            USER 16 (Somewhere)"
TABLE_ROWS = 18  # title, heading and 16 nodes
TITLE_ROW = " " * 30 + TITLE


class SizedConsole(Console):
    """The console's rows on a terminal of any size."""

    def rows(self):
        return [self.row(n) for n in range(1, len(self.screen.display) + 1)]


class TerminalRun:
    """quillon on a pty of `rows` x `columns`; `rate` (bit/s) puts a remote caller on a
    paced socket pair so that the run lasts a while."""

    def __init__(self, bbs, rows, columns, term="xterm-256color", lang="C.UTF-8", rate=None,
                 stderr_on_terminal=False, tail=r"C:\DOOR.CFG"):
        self.master, self.slave = os.openpty()
        set_terminal_size(self.slave, rows, columns)
        self.screen = PcScreen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.received = b""
        env = console_env(term, lang)
        args = [QUILLON, "--drive", "C:" + bbs.root]
        self.caller = None
        pass_fds = []
        if rate:
            self.caller, door_end = socket.socketpair()
            # A caller on a line leaves the console off unless it is named.
            args += ["--line", f"fd:{door_end.fileno()}", "--pace", "--console", "tty"]
            pass_fds = [door_end.fileno()]
        slave = self.slave

        def become_session():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        self.process = subprocess.Popen(args + ["--", tail], stdin=slave, stdout=slave,
                                        stderr=slave if stderr_on_terminal else subprocess.PIPE,
                                        env=env, preexec_fn=become_session, pass_fds=pass_fds)
        if rate:
            door_end.close()
        self.console = SizedConsole(self.screen)
        self.finished = False

    def pump(self, until, patience=RUN_LIMIT):
        """Draws what the door sends until `until()` holds or the door has ended; False when
        it does not hold."""
        deadline = time.monotonic() + patience
        sources = [self.master] + ([self.caller.fileno()] if self.caller else [])
        while not until():
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            ready, _, _ = select.select(sources, [], [], min(left, 0.05))
            if not ready and self.process.poll() is not None:
                return until()
            for fd in ready:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    data = b""
                if fd == self.master:
                    self.received += data
                    self.stream.feed(data)
                elif not data:
                    sources.remove(fd)
        return True

    def finish(self):
        """The exit code, once everything the door sent is drawn."""
        self.finished = True
        try:
            self.pump(lambda: self.process.poll() is not None)
            code = self.process.wait(timeout=RUN_LIMIT)
            self.pump(lambda: False, patience=0.3)
            return code
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            if self.process.stderr:
                self.errors = self.process.stderr.read()
                self.process.stderr.close()
            if self.caller:
                self.caller.close()
            os.close(self.slave)
            os.close(self.master)

    def abandon(self):
        """A test that failed before the end: the door is stopped and everything closed."""
        if not self.finished:
            self.process.kill()
            self.finish()

    def prompt(self):
        """Where a shell's prompt would come: the cursor, 1-based."""
        return self.screen.cursor.y + 1, self.screen.cursor.x + 1


def remote_drop_file(rate):
    return pcboard14({11: b"Y", 13: rate.rjust(5), 18: rate.rjust(5), 125: b"1"})


class SysopConsole(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.drop_file = pcboard14()
        self.bbs.write("Pcb/PCBoard.Sys", self.drop_file)
        self.bbs.write_config(node_count=str(len(NODES)))
        self.bbs.write_nodes(NODES)

    def start(self, rows, columns, **options):
        run = TerminalRun(self.bbs, rows, columns, **options)
        self.addCleanup(run.abandon)
        return run

    def run_table(self, rows, columns, code=0, **options):
        run = self.start(rows, columns, **options)
        self.assertEqual(run.finish(), code, run.console.text())
        return run

    def assert_table(self, console, last=TABLE_ROWS):
        self.assertEqual(console.row(1).strip(), TITLE)
        self.assertEqual(console.row(last), LAST_ROW)

    def test_short_terminals_keep_the_table_readable_after_exit(self):
        for rows in (24, 25):
            with self.subTest(rows=rows):
                run = self.run_table(rows, 80)
                console = run.console
                self.assert_table(console)
                # The status rows are gone; the prompt comes right under the table.
                self.assertEqual(console.rows()[TABLE_ROWS:], [""] * (rows - TABLE_ROWS))
                self.assertEqual(run.prompt(), (TABLE_ROWS + 1, 1))
                self.assertEqual(console.colour(1, 31), 10)

    def test_short_terminals_keep_a_start_up_failure_readable(self):
        for rows in (24, 25):
            with self.subTest(rows=rows):
                run = self.run_table(rows, 80, code=1, tail=r"C:\MISSING.CFG")
                self.assertEqual(run.console.row(1),
                                 r"Configuration file ( C:\MISSING.CFG ) not found!")
                self.assertEqual(run.console.row(2),
                                 self.bbs.host("MISSING.CFG") + ": No such file or directory")
                self.assertEqual(run.console.colour(1, 1), 12)
                self.assertEqual(run.prompt(), (3, 1))

    def test_a_large_terminal_shows_the_page_at_its_top_left(self):
        run = self.run_table(43, 132)
        console = run.console
        self.assertEqual(console.row(1), TITLE_ROW)
        self.assert_table(console)
        self.assertTrue(console.row(24).startswith("2  (Local) JANE DOE"), console.row(24))
        self.assertIn("Quillon Monitor BBS 1.0", console.row(25))
        self.assertEqual((console.background(24, 79), console.background(24, 81)), (7, 0))
        self.assertEqual(console.rows()[25:], [""] * 18)
        self.assertEqual(run.prompt(), (26, 1))

    def test_a_small_terminal_keeps_the_status_rows_at_its_bottom(self):
        self.bbs.write("Pcb/PCBoard.Sys", remote_drop_file(b"2400"))
        run = self.start(20, 60, rate=b"2400")
        console = run.console
        # Eighteen rows of the caller's window, around the cursor under the table.
        self.assertTrue(run.pump(lambda: "JANE DOE" in console.row(19)
                                 and console.row(17) == LAST_ROW and run.prompt() == (18, 1)),
                        console.text())
        self.assertTrue(console.row(20).startswith(NOTICE), console.row(20))
        self.assertIsNone(run.process.poll(), "the caller's line still drains")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(console.row(17), LAST_ROW)
        self.assertEqual(console.rows()[17:], ["", "", ""])
        self.assertEqual(run.prompt(), (18, 1))

    def test_a_resize_repaints_the_whole_frame(self):
        self.bbs.write("Pcb/PCBoard.Sys", remote_drop_file(b"2400"))
        run = self.start(30, 80, rate=b"2400")
        console = run.console
        self.assertTrue(run.pump(lambda: TITLE in console.text()), console.text())
        for rows, columns in [(20, 60), (30, 100)]:
            with self.subTest(size=f"{columns}x{rows}"):
                resize_terminal(run.screen, run.slave, rows, columns)
                small = rows < 25
                status_row = 19 if small else 24
                self.assertTrue(
                    run.pump(lambda: "?" not in console.text()
                             and "JANE DOE" in console.row(status_row)
                             and console.row(17 if small else 18) == LAST_ROW
                             and console.row(rows).startswith(NOTICE) == small),
                    console.text())
        self.assertEqual(run.finish(), 0)
        self.assert_table(console)
        self.assertIn("Quillon Monitor BBS 1.0", console.row(25))
        self.assertEqual(run.prompt(), (26, 1))

    def test_what_each_terminal_is_offered(self):
        LIGHT_GREEN, BLACK, WHITE = 10, 0, 7
        for term in ("xterm-256color", "linux", "vt100"):
            with self.subTest(term=term):
                run = self.run_table(30, 80, term=term)
                console = run.console
                self.assert_table(console)
                title = run.screen.buffer[0][30]
                status = run.screen.buffer[23][12]
                if term == "vt100":
                    self.assertEqual((title.fg, title.bg, title.bold), ("default", "default", True))
                    self.assertEqual((status.bg, status.reverse), ("default", True))
                    self.assertNotRegex(run.received, rb"\x1b\[[0-9;]*(3|4|9)[0-7][;m]")
                else:
                    self.assertEqual(console.colour(1, 31), LIGHT_GREEN)
                    self.assertEqual((console.colour(24, 13), console.background(24, 13)),
                                     (BLACK, WHITE))
                    self.assertEqual(title.bold, term == "linux")

    def test_a_terminal_without_cursor_addressing_gets_no_console(self):
        run = self.run_table(24, 80, term="dumb", stderr_on_terminal=True)
        self.assertNotIn(b"\x1b", run.received)
        self.assertEqual(run.received.decode(),
                         "quillon: TERM=dumb: the terminal cannot address the cursor; running"
                         " without the sysop's console\r\n")
        self.assertNotEqual(self.bbs.read("Pcb/PCBoard.Sys"), self.drop_file, "written back")

    def test_the_c_locale_gets_plain_ascii(self):
        # A status text in CP437 box and block characters, and an accented letter.
        self.bbs.write_config(node_count=str(len(NODES)), texts={"R": "\u2550\u2550 Caf\u00e9 \u2588"})
        run = self.run_table(30, 80, lang="C")
        self.assertLess(max(run.received), 0x80)
        self.assertEqual(run.console.row(3), "  1   == Cafe #               USER 1 (Somewhere)")


if __name__ == "__main__":
    unittest.main()
