#!/usr/bin/python3
"""The sysop console end to end: the probe program runs in a pty, pyte draws what it sends,
and keys are typed as xterm sends them. Also each kind of terminal, the C locale and resizes."""
import fcntl
import os
import re
import select
import signal
import subprocess
import sys
import termios
import time

import pyte

E2E = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "e2e")
sys.path.insert(0, E2E)
from door_run import console_env, resize_terminal, set_terminal_size  # noqa: E402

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

    def __init__(self, args, terminal="tty", term="xterm-256color", lang="C.UTF-8", rows=ROWS,
                 columns=COLUMNS):
        self.master, self.slave = os.openpty()
        set_terminal_size(self.slave, rows, columns)
        self.original = termios.tcgetattr(self.slave)
        self.screen = PcScreen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.received = b""
        env = console_env(term, lang)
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

    def resize(self, rows, columns):
        resize_terminal(self.screen, self.slave, rows, columns)
        self.received = b""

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


def probe_drawn_at(run, row, column):
    return (run.text(0, 0, 13) == "QUILLON PROBE" and run.screen.cursor.y == row
            and run.screen.cursor.x == column)


def probe_drawn(run):
    return lambda: probe_drawn_at(run, 10, 20)


def test_frame_and_keys():
    run = Run(["--drive", "C:/tmp", "KEYS.CFG"])
    try:
        check(run.pump(probe_drawn(run)), "first frame drawn with the cursor at 10,20")
        check_frame(run, "frame")
        check(not run.screen.cursor.hidden, "cursor shown")
        check(run.raw(), "terminal in raw mode while the door runs")
        check(b"\x1b[?1049h" not in run.received, "no alternate screen")

        # F10, Alt-X, Enter, Backspace, a lone Esc, Up, e-acute, then q to end; each key is
        # typed once the one before has arrived, so that none runs into the next.
        keys = [b"\x1b[21~", b"\x1bx", b"\r", b"\x7f", b"\x1b", b"\x1b[A", "é".encode(), b"q"]
        wanted = "00/44 00/2D 0D/1C 08/0E 1B/01 00/48 82/00 71/10 "
        for count, key in enumerate(keys, 1):
            run.type(key)
            shown = wanted[:6 * count]
            if not run.pump(lambda: run.text(13, 0, len(shown)) == shown):
                break
        check(run.text(13, 0, len(wanted)) == wanted,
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


def sgr_parameters(received):
    """Every SGR parameter the console sent."""
    found = set()
    for params in re.findall(rb"\x1b\[([0-9;]*)m", received):
        found.update(int(p or 0) for p in params.split(b";"))
    return found


def test_terminal_kinds():
    """Each terminal gets what its entry offers: 16 colours, 8 with bold for the bright ones,
    or bold and reverse video alone; vt100 cannot hide its cursor."""
    for term, colours in [("xterm-256color", 16), ("linux", 8), ("vt100", 0)]:
        run = Run(["QUICK"], term=term)
        try:
            status = run.wait()
            check(status == 0, f"{term}: exit code {status}")
            check(run.text(0, 0, 13) == "QUILLON PROBE", f"{term}: frame drawn")
            check(run.screen.buffer[1][0].data == "\u263a", f"{term}: 01h glyph")
            title, corner = run.screen.buffer[0][0], run.screen.buffer[24][79]
            sent = sgr_parameters(run.received)
            bright = {p for p in sent if 90 <= p <= 97}
            coloured = {p for p in sent if 30 <= p <= 47}
            if colours == 16:
                check((title.fg, title.bg) == ("brown", "blue") and 1 not in sent,
                      f"{term}: yellow on blue {title}, no bold: {sent}")
                check(run.screen.extra[(0, 0)][0], f"{term}: yellow is a bright colour")
            elif colours == 8:
                check(not bright, f"{term}: no bright colours sent: {bright}")
                check((title.fg, title.bg, title.bold) == ("brown", "blue", True),
                      f"{term}: yellow is bold brown on blue {title}")
            else:
                check(not bright and not coloured, f"{term}: no colours sent: {sent}")
                check(title.bold and not title.reverse, f"{term}: bright text bold {title}")
                check(corner.reverse and corner.data == "#", f"{term}: black on white reversed")
            check(run.restored(), f"{term}: terminal mode restored")
        finally:
            run.close()


def test_c_locale():
    run = Run(["QUICK"], lang="C")
    try:
        status = run.wait()
        check(status == 0, f"LANG=C: exit code {status}")
        check(run.received and max(run.received) < 0x80, "LANG=C: no byte above 127")
        check(run.text(1, 0, 4) == "@^.#", f"LANG=C: stand-ins {run.text(1, 0, 4)!r}")
        check(run.text(0, 0, 13) == "QUILLON PROBE", "LANG=C: text as it is")
    finally:
        run.close()


def test_resize():
    """Each resize repaints the whole frame: at the top left of a large terminal, the rows
    around the cursor and the status rows at the bottom of a small one."""
    run = Run(["WAIT"], rows=30, columns=80)
    try:
        check(run.pump(probe_drawn(run)), "resize: first frame")
        for rows, columns in [(24, 80), (43, 132), (20, 60), (25, 80)]:
            what = f"resized to {columns}x{rows}"
            run.resize(rows, columns)
            small = rows < 25 or columns < 80

            def repainted():
                shown = "".join(run.screen.display)
                bottom = run.screen.display[rows - 1]
                return "?" not in shown and (bottom.startswith("Terminal smaller than 80x25")
                                             == small) and probe_drawn_at(run, 10, 20)
            check(run.pump(repainted), f"{what}: whole frame repainted")
            check(b"\x1b[H\x1b[2J" in run.received, f"{what}: cleared first")
            check(run.text(0, 0, 13) == "QUILLON PROBE", f"{what}: title at the top left")
            last = min(rows, 25) - 1
            check(run.screen.buffer[last][min(columns, 80) - 1].data == ("#" if columns >= 80
                                                                            else " "),
                  f"{what}: the page's last row on row {last}")
            if columns > 80:
                check(run.text(0, 80, columns - 80).strip() == "", f"{what}: right of the page")
        run.process.send_signal(signal.SIGTERM)
        run.wait()
        check(run.restored(), "resize: terminal mode restored")
    finally:
        run.close()


test_frame_and_keys()
test_signal(signal.SIGTERM, 128 + signal.SIGTERM)
test_signal(signal.SIGHUP, 128 + signal.SIGHUP)
test_signal(signal.SIGSEGV, -signal.SIGSEGV)
test_named_terminal()
test_no_console()
test_host_errors()
test_terminal_kinds()
test_c_locale()
test_resize()
print("console end to end:", "FAILED" if failures else "passed")
sys.exit(1 if failures else 0)
