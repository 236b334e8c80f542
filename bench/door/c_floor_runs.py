"""Whole runs of the door beside the plain-C floor of ../shared/bench (floor.c: the same file
work, with `full` its record locks and the drop file written back safely), both started by
spawn_min.c from the same place, alternated in one call, so the ratio is taken in one run with
no interpreter's fork in either figure.

  c_floor_runs.py QUILLON [ROUNDS] [SIZES] [SHARED_BENCH]

floor.c and spawn_min.c are compiled here, from SHARED_BENCH (../shared/bench beside the
clone by default), into a temporary folder. Per size: the fastest of ROUNDS runs (41 by
default) of the door, the full floor and the lock-free floor, and the door's ratio to each.

Goals: 1.25x the full floor at 1 node, 1.2x at 250."""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from fixture_bbs import FixtureBbs, pcboard14, write_busy_nodes  # noqa: E402

SHARED_BENCH = Path(__file__).resolve().parents[3] / "shared" / "bench"
SIZES = (1, 250)
GOALS = {1: 1.25, 250: 1.2}


def make_bbs(nodes):
    # floor.c takes the DOS paths' folders and names in lower case; the door finds them
    # through its case-insensitive lookup.
    bbs = FixtureBbs()
    bbs.write("bbs/pcboard.sys", pcboard14())
    logs = [rf"C:\BBS\CALLER.{k}" for k in range(1, nodes + 1)]
    bbs.write_config(name="bbs/doorconf.cfg", drop_file=r"C:\BBS\PCBOARD.SYS",
                     node_status=r"C:\BBS\NODES.DAT", node_count=str(nodes), logs=logs)
    write_busy_nodes(bbs, nodes, "bbs/caller.", "bbs/nodes.dat")
    return bbs


def build(shared, out):
    programs = {}
    for name in ("floor", "spawn_min"):
        programs[name] = str(Path(out) / name)
        subprocess.run(["cc", "-O2", "-o", programs[name], str(Path(shared) / f"{name}.c")],
                       check=True)
    return programs


def main():
    quillon = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 41
    sizes = tuple(int(n) for n in sys.argv[3].split(",")) if len(sys.argv) > 3 else SIZES
    shared = sys.argv[4] if len(sys.argv) > 4 else SHARED_BENCH
    with tempfile.TemporaryDirectory(prefix="quillon-bench-") as out:
        programs = build(shared, out)
        print(f"fastest of {rounds} runs each, door and floors alternated by spawn_min")
        print(f"{'nodes':>7} {'door ms':>8} {'full floor ms':>14} {'ratio':>6} {'goal':>5} "
              f"{'no-lock ms':>11} {'ratio':>6}")
        for nodes in sizes:
            bbs = make_bbs(nodes)
            try:
                config = os.path.join(bbs.root, "bbs", "doorconf.cfg")
                commands = [[quillon, "--console", "none", "--drive", "C:" + bbs.root,
                             r"C:\BBS\DOORCONF.CFG"],
                            [programs["floor"], config, bbs.root, "full"],
                            [programs["floor"], config, bbs.root]]
                argv = [programs["spawn_min"], str(rounds), bbs.root]
                for command in commands:
                    argv += ["--", *command]
                report = subprocess.run(argv, capture_output=True, text=True)
            finally:
                bbs.cleanup()
            lines = [line.split() for line in report.stdout.splitlines()]
            if report.returncode != 0 or len(lines) != 3:
                raise SystemExit(f"spawn_min: {report.stdout}{report.stderr}".strip())
            door, full, free = (float(line[0]) * 1000 for line in lines)
            goal = f"{GOALS[nodes]:.2f}" if nodes in GOALS else "-"
            print(f"{nodes:>7} {door:>8.2f} {full:>14.2f} {door / full:>6.2f} {goal:>5} "
                  f"{free:>11.2f} {door / free:>6.2f}")


if __name__ == "__main__":
    main()
