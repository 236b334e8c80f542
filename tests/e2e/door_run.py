"""Runs the built door on a fixture BBS with the sysop's console on a pty, drawn by pyte."""
import fcntl
import os
import re
import select
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import termios
import time

import pyte

from quillon_colours import pc_background, pc_colour

# Taller than the PC's 25 rows: the console leaves the terminal's cursor below its last frame.
ROWS, COLUMNS = 27, 80
RUN_LIMIT = 30  # seconds
STAMP = r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[(\d+)\] "  # of each line of the run log


AIXTERM_NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]


class PcScreen(pyte.Screen):
    """pyte takes SGR 90-97 for bold ones of 30-37; terminals show them as the eight bright
    colours, which is how the console draws the PC's colours 8-15."""

    def select_graphic_rendition(self, *attrs, **kwargs):
        if not attrs:
            super().select_graphic_rendition(**kwargs)
        for attr in attrs:
            if 90 <= attr <= 97:
                self.cursor.attrs = self.cursor.attrs._replace(
                    fg="bright" + AIXTERM_NAMES[attr - 90].replace("brown", "yellow"))
            else:
                super().select_graphic_rendition(attr, **kwargs)


class Console:
    """What the sysop's screen showed when the door ended."""

    def __init__(self, screen):
        self.screen = screen

    def row(self, number):
        """Screen row, 1-based, trailing blanks removed."""
        return self.screen.display[number - 1].rstrip()

    def rows(self):
        return [self.row(n) for n in range(1, len(self.screen.display) + 1)]

    def colour(self, row, column):
        """PC foreground colour 0-15 of a 1-based cell."""
        return pc_colour(self.screen.buffer[row - 1][column - 1])

    def background(self, row, column):
        return pc_background(self.screen.buffer[row - 1][column - 1])

    def text(self):
        return "\n".join(self.rows())


def assert_status_line(test, console, rate, name):
    """Both status rows with every field in its column: the speed and name from column 3, cut
    before column 40; the switches at 40, the graphics at 46, the minutes left at 62; the
    framework, the door's title, the start time at 68 and the clock at 74."""
    top, bottom = console.row(24).ljust(80), console.row(25).ljust(80)
    test.assertEqual(top[2:39], f" ({rate}) {name}"[:37].ljust(37), top)
    test.assertRegex(top[39:45], r"^\([PBA]*\) *$", top)
    test.assertRegex(top[45:61], r"^\((GR|NGR|AVT)\) *$", top)
    test.assertRegex(top[61:], r"^Timeleft : +-?\d+ *$", top)
    test.assertRegex(bottom, r"^ Tesseravane 4\.0B {12}Quillon Monitor BBS 1\.0 {15}"
                             r"\d\d:\d\d[ XN]\d\d:\d\d *$", bottom)


def console_pty():
    """(master, slave, env): a pty of the console's size, and the environment the door draws
    on it with."""
    master, slave = os.openpty()
    set_terminal_size(slave, ROWS, COLUMNS)
    return master, slave, console_env()


def console_env(term="xterm-256color", lang="C.UTF-8"):
    """The environment the console draws with: its TERM and its locale."""
    env = dict(os.environ, TERM=term, LANG=lang)
    # The console draws in the locale's charset: nothing from outside may override LANG.
    env.pop("LC_ALL", None)
    env.pop("LC_CTYPE", None)
    return env


def set_terminal_size(slave, rows, columns):
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def resize_terminal(screen, slave, rows, columns):
    """The terminal window resized (the kernel tells the program with SIGWINCH). What the
    emulator showed is garbled, so only a whole new frame puts the screen right."""
    set_terminal_size(slave, rows, columns)
    screen.resize(rows, columns)
    for row in range(rows):
        for column in range(columns):
            screen.buffer[row][column] = screen.default_char._replace(data="?")


def run_door(quillon, drive, tail, console=True, extra=(), keyboard=None, cwd=None):
    """Runs quillon with drive C at `drive` (no drive when None) and the DOS command tail
    `tail` (a list of words), in the folder `cwd` when given. `keyboard(screen, send)`, when
    given, runs after each look at the console and may type with send(bytes). Returns the exit
    code and the Console (None with --console none)."""
    args = [quillon, *(["--drive", "C:" + drive] if drive is not None else []), *extra]
    if not console:
        result = subprocess.run(args + ["--console", "none", "--", *tail],
                                stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=RUN_LIMIT, cwd=cwd)
        return result.returncode, None
    master, slave, env = console_pty()
    process = subprocess.Popen(args + ["--console", os.ttyname(slave), "--", *tail],
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=env, start_new_session=True, cwd=cwd)
    screen = PcScreen(COLUMNS, ROWS)
    stream = pyte.ByteStream(screen)
    deadline = time.monotonic() + RUN_LIMIT
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.05)
            if ready:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    break
                stream.feed(data)
            elif process.poll() is not None:
                break
            if keyboard:
                keyboard(screen, lambda keys: os.write(master, keys))
        else:
            process.kill()
            raise AssertionError("the door did not end in time")
        process.wait(timeout=RUN_LIMIT)
    finally:
        os.close(slave)
        os.close(master)
        process.stdout.close()
        process.stderr.close()
    return process.returncode, Console(screen)


def run_logged(quillon, drive, tail, log, extra=(), user=None):
    """The door as a BBS runs it: no console, no terminal anywhere, a run log; as `user` when
    given. (exit code, stderr)."""
    result = subprocess.run(
        [quillon, "--drive", "C:" + drive, "--console", "none", "--log", log, *extra, "--",
         *tail],
        stdin=subprocess.DEVNULL, capture_output=True, timeout=RUN_LIMIT,
        preexec_fn=(lambda: os.setuid(user)) if user is not None else None)
    return result.returncode, result.stderr.decode()


def log_events(log):
    """The run log's texts after their stamps; every line must carry one."""
    with open(log, encoding="cp437") as source:
        lines = source.read().splitlines()
    for line in lines:
        assert re.match(STAMP, line), line
    return [re.sub(STAMP, "", line) for line in lines]


def passable_by_others(path):
    """Whether every folder above path lets other users through to it."""
    path = os.path.abspath(path)
    while os.path.dirname(path) != path:
        path = os.path.dirname(path)
        if not os.stat(path).st_mode & stat.S_IXOTH:
            return False
    return True


NOBODY = 65534


def elf_machine(path):
    """The e_machine field of an ELF file's header: the processor it was built for."""
    with open(path, "rb") as program:
        header = program.read(20)
    return struct.unpack_from("<H" if header[5] == 1 else ">H", header, 18)[0]


def emulated(program):
    """Whether `program` runs under an emulator here (qemu-user through binfmt_misc): built
    for another processor than this Python."""
    return elf_machine(program) != elf_machine(os.path.realpath(sys.executable))


def program_as_other_user(test, quillon, *folders):
    """(program, user) for a run as somebody the files may refuse: root reads and writes
    anything, so as root the door runs as user nobody, from a copy of `quillon` that nobody
    can run; otherwise as the test's own user. Skips `test` when nobody cannot reach the copy
    or one of `folders`."""
    if os.geteuid() != 0:
        return quillon, None
    copies = tempfile.TemporaryDirectory(prefix="quillon-program-")
    test.addCleanup(copies.cleanup)
    os.chmod(copies.name, 0o755)
    program = shutil.copy(quillon, copies.name)
    if not all(passable_by_others(folder) for folder in (copies.name, *folders)):
        test.skipTest(f"user nobody cannot enter {tempfile.gettempdir()}")
    return program, NOBODY
