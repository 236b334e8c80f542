"""Whole runs of the door beside its floor, a plain program doing the door's whole work
(floor.cpp: the same files read, each node record under its lock, the same rows, the drop file
written back safely), on fixture BBSes of 1, 250, 10,000 and 100,000 nodes, half of them in
doors with caller logs.

  whole_runs.py QUILLON DOOR_FLOOR [RUNS] [SIZES]

Per size: the fastest of RUNS runs of the door, the floor and the floor without record locks,
taken in turn, each started straight from here (no wrapper process), their ratios, and the peak resident
memory of door and floor (the highest of three runs under GNU time). Then, on 250 nodes, the bytes a remote caller
receives against the floor's (the text, line ends and a colour sequence only where the colour
changes); the CPU share and wake-ups a second of a door whose line is paced at 115200 and at
2400 bit/s, over a few seconds in the middle of a long list; and the bytes the sysop's console
is sent for the demo against the least that draws its final screen.

Goals: whole runs at 1.4x the floor at 1 node, 1.5x at 250, 1.3x at 10,000; peak RSS under
3.5 MB at 250 nodes and within 2x the floor's at 10,000; caller bytes at 1.00x; paced 115200
bit/s under 2% of one core, 2400 bit/s under 1%."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from fixture_bbs import FixtureBbs, pcboard14, write_busy_nodes  # noqa: E402
from door_session import DoorSession  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from process_use import cpu_and_wakeups  # noqa: E402

DEMO = Path(__file__).resolve().parents[2] / "demo"

SIZES = (1, 250, 10000, 100000)
PACED_WINDOW_SECONDS = 3
TIME = "/usr/bin/time"  # GNU time (Debian package time), for the peak memory only


def make_bbs(nodes, remote=False):
    # The caller logs are named in lower case on disk, as Linux BBSes write them, so every
    # open goes through the DOS layer's case-insensitive lookup.
    bbs = FixtureBbs()
    fields = {11: b"Y", 13: b"38400", 18: b"38400", 125: b"1"} if remote else {}
    bbs.write("PCB/PCBOARD.SYS", pcboard14(fields))
    bbs.write_config(node_count=str(nodes))
    write_busy_nodes(bbs, nodes, "PCB/caller.", "PCB/NODES.DAT")
    return bbs


def timed(command):
    """Wall time in seconds of one run, the program started straight from here."""
    with open(os.devnull, "r+b") as null:
        actions = [(os.POSIX_SPAWN_DUP2, null.fileno(), fd) for fd in (0, 1, 2)]
        start = time.perf_counter()
        pid = os.posix_spawn(command[0], command, os.environ, file_actions=actions)
        _, status = os.waitpid(pid, 0)
        elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{command[0]} ended with {os.waitstatus_to_exitcode(status)}")
    return elapsed


def peak_memory(command):
    """Peak resident memory in kilobytes of one run under GNU time. (The kernel's figure for a
    child spawned from here would count this Python's own pages, which the exec replaced.)"""
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run([TIME, "-o", report.name, "-f", "%M", *command], check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        return int(report.read().split()[-1])


def door_command(quillon, bbs, extra=(), words=()):
    return [quillon, "--console", "none", "--drive", "C:" + bbs.root, *extra, "--",
            r"C:\DOOR.CFG", *words]


def floor_command(floor, bbs, locks=True):
    return [floor, *(() if locks else ("--no-locks",)), bbs.root, r"C:\DOOR.CFG"]


def paced_window(quillon, bbs, rate):
    """CPU share of one core and wake-ups a second of a door sending a long list paced at
    `rate` bit/s, over a few seconds once it is under way; then the caller hangs up."""
    caller, door_end = socket.socketpair()
    process = subprocess.Popen(
        door_command(quillon, bbs, ("--line", f"fd:{door_end.fileno()}", "--pace"),
                     (f"LOCKED:{rate}",)),
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        pass_fds=[door_end.fileno()])
    door_end.close()
    caller.settimeout(0.05)

    def read_for(seconds):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            try:
                if not caller.recv(65536):
                    raise SystemExit("the paced run ended before its window")
            except socket.timeout:
                pass

    read_for(1)
    cpu_before, wakeups_before = cpu_and_wakeups(process.pid)
    start = time.monotonic()
    read_for(PACED_WINDOW_SECONDS)
    cpu_after, wakeups_after = cpu_and_wakeups(process.pid)
    seconds = time.monotonic() - start
    caller.close()
    process.wait()
    return (cpu_after - cpu_before) / seconds, (wakeups_after - wakeups_before) / seconds


def remote_run(quillon, bbs, extra=(), words=()):
    """Bytes the caller receives, and the door's CPU seconds and wall seconds."""
    caller, door_end = socket.socketpair()
    start = time.perf_counter()
    before = os.times()
    process = subprocess.Popen(door_command(quillon, bbs, ("--line", f"fd:{door_end.fileno()}",
                                                          *extra), words),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, pass_fds=[door_end.fileno()])
    door_end.close()
    received = 0
    while True:
        data = caller.recv(65536)
        if not data:
            break
        received += len(data)
    process.wait()
    after = os.times()
    caller.close()
    cpu = (after.children_user - before.children_user) + (
        after.children_system - before.children_system)
    return received, cpu, time.perf_counter() - start


def console_bytes(quillon):
    """Bytes the console sends to an 80x27 xterm-256color for the demo, and the least that
    draws its final screen: per row a cursor move and the text up to its last non-blank cell,
    and a colour sequence where the colour changes."""
    root = tempfile.mkdtemp(prefix="quillon-bench-")
    try:
        shutil.copytree(DEMO, root, dirs_exist_ok=True)
        session = DoorSession(quillon, root, [r"C:\QUILLON.CFG"], remote=False)
        sent = bytearray()
        feed = session.console_stream.feed
        session.console_stream.feed = lambda data: (sent.extend(data), feed(data))
        session.finish()
        least, colour = 0, None
        for row in session.screen.buffer.values():
            cells = [row[x] for x in range(session.screen.columns)]
            while cells and cells[-1].data == " " and cells[-1].bg == "default":
                cells.pop()
            if cells:
                least += len("\x1b[25;1H")
            for cell in cells:
                if (cell.fg, cell.bg) != colour:
                    colour = (cell.fg, cell.bg)
                    least += len("\x1b[1;33;40m")
                least += len(cell.data.encode())
        return len(sent), least
    finally:
        shutil.rmtree(root)


def main():
    if not os.path.exists(TIME):
        raise SystemExit(f"{TIME} is needed (Debian package time)")
    quillon, floor = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 9
    sizes = tuple(int(n) for n in sys.argv[4].split(",")) if len(sys.argv) > 4 else SIZES
    print(f"fastest of {runs} runs each")
    print(f"{'nodes':>7} {'door ms':>8} {'floor ms':>9} {'ratio':>6} {'no-lock ms':>11} "
          f"{'ratio':>6} {'us/node':>8} {'door RSS MB':>12} {'floor RSS MB':>13} {'ratio':>6}")
    for nodes in sizes:
        bbs = make_bbs(nodes)
        try:
            commands = (door_command(quillon, bbs), floor_command(floor, bbs),
                        floor_command(floor, bbs, locks=False))
            for command in commands:
                timed(command)  # warm the file cache
            results = [[], [], []]
            for _ in range(runs):
                for result, command in zip(results, commands):
                    result.append(timed(command))
            door_mb, floor_mb = (max(peak_memory(command) for _ in range(3)) / 1024
                                 for command in commands[:2])
        finally:
            bbs.cleanup()
        door_ms, floor_ms, free_ms = (min(r) * 1000 for r in results)
        print(f"{nodes:>7} {door_ms:>8.1f} {floor_ms:>9.1f} {door_ms / floor_ms:>6.2f} "
              f"{free_ms:>11.1f} {door_ms / free_ms:>6.2f} {door_ms / nodes * 1000:>8.1f} "
              f"{door_mb:>12.2f} {floor_mb:>13.2f} {door_mb / floor_mb:>6.2f}")

    bbs = make_bbs(250, remote=True)
    try:
        minimum = len(subprocess.run(floor_command(floor, bbs), capture_output=True).stdout)
        received, _, _ = remote_run(quillon, bbs)
    finally:
        bbs.cleanup()
    print(f"caller bytes, 250 nodes: {received} against {minimum} ({received / minimum:.2f}x)")

    bbs = make_bbs(10000, remote=True)
    try:
        for rate in (115200, 2400):
            share, wakeups = paced_window(quillon, bbs, rate)
            print(f"paced {rate} bit/s: CPU {share * 100:.2f}% of one core, "
                  f"{wakeups:.0f} wake-ups/s")
    finally:
        bbs.cleanup()

    sent, least = console_bytes(quillon)
    print(f"console bytes for the demo: {sent} against {least} for its final screen "
          f"({sent / least:.2f}x)")


if __name__ == "__main__":
    main()
