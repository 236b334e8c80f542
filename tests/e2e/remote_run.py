"""Runs the built door for a remote caller: the caller's side is one end of a socket pair that
the door inherits (--line fd:N), the sysop's console a pty. A pyte screen draws each side."""
import os
import select
import socket
import subprocess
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


class RemoteRun:
    def __init__(self):
        self.code = None
        self.console = None
        self.caller = CallerSide()
        self.hung_up_at = None      # time.monotonic() of the hang-up
        self.ended_at = None        # when the door's exit was seen
        self.bytes_after_hang_up = 0


def run_remote(quillon, drive, tail, extra=(), hang_up_after=None, line="fd", prepare=None):
    """Runs quillon with drive C at `drive` and the DOS command tail `tail`. With
    `hang_up_after` (a byte count) the caller hangs up once it has received that many bytes:
    it shuts its side of the connection and reads on until the door's end closes it.
    `line`: "fd" names the caller's descriptor with --line fd:N; "inherited" passes it without
    naming it; "stdio" makes it the door's standard input and output, unnamed too.
    `prepare(fd)`, when given, runs before the door starts with the descriptor's number."""
    caller, door_end = socket.socketpair()
    master, slave, env = console_pty()
    named = ["--line", f"fd:{door_end.fileno()}"] if line == "fd" else []
    if prepare:
        prepare(door_end.fileno())
    args = [quillon, "--drive", "C:" + drive, *named, *extra,
            "--console", os.ttyname(slave), "--", *tail]
    stdio = door_end if line == "stdio" else subprocess.DEVNULL
    process = subprocess.Popen(args, stdin=stdio, stdout=stdio,
                               stderr=subprocess.PIPE, env=env, start_new_session=True,
                               pass_fds=[] if line == "stdio" else [door_end.fileno()])
    door_end.close()
    run = RemoteRun()
    screen = PcScreen(COLUMNS, ROWS)
    console_stream = pyte.ByteStream(screen)
    sources = {master, caller.fileno()}
    deadline = time.monotonic() + RUN_LIMIT
    try:
        while sources and time.monotonic() < deadline:
            if run.ended_at is None and process.poll() is not None:
                run.ended_at = time.monotonic()
            ready, _, _ = select.select(list(sources), [], [], 0.05)
            if not ready and run.ended_at is not None:
                break
            for fd in ready:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    data = b""
                if not data:
                    sources.discard(fd)
                elif fd == master:
                    console_stream.feed(data)
                else:
                    run.caller.take(data)
                    if run.hung_up_at is not None:
                        run.bytes_after_hang_up += len(data)
            if (hang_up_after is not None and run.hung_up_at is None
                    and len(run.caller.received) >= hang_up_after):
                caller.shutdown(socket.SHUT_WR)
                run.hung_up_at = time.monotonic()
        if process.poll() is None:
            process.kill()
            raise AssertionError("the door did not end in time")
        process.wait(timeout=RUN_LIMIT)
        if run.ended_at is None:
            run.ended_at = time.monotonic()
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        caller.close()
        os.close(slave)
        os.close(master)
        process.stderr.close()
    run.code = process.returncode
    run.console = Console(screen)
    return run
