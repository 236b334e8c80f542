"""What a running process uses, read from /proc: for the benchmarks that watch a door wait."""
import os
from pathlib import Path

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_and_wakeups(pid):
    """CPU seconds of the process's running threads so far, and how often they went to sleep
    and woke (their voluntary context switches). The CPU time is each thread's run time in
    nanoseconds where the kernel keeps it (schedstat), else the process's in clock ticks, which
    over a few seconds moves in steps of a third of a percent."""
    cpu, exact, wakeups = 0.0, True, 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            status = (task / "status").read_text()
            schedstat = task / "schedstat"
            if exact and schedstat.exists():
                cpu += int(schedstat.read_text().split()[0]) / 1e9
            else:
                exact = False
        except FileNotFoundError:  # a thread that ended meanwhile
            continue
        for line in status.splitlines():
            if line.startswith("voluntary_ctxt_switches:"):
                wakeups += int(line.split()[1])
    if not exact:
        fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        cpu = (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
    return cpu, wakeups
