"""Whole runs of the door beside its floor, a plain program doing the same file work and
printing the same rows (floor.cpp), on fixture BBSes of 250 and 10,000 nodes, half of them in
doors with caller logs.

  whole_runs.py QUILLON DOOR_FLOOR [RUNS]

Per size: the median wall time of door and floor over RUNS runs taken alternately, their
ratio, the time per node and both peak resident memories. Then, on 250 nodes: the bytes a
remote caller receives against the floor's (the text, line ends and a colour sequence only
where the colour changes), and the CPU share of a run whose line is paced at 115200 bit/s.

Goals: whole runs within 2x of the floor, peak RSS under 4 MB at 250 nodes, caller bytes
within 1.15x, the paced run under 5% of one core."""
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from fixture_bbs import FixtureBbs, door_log_text, node_record, pcboard14  # noqa: E402

SIZES = (250, 10000)
TIME = "/usr/bin/time"  # GNU time: a small parent, so the peak is the program's own


def make_bbs(nodes, remote=False):
    # The caller logs are named in lower case on disk, as Linux BBSes write them, so every
    # open goes through the DOS layer's case-insensitive lookup.
    bbs = FixtureBbs()
    fields = {11: b"Y", 13: b"38400", 18: b"38400", 125: b"1"} if remote else {}
    bbs.write("PCB/PCBOARD.SYS", pcboard14(fields))
    bbs.write_config(node_count=str(nodes))
    records = []
    for k in range(1, nodes + 1):
        node = str(k % 100).rjust(2)
        if k % 2:
            records.append(node_record("D", node, f"CALLER {k}", "Somewhere"))
            bbs.write_log(k, "09:00 logged on", door_log_text(f"DOOR{k % 7}"),
                          relative=f"PCB/caller.{k}")
        else:
            records.append(node_record("R", node, f"CALLER {k}", "Reading"))
    bbs.write_nodes(records, relative="PCB/NODES.DAT")
    return bbs


def timed(command):
    """Wall time in seconds and peak resident memory in kilobytes of one run."""
    with tempfile.NamedTemporaryFile("r") as report:
        start = time.perf_counter()
        result = subprocess.run([TIME, "-o", report.name, "-f", "%M", *command],
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        if result.returncode != 0:
            raise SystemExit(f"{command[0]} ended with {result.returncode}")
        return elapsed, int(report.read().split()[-1])


def door_command(quillon, bbs, extra=(), words=()):
    return [quillon, "--console", "none", "--drive", "C:" + bbs.root, *extra, "--",
            r"C:\DOOR.CFG", *words]


def floor_command(floor, bbs):
    return [floor, bbs.root, r"C:\DOOR.CFG"]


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


def main():
    if not os.path.exists(TIME):
        raise SystemExit(f"{TIME} is needed (Debian package time)")
    quillon, floor = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    print(f"{'nodes':>7} {'door ms':>8} {'floor ms':>9} {'ratio':>6} {'us/node':>8} "
          f"{'door RSS MB':>12} {'floor RSS MB':>13}")
    for nodes in SIZES:
        bbs = make_bbs(nodes)
        try:
            timed(door_command(quillon, bbs))  # warm the file cache
            door, floor_runs = [], []
            for _ in range(runs):
                door.append(timed(door_command(quillon, bbs)))
                floor_runs.append(timed(floor_command(floor, bbs)))
        finally:
            bbs.cleanup()
        door_ms = statistics.median(t for t, _ in door) * 1000
        floor_ms = statistics.median(t for t, _ in floor_runs) * 1000
        print(f"{nodes:>7} {door_ms:>8.1f} {floor_ms:>9.1f} {door_ms / floor_ms:>6.2f} "
              f"{door_ms / nodes * 1000:>8.1f} {max(r for _, r in door) / 1024:>12.2f} "
              f"{max(r for _, r in floor_runs) / 1024:>13.2f}")

    bbs = make_bbs(250, remote=True)
    try:
        minimum = len(subprocess.run(floor_command(floor, bbs), capture_output=True).stdout)
        received, _, _ = remote_run(quillon, bbs)
    finally:
        bbs.cleanup()
    print(f"caller bytes, 250 nodes: {received} against {minimum} ({received / minimum:.2f}x)")

    bbs = make_bbs(250, remote=True)
    try:
        shares = []
        for _ in range(3):
            _, cpu, wall = remote_run(quillon, bbs, ("--pace",), ("LOCKED:115200",))
            shares.append(cpu / wall)
    finally:
        bbs.cleanup()
    print(f"paced 115200 bit/s, 250 nodes: CPU {statistics.median(shares) * 100:.1f}% of one "
          f"core over {wall:.2f} s")


if __name__ == "__main__":
    main()
