"""Doors at once on one board, and whole runs at 10,000 and 100,000 nodes, against the plain-C
floor (../shared/bench/floor.c, with `full` its record locks and safe write-back).

  doors_at_once.py QUILLON FLOOR_C SPAWN_MIN_C [ROUNDS]

At once: 8 doors started together on one 10,000-node board, the time from the first start to
the last exit; against 8 full floors started together the same way on the same board; rounds
alternated, the fastest round of each, and their ratio. A door alone and a floor alone beside
them. Whole runs: spawn_min (no interpreter in the figure) alternating door, full floor and
lock-free floor, the fastest run of each. Goals: 8 at once within 1.3x 8 floors at once; whole
runs at 10,000 and 100,000 nodes within 1.15x the full floor."""
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from fixture_bbs import STATUS_LETTERS, STATUS_TEXTS, caller_log, door_log_text  # noqa: E402
from fixture_bbs import node_record, pcboard14  # noqa: E402

AT_ONCE = 8
AT_ONCE_NODES = 10000
WHOLE_RUNS = ((10000, 15), (100000, 5))  # nodes, runs of each


def make_board(root, nodes):
    """A PCBoard board as floor.c reads it: DOS paths C:\\BBS\\..., lower case on disk; every
    second node in a door, with a caller log in C:\\L (the other nodes' lines are blank: a
    configuration file of 100,000 full names would be more than the door reads, 1 MiB). Each
    door at once is another node's, with its own configuration file and drop file."""
    bbs, logs = Path(root, "bbs"), Path(root, "l")
    bbs.mkdir()
    logs.mkdir()
    lines = ["", "Test BBS", "Sam", "Sysop", "; door lines follow", r"C:\BBS\NODES.DAT"]
    lines += [STATUS_TEXTS[letter] for letter in STATUS_LETTERS]
    lines += [str(nodes)] + [rf"C:\L\{k}" if k % 2 else "" for k in range(1, nodes + 1)]
    for node in range(1, AT_ONCE + 1):
        Path(root, f"node{node}").mkdir()
        Path(root, f"node{node}", "pcboard.sys").write_bytes(pcboard14())
        lines[0] = rf"C:\NODE{node}\PCBOARD.SYS"
        (bbs / f"door{node}.cfg").write_bytes("".join(line + "\r\n" for line in lines).encode())
    records = []
    for k in range(1, nodes + 1):
        node = str(k % 100).rjust(2)
        if k % 2:
            records.append(node_record("D", node, f"CALLER {k}", "Somewhere"))
            (logs / str(k)).write_bytes(
                caller_log("09:00 logged on", door_log_text(f"DOOR{k % 7}")))
        else:
            records.append(node_record("R", node, f"CALLER {k}", "Reading"))
    (bbs / "nodes.dat").write_bytes(b"".join(records))


def commands(quillon, floor, root, node=1):
    """Door, full floor and lock-free floor of one node."""
    door = [quillon, "--console", "none", "--drive", "C:" + root, rf"C:\BBS\DOOR{node}.CFG"]
    config = os.path.join(root, "bbs", f"door{node}.cfg")
    return door, [floor, config, root, "full"], [floor, config, root]


def together(runs):
    """Seconds from the first start to the last exit of the commands, all started at once."""
    with open(os.devnull, "r+b") as null:
        actions = [(os.POSIX_SPAWN_DUP2, null.fileno(), fd) for fd in (0, 1, 2)]
        start = time.perf_counter()
        pids = [os.posix_spawn(run[0], run, os.environ, file_actions=actions) for run in runs]
        for pid, run in zip(pids, runs):
            _, status = os.waitpid(pid, 0)
            if os.waitstatus_to_exitcode(status) != 0:
                raise SystemExit(f"{run[0]} ended with {os.waitstatus_to_exitcode(status)}")
        return time.perf_counter() - start


def at_once(quillon, floor, rounds):
    with tempfile.TemporaryDirectory(prefix="quillon-bench-") as root:
        make_board(root, AT_ONCE_NODES)
        nodes = [commands(quillon, floor, root, node) for node in range(1, AT_ONCE + 1)]
        runs = ([door for door, _, _ in nodes], [full for _, full, _ in nodes],
                [nodes[0][0]], [nodes[0][1]])
        for run in runs:
            together(run)  # warm the file cache
        times = list(zip(*([together(run) for run in runs] for _ in range(rounds))))
    door8, floor8, door1, floor1 = (min(t) * 1000 for t in times)
    door8_median, floor8_median = (statistics.median(t) * 1000 for t in times[:2])
    print(f"{AT_ONCE} at once on {AT_ONCE_NODES:,} nodes, fastest of {rounds} rounds:")
    print(f"  doors {door8:.1f} ms, full floors {floor8:.1f} ms, ratio {door8 / floor8:.2f} "
          f"(goal 1.3); medians {door8_median:.1f} and {floor8_median:.1f} ms, ratio "
          f"{door8_median / floor8_median:.2f}; alone: door {door1:.1f} ms, floor "
          f"{floor1:.1f} ms, ratio {door1 / floor1:.2f}")


def whole_runs(quillon, floor, spawn_min):
    print("whole runs through spawn_min:")
    for nodes, runs in WHOLE_RUNS:
        with tempfile.TemporaryDirectory(prefix="quillon-bench-") as root:
            make_board(root, nodes)
            line = [spawn_min, str(runs), root]
            for command in commands(quillon, floor, root):
                line += ["--", *command]
            result = subprocess.run(line, capture_output=True, text=True)
            if result.returncode != 0:
                raise SystemExit(f"spawn_min: {result.stdout}{result.stderr}")
            door, full, bare = (float(row.split()[0]) * 1000 for row in result.stdout.splitlines())
        print(f"  {nodes:>7,} nodes, fastest of {runs}: door {door:.1f} ms, full floor "
              f"{full:.1f} ms, ratio {door / full:.2f} (goal 1.15); lock-free floor "
              f"{bare:.1f} ms, door {door / bare:.2f}x it")


def main():
    quillon, floor_c, spawn_min_c = (os.path.abspath(arg) for arg in sys.argv[1:4])
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 21
    with tempfile.TemporaryDirectory(prefix="quillon-bench-") as tools:
        floor, spawn_min = os.path.join(tools, "floor"), os.path.join(tools, "spawn_min")
        for source, program in ((floor_c, floor), (spawn_min_c, spawn_min)):
            subprocess.run(["cc", "-O2", "-o", program, source], check=True)
        at_once(quillon, floor, rounds)
        whole_runs(quillon, floor, spawn_min)


if __name__ == "__main__":
    main()
