"""The door waiting at a "@WAIT@" prompt: the CPU it uses in 10 seconds of waiting, and the delay
from a key arriving to the prompt being wiped, for a local caller (the key on the sysop's
console) and a remote one (the key on the wire).

  prompt_wait.py QUILLON [RUNS]

The floor, measured in the same run: `cat` relaying one byte between two sockets, a plain
program woken by the kernel. Goals: under 0.2% of one core and at most 5 wake-ups a second
while waiting; the delay under one timer tick (54.9 ms)."""
import socket
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from door_session import DoorSession  # noqa: E402
from fixture_bbs import FixtureBbs, node_record, pcboard14  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from process_use import cpu_and_wakeups  # noqa: E402

WAIT_SECONDS = 10
TICK_MS = 54.925
PROMPT_ROW = 4
PROMPT_END = "Press [ANY KEY] to continue:"
ERASE = b"\b \b"


def make_bbs(remote):
    bbs = FixtureBbs()
    port = b"1" if remote else b"0"
    bbs.write("Pcb/PCBoard.Sys", pcboard14({11: b"Y", 13: b"38400", 18: b"38400", 125: port}))
    bbs.write_config(node_count="3", texts={"X": "@WAIT@"})
    bbs.write_nodes([node_record("R", " 1", "ALICE", "Home"), node_record("X", " 2"),
                     node_record("R", " 3", "BOB", "")])
    return bbs


def cpu_seconds(pid):
    return cpu_and_wakeups(pid)[0]


def one_run(quillon, remote):
    """CPU share of one core and wake-ups a second while waiting, and the key-to-wipe delay
    in milliseconds."""
    bbs = make_bbs(remote)
    session = DoorSession(quillon, bbs.root, [r"C:\DOOR.CFG"], remote=remote)
    try:
        view = session.caller.view if remote else session.console
        session.pump(lambda: view.row(PROMPT_ROW).endswith(PROMPT_END), what="the prompt")
        (start_cpu, start_wakeups), start = cpu_and_wakeups(session.process.pid), time.monotonic()
        session.pump(lambda: time.monotonic() - start >= WAIT_SECONDS, limit=WAIT_SECONDS + 5)
        end_cpu, end_wakeups = cpu_and_wakeups(session.process.pid)
        seconds = time.monotonic() - start
        share = (end_cpu - start_cpu) / seconds
        wakeups = (end_wakeups - start_wakeups) / seconds
        if remote:
            before = len(session.caller.received)
            sent = time.monotonic()
            session.caller_types(b"k")
            # The prompt wipes itself, as many erasures as it has characters.
            session.pump(lambda: ERASE * len(PROMPT_END) in session.caller.received[before:],
                         what="the wipe")
        else:
            sent = time.monotonic()
            session.sysop_types(b"k")
            session.pump(lambda: PROMPT_END not in view.row(PROMPT_ROW), what="the wipe")
        delay = (time.monotonic() - sent) * 1000
        session.finish()
        return share, wakeups, delay
    finally:
        session.close()
        bbs.cleanup()


def floor_run(samples=20):
    """CPU share of `cat` waiting, and its median delay relaying one byte."""
    outside, door_in = socket.socketpair()
    door_out, back = socket.socketpair()
    relay = subprocess.Popen(["cat"], stdin=door_in, stdout=door_out)
    door_in.close()
    door_out.close()
    try:
        start_cpu, start = cpu_seconds(relay.pid), time.monotonic()
        time.sleep(1)
        share = (cpu_seconds(relay.pid) - start_cpu) / (time.monotonic() - start)
        delays = []
        for _ in range(samples):
            sent = time.monotonic()
            outside.sendall(b"k")
            back.recv(1)
            delays.append((time.monotonic() - sent) * 1000)
        return share, statistics.median(delays)
    finally:
        outside.close()
        relay.wait()
        back.close()


def main():
    quillon = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    floor_share, floor_delay = floor_run()
    print(f"floor (cat): CPU {floor_share * 100:.2f}% of one core, delay {floor_delay:.3f} ms")
    print(f"{'caller':>7} {'CPU % median':>13} {'CPU % max':>10} {'wake-ups/s':>11} "
          f"{'delay ms median':>16} {'in ticks':>9} {'x floor':>8}")
    for remote in (False, True):
        results = [one_run(quillon, remote) for _ in range(runs)]
        shares = [share * 100 for share, _, _ in results]
        wakeups = statistics.median(w for _, w, _ in results)
        delay = statistics.median(delay for _, _, delay in results)
        print(f"{'remote' if remote else 'local':>7} {statistics.median(shares):>13.2f} "
              f"{max(shares):>10.2f} {wakeups:>11.1f} {delay:>16.2f} {delay / TICK_MS:>9.2f} "
              f"{delay / floor_delay:>8.1f}")


if __name__ == "__main__":
    main()
