"""Runs the built door for a remote caller to its end: the caller's side is one end of a socket
pair that the door inherits (--line fd:N), the sysop's console a pty. A pyte screen draws each
side."""
import socket
import time

from door_run import RUN_LIMIT
from door_session import CALLER_ROWS, DoorSession  # noqa: F401 (CALLER_ROWS for the tests)


class RemoteRun:
    def __init__(self):
        self.code = None
        self.console = None
        self.caller = None
        self.started_at = None      # time.monotonic() of the start
        self.hung_up_at = None      # time.monotonic() of the hang-up
        self.ended_at = None        # when the door's exit was seen
        self.bytes_after_hang_up = 0


def run_remote(quillon, drive, tail, extra=(), hang_up_after=None, signal_after=None,
               limit=RUN_LIMIT, **line):
    """Runs quillon with drive C at `drive` and the DOS command tail `tail`. With
    `hang_up_after` (a byte count) the caller hangs up once it has received that many bytes:
    it shuts its side of the connection and reads on until the door's end closes it. With
    `signal_after` (a signal and a byte count) the door gets that signal instead, as from a
    BBS that ends the call. `limit`: the seconds the run may take. `line`: how DoorSession
    gives the door its caller."""
    run = RemoteRun()
    run.started_at = time.monotonic()
    session = DoorSession(quillon, drive, tail, extra=extra, **line)
    try:
        received = session.caller.received
        if hang_up_after is not None:
            session.pump(lambda: len(received) >= hang_up_after or session.ended())
            if len(received) >= hang_up_after:
                session.caller_socket.shutdown(socket.SHUT_WR)
                run.hung_up_at = time.monotonic()
                at_hang_up = len(received)
        if signal_after is not None:
            number, after = signal_after
            session.pump(lambda: len(received) >= after or session.ended())
            if len(received) >= after:
                session.process.send_signal(number)
                run.hung_up_at = time.monotonic()
                at_hang_up = len(received)
        run.code = session.finish(limit)
        if run.hung_up_at is not None:
            run.bytes_after_hang_up = len(received) - at_hang_up
    finally:
        session.close()
    run.ended_at = session.ended_at
    run.console = session.console
    run.caller = session.caller
    return run
