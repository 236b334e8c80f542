"""Times whole runs of the door (--console none) on fixture BBSes of 250 and 10,000 nodes,
half of them in doors with caller logs, and reports wall time and peak resident memory.

  whole_runs.py QUILLON [RUNS]

Goals: 250 nodes well under 50 ms, peak resident memory under 8 MB; the time per node stays
the same from 250 to 10,000 nodes (linear growth)."""
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from fixture_bbs import FixtureBbs, door_log_text, node_record, pcboard14  # noqa: E402

SIZES = (250, 10000)


def make_bbs(nodes):
    # The caller logs are named in lower case on disk, as Linux BBSes write them, so every
    # open goes through the DOS layer's case-insensitive lookup.
    bbs = FixtureBbs()
    bbs.write("PCB/PCBOARD.SYS", pcboard14())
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


TIME = "/usr/bin/time"  # GNU time: a small parent, so the peak is the door's own


def one_run(quillon, bbs):
    """Wall time in seconds and peak resident memory in kilobytes of one whole run."""
    door = [quillon, "--console", "none", "--drive", "C:" + bbs.root, "--", r"C:\DOOR.CFG"]
    with tempfile.NamedTemporaryFile("r") as report:
        start = time.perf_counter()
        result = subprocess.run([TIME, "-o", report.name, "-f", "%M", *door],
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        if result.returncode != 0:
            raise SystemExit(f"quillon ended with {result.returncode}")
        return elapsed, int(report.read().split()[-1])


def main():
    if not os.path.exists(TIME):
        raise SystemExit(f"{TIME} is needed (Debian package time)")
    quillon = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    print(f"{'nodes':>7} {'median ms':>10} {'min ms':>8} {'us/node':>8} {'peak RSS MB':>12}")
    for nodes in SIZES:
        bbs = make_bbs(nodes)
        try:
            one_run(quillon, bbs)  # warm the file cache
            results = [one_run(quillon, bbs) for _ in range(runs)]
        finally:
            bbs.cleanup()
        times = [t for t, _ in results]
        median = statistics.median(times)
        peak = max(rss for _, rss in results) / 1024
        print(f"{nodes:>7} {median * 1000:>10.1f} {min(times) * 1000:>8.1f} "
              f"{median / nodes * 1e6:>8.1f} {peak:>12.2f}")


if __name__ == "__main__":
    main()
