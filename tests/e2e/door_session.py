"""A door run that a test takes part in while it runs: the caller on one end of a socket pair
(--line fd:N) or absent, the sysop's console on a pty; each side drawn by pyte. The test pumps
until a screen shows what it waits for, then types on either side."""
import fcntl
import os
import select
import socket
import subprocess
import termios
import time

import pyte

from door_run import COLUMNS, ROWS, RUN_LIMIT, Console, PcScreen, console_pty

CALLER_ROWS = 24


class CallerSide:
    """What the caller received: the bytes, and the screen of the caller's terminal."""

    def __init__(self):
        self.received = bytearray()
        self.screen = PcScreen(COLUMNS, CALLER_ROWS)
        self.stream = pyte.ByteStream(self.screen)
        self.view = Console(self.screen)

    def take(self, data):
        self.received += data
        self.stream.feed(data)


class DoorSession:
    def __init__(self, quillon, drive, tail, remote=True, extra=(), env=None, cwd=None,
                 stdio=False, name_line=True, prepare=None, bbs_pty=None, command=None):
        """Starts quillon with drive C at `drive` and the DOS command tail `tail`, in the host
        folder `cwd`, with `env` added to its environment. With `stdio` the caller is on the
        door's standard input and output (--line stdio) instead of an inherited descriptor.
        Without `name_line` the door is not told where its caller is (no --line), as a
        DOOR32.SYS door; `prepare(fd)` runs first with the inherited descriptor's number.
        With `bbs_pty` the door runs as Linux BBSes run it: on a pty that is its standard
        input, output and error and its controlling terminal, and no --console is given; that
        pty is the caller's ("caller", read as the caller's side) or, with the caller on the
        socket, one beside it ("beside", read as the console), which a BBS may relay to the
        caller too (WWIV does). Every byte of the pty is kept in `pty_received`. `command`
        starts something else that runs the door (a script), in place of quillon and its
        drive."""
        self.master, self.slave, console_env = console_pty()
        env = dict(console_env, **(env or {}))
        self.caller_socket = None
        self.caller_on_pty = bbs_pty == "caller"
        args = [*(command or [quillon, "--drive", "C:" + drive]), *extra]
        if not bbs_pty:
            args += ["--console", os.ttyname(self.slave)]
        pass_fds = []
        door_in = door_out = subprocess.DEVNULL
        door_err = subprocess.PIPE
        preexec = None
        if self.caller_on_pty:
            remote = False
        if bbs_pty:
            slave = self.slave

            def become_session():
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

            door_in = door_out = door_err = self.slave
            preexec = become_session
        if remote:
            self.caller_socket, door_end = socket.socketpair()
            if prepare:
                prepare(door_end.fileno())
            if stdio:
                args += ["--line", "stdio"] if name_line else []
                door_in = door_out = door_end
            else:
                args += ["--line", f"fd:{door_end.fileno()}"] if name_line else []
                pass_fds = [door_end.fileno()]
        self.process = subprocess.Popen([*args, "--", *tail], stdin=door_in,
                                        stdout=door_out, stderr=door_err,
                                        env=env, cwd=cwd, start_new_session=not bbs_pty,
                                        preexec_fn=preexec, pass_fds=pass_fds)
        if remote:
            door_end.close()
        self.caller = CallerSide()
        self.screen = PcScreen(COLUMNS, ROWS)
        self.console_stream = pyte.ByteStream(self.screen)
        self.console = Console(self.screen)
        self.pty_received = bytearray()
        self.sources = {self.master}
        if remote:
            self.sources.add(self.caller_socket.fileno())
        self.code = None
        self.ended_at = None  # time.monotonic() when the door's end was first seen

    def ended(self):
        if self.ended_at is None and self.process.poll() is not None:
            self.ended_at = time.monotonic()
        return self.ended_at is not None

    def _read_once(self, wait):
        ready, _, _ = select.select(list(self.sources), [], [], wait)
        for fd in ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                data = b""
            if fd == self.master:
                self.pty_received += data
            if not data:
                self.sources.discard(fd)
            elif fd == self.master and not self.caller_on_pty:
                self.console_stream.feed(data)
            else:
                self.caller.take(data)
        return bool(ready)

    def pump(self, until, limit=RUN_LIMIT, what="the screens to show it"):
        """Reads both sides until `until()` is true; fails after `limit` seconds."""
        deadline = time.monotonic() + limit
        while not until():
            if time.monotonic() > deadline:
                raise AssertionError(f"waited {limit} s for {what}\n" + self.console.text())
            if not self._read_once(0.05) and self.ended() and not until():
                raise AssertionError(f"the door ended before {what}\n" + self.console.text())

    def caller_types(self, data):
        if self.caller_on_pty:
            os.write(self.master, data)
        else:
            self.caller_socket.sendall(data)

    def sysop_types(self, data):
        os.write(self.master, data)

    def finish(self, limit=RUN_LIMIT):
        """Reads both sides until the door has ended and its output is drained; the exit code."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            self.ended()
            if not self._read_once(0.05) and self.ended():
                break
        else:
            self.close()
            raise AssertionError("the door did not end in time\n" + self.console.text())
        self.code = self.process.wait()
        self.ended()
        self.close()
        return self.code

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass
        if self.caller_socket:
            self.caller_socket.close()
        if self.process.stderr:
            self.process.stderr.close()
