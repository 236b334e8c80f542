"""The sysop's key at a "@WAIT@" prompt to the console frame that shows its effect: the prompt
wiped and the next node's row drawn. One door run whose every node row is a prompt, a sample
at each, the key sent at a random moment of the wait (the frame-rate limit and the timer tick
each have their phase); the console on a pty, drawn by pyte.

  key_to_frame.py QUILLON [SAMPLES]

The floor, measured in the same run: `cat` relaying one byte between two sockets, a plain
program woken by the kernel. Goal: the slowest of 50 samples within 25 ms."""
import random
import socket
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from door_session import DoorSession  # noqa: E402
from fixture_bbs import FixtureBbs, node_record, pcboard14  # noqa: E402

PROMPT_END = "Press [ANY KEY] to continue:"
GOAL_MS = 25
LONGEST_WAIT_S = 0.3  # the key comes this long after the prompt at most: past four ticks


def screen_rows(session):
    """The console's rows, read at once: pyte builds its whole display on each look."""
    return [line.rstrip() for line in session.screen.display]


def node_row(rows, node):
    """The console row of `node` (its number after two blanks), or None."""
    number = f"  {node}"
    return next((row for row in rows if row == number or row.startswith(number + " ")), None)


def waiting_at(rows, node):
    row = node_row(rows, node)
    return row is not None and row.endswith(PROMPT_END)


def answered(session, node):
    rows = screen_rows(session)
    return node_row(rows, node) == f"  {node}" and waiting_at(rows, node + 1)


def door_samples(quillon, samples):
    nodes = samples + 1
    bbs = FixtureBbs()
    bbs.write("Pcb/PCBoard.Sys", pcboard14({11: b"Y", 13: b"38400", 18: b"38400", 125: b"0"}))
    bbs.write_config(node_count=str(nodes), texts={"X": "@WAIT@"})
    bbs.write_nodes([node_record("X", f"{node:>2}") for node in range(1, nodes + 1)])
    session = DoorSession(quillon, bbs.root, [r"C:\DOOR.CFG"], remote=False)
    delays = []
    try:
        for node in range(1, nodes):
            session.pump(lambda: waiting_at(screen_rows(session), node),
                         what=f"node {node}'s prompt")
            key_at = time.monotonic() + random.uniform(0, LONGEST_WAIT_S)
            session.pump(lambda: time.monotonic() >= key_at)
            sent = time.monotonic()
            session.sysop_types(b"k")
            session.pump(lambda: answered(session, node), what=f"node {node}'s wipe")
            delays.append((time.monotonic() - sent) * 1000)
        session.pump(lambda: waiting_at(screen_rows(session), nodes), what="the last prompt")
        session.sysop_types(b"k")
        session.finish()
        return delays
    finally:
        session.close()
        bbs.cleanup()


def floor_samples(samples):
    outside, door_in = socket.socketpair()
    door_out, back = socket.socketpair()
    relay = subprocess.Popen(["cat"], stdin=door_in, stdout=door_out)
    door_in.close()
    door_out.close()
    try:
        delays = []
        for _ in range(samples):
            time.sleep(random.uniform(0, LONGEST_WAIT_S))
            sent = time.monotonic()
            outside.sendall(b"k")
            back.recv(1)
            delays.append((time.monotonic() - sent) * 1000)
        return delays
    finally:
        outside.close()
        relay.wait()
        back.close()


def main():
    quillon = sys.argv[1]
    samples = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    floor = floor_samples(samples)
    door = door_samples(quillon, samples)
    print(f"{samples} samples, key to frame (ms):")
    print(f"{'':>12} {'median':>8} {'max':>8}")
    print(f"{'floor (cat)':>12} {statistics.median(floor):>8.2f} {max(floor):>8.2f}")
    print(f"{'door':>12} {statistics.median(door):>8.2f} {max(door):>8.2f}")
    print(f"door max {max(door):.2f} ms = {max(door) / max(floor):.0f}x the floor's max; "
          f"goal {GOAL_MS} ms: {'met' if max(door) <= GOAL_MS else 'missed'}")


if __name__ == "__main__":
    main()
