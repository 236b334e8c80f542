#!/usr/bin/python3
"""The sysop console end to end: the probe program runs in a pty, pyte draws what it sends,
and keys are typed as xterm sends them."""
import fcntl
import os
import select
import signal
import struct
import subprocess
import sys
import termios
import time

import pyte

PROBE = sys.argv[1]
PATIENCE = 10.0
ROWS, COLUMNS = 30, 80

# PC colour numbers as pyte names the SGR colours.
PC_COLOURS = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white"]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


class PcScreen(pyte.Screen):
    """pyte 0.8 keeps neither blink nor bright (90-97) apart from bold: track them per cell."""

    def __init__(self, columns, lines):
        self.bright = False
        self.blink = False
        self.extra = {}
        super().__init__(columns, lines)

    def select_graphic_rendition(self, *attrs, **kwargs):
        for attr in attrs or (0,):
            if attr == 0:
                self.bright = self.blink = False
            elif 30 <= attr <= 37 or attr == 39:
                self.bright = False
            elif 90 <= attr <= 97:
                self.bright = True
            elif attr in (5, 25):
                self.blink = attr == 5
        super().select_graphic_rendition(*attrs, **kwargs)

    def draw(self, data):
        for char in data:
            super().draw(char)
            self.extra[(self.cursor.y, self.cursor.x - 1)] = (self.bright, self.blink)

    def erase_in_display(self, how=0, *args, **kwargs):
        super().erase_in_display(how, *args, **kwargs)
        if how == 2:
            self.extra.clear()


class Run:
    """The probe on a pty: with a controlling terminal (`tty`), or with none and the pty named
    by --console (`path`)."""

    def __init__(self, args, terminal="tty"):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        self.original = termios.tcgetattr(self.slave)
        self.screen = PcScreen(COLUMNS, ROWS)
        self.stream = pyte.ByteStream(self.screen)
        self.received = b""
        env = dict(os.environ, TERM="xterm")
        slave = self.slave
        if terminal == "tty":
            def become_session():
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            self.process = subprocess.Popen([PROBE] + args, stdin=slave, stdout=slave,
                                            stderr=subprocess.PIPE, env=env,
                                            preexec_fn=become_session)
        else:
            args = ["--console", os.ttyname(slave)] + args
            self.process = subprocess.Popen([PROBE] + args, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                            env=env, start_new_session=True)

    def pump(self, until, patience=PATIENCE):
        """Feeds the probe's output to the screen until `until()` holds; False on time-out."""
        deadline = time.monotonic() + patience
        while not until():
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            ready, _, _ = select.select([self.master], [], [], min(left, 0.1))
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    data = b""
                self.received += data
                self.stream.feed(data)
        return True

    def type(self, data):
        os.write(self.master, data)

    def text(self, row, column, length):
        return "".join(self.screen.buffer[row][column + i].data for i in range(length))

    def raw(self):
        return not termios.tcgetattr(self.slave)[3] & (termios.ICANON | termios.ECHO)

    def restored(self):
        return termios.tcgetattr(self.slave) == self.original

    def wait(self):
        """The exit status once the probe ends, with whatever it still sent drawn."""
        try:
            status = self.process.wait(timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = self.process.wait()
            check(False, "the probe did not end")
        self.pump(lambda: False, patience=0.3)
        errors = self.process.stderr.read()
        check(b"Sanitizer" not in errors and b"runtime error" not in errors,
              f"the probe's own errors: {errors[:2000]!r}")
        return status

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stderr.close()
        os.close(self.master)
        os.close(self.slave)


def check_cell(run, row, column, char, attribute, what):
    cell = run.screen.buffer[row][column]
    bright, blink = run.screen.extra.get((row, column), (False, False))
    check(cell.data == char, f"{what}: glyph {cell.data!r}, wanted {char!r}")
    check(cell.bg == PC_COLOURS[attribute >> 4 & 7], f"{what}: background {cell.bg}")
    if char != " ":
        check(cell.fg == PC_COLOURS[attribute & 7], f"{what}: foreground {cell.fg}")
        check(bright == bool(attribute & 8), f"{what}: bright {bright}")
        check(blink == bool(attribute & 0x80), f"{what}: blink {blink}")


def check_frame(run, what):
    for i, char in enumerate("QUILLON PROBE"):
        check_cell(run, 0, i, char, 0x1E, f"{what} title {i}")
    check_cell(run, 1, 0, "\u263a", 0x0C, f"{what} 01h")
    check_cell(run, 1, 1, "\u2302", 0x0A, f"{what} 7Fh")
    check_cell(run, 1, 2, "\u2591", 0x09, f"{what} B0h")
    check_cell(run, 1, 3, "\u2588", 0x4F, f"{what} DBh")
    check_cell(run, 1, 4, "B", 0x8E, f"{what} blinking B")
    check_cell(run, 1, 5, " ", 0x20, f"{what} FFh")
    check_cell(run, 2, 79, ">", 0x07, f"{what} last column")
    check_cell(run, 3, 0, "<", 0x07, f"{what} first column")
    check_cell(run, 24, 79, "#", 0x70, f"{what} last cell")


def probe_drawn(run):
    return lambda: (run.text(0, 0, 13) == "QUILLON PROBE" and run.screen.cursor.y == 10
                    and run.screen.cursor.x == 20)


def test_frame_and_keys():
    run = Run(["--drive", "C:/tmp", "KEYS.CFG"])
    try:
        check(run.pump(probe_drawn(run)), "first frame drawn with the cursor at 10,20")
        check_frame(run, "frame")
        check(not run.screen.cursor.hidden, "cursor shown")
        check(run.raw(), "terminal in raw mode while the door runs")
        check(b"\x1b[?1049h" not in run.received, "no alternate screen")

        # F10, Alt-X, Enter, Backspace, a lone Esc, Up, e-acute, then q to end.
        for key in [b"\x1b[21~", b"\x1bx", b"\r", b"\x7f", b"\x1b", b"\x1b[A", "é".encode(), b"q"]:
            run.type(key)
            time.sleep(0.3)
        wanted = "00/44 00/2D 0D/1C 08/0E 1B/01 00/48 82/00 71/10 "
        check(run.pump(lambda: run.text(13, 0, len(wanted)) == wanted),
              f"keys arrived as BIOS keys: {run.text(13, 0, len(wanted))!r}")

        status = run.wait()
        check(status == 0, f"exit code {status}")
        check(run.restored(), "terminal mode restored at the end")
        check(run.text(20, 0, 4) == "DONE", "the last frame is drawn")
        check_frame(run, "last frame")
        check(run.screen.cursor.y == 25 and run.screen.cursor.x == 0,
              f"cursor below the frame: {run.screen.cursor.y},{run.screen.cursor.x}")
        check(not run.screen.cursor.hidden, "cursor shown at the end")
        check(run.screen.cursor.attrs.fg == "default" and run.screen.cursor.attrs.bg == "default",
              "attributes reset at the end")
    finally:
        run.close()


def test_signal(signal_number, exit_status):
    run = Run(["WAIT"])
    try:
        check(run.pump(probe_drawn(run)), f"signal {signal_number}: frame drawn")
        check(run.raw(), f"signal {signal_number}: raw mode")
        run.process.send_signal(signal_number)
        status = run.wait()
        check(status == exit_status, f"signal {signal_number}: exit status {status}")
        check(run.restored(), f"signal {signal_number}: terminal mode restored")
        check(run.screen.cursor.y == 25 and not run.screen.cursor.hidden,
              f"signal {signal_number}: cursor shown below the frame")
        check_frame(run, f"signal {signal_number}")
    finally:
        run.close()


def test_named_terminal():
    run = Run(["QUICK"], terminal="path")
    try:
        status = run.wait()
        check(status == 0, f"named terminal: exit code {status}")
        check_frame(run, "named terminal")
        check(run.restored(), "named terminal: mode restored")
    finally:
        run.close()


def test_no_console():
    run = Run(["--console", "none", "QUICK"])
    try:
        status = run.wait()
        check(status == 0, f"--console none: exit code {status}")
        check(run.received == b"", f"--console none draws nothing: {run.received[:40]!r}")
        check(run.restored(), "--console none leaves the terminal alone")
    finally:
        run.close()


def test_host_errors():
    for args, message in [(["--console", "tty", "X"], b"--console tty: no controlling terminal"),
                          (["--bogus"], b"unknown option '--bogus'")]:
        result = subprocess.run([PROBE] + args, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                start_new_session=True, timeout=PATIENCE)
        check(result.returncode == 2, f"{args}: exit code {result.returncode}")
        check(message in result.stderr, f"{args}: message {result.stderr!r}")


test_frame_and_keys()
test_signal(signal.SIGTERM, 128 + signal.SIGTERM)
test_signal(signal.SIGHUP, 128 + signal.SIGHUP)
test_signal(signal.SIGSEGV, -signal.SIGSEGV)
test_named_terminal()
test_no_console()
test_host_errors()
print("console end to end:", "FAILED" if failures else "passed")
sys.exit(1 if failures else 0)
