"""Side-by-side runs for the benchmark scripts: the project's side (A) and its
anchor (B) run alternately, A B A B, for at least 5 pairs, and each measure is
summed up as the median of the pair-by-pair ratios with their min and max.
Imported by the scripts under bench/ (python3 with bench/ on its path)."""

import os
import statistics
import subprocess
import tempfile
import time


def pairs():
    n = int(os.environ.get("PELLORAN_BENCH_PAIRS", "5"))
    return max(n, 5)


def cpus_prefix():
    """`taskset -c LIST` when PELLORAN_BENCH_CPUS names the usable cores."""
    cpus = os.environ.get("PELLORAN_BENCH_CPUS")
    return ["taskset", "-c", cpus] if cpus else []


class Measured:
    """The wall and CPU time of one child (from wait4) and its peak RSS."""

    def __init__(self, cmd, env=None, stdin=None):
        # GNU time forks the command from a small process: a child started
        # straight from Python would count Python's own size in its peak.
        with tempfile.TemporaryFile() as err, tempfile.NamedTemporaryFile("r") as peak:
            timed = ["/usr/bin/time", "-f", "%M", "-o", peak.name] + cpus_prefix() + cmd
            start = time.monotonic()
            child = subprocess.Popen(timed, env=env, stdin=stdin, stdout=subprocess.PIPE, stderr=err)
            out = child.stdout.read()
            child.stdout.close()
            # This child's own usage, not that of every child so far.
            _, status, usage = os.wait4(child.pid, 0)
            child.returncode = os.waitstatus_to_exitcode(status)
            self.wall = time.monotonic() - start
            err.seek(0)
            self.err = err.read().decode(errors="replace")
            lines = peak.read().split()
        self.cpu = usage.ru_utime + usage.ru_stime
        self.rss_mib = int(lines[-1]) / 1024.0 if lines and lines[-1].isdigit() else float("nan")
        self.out = out.decode(errors="replace")
        self.code = child.returncode

    def check(self, what):
        if self.code != 0:
            raise SystemExit(f"{what} failed ({self.code}): {self.err.strip()[-400:]}")
        return self


class Ratios:
    def __init__(self, name, target, at_most):
        self.name, self.target, self.at_most = name, target, at_most
        self.values = []

    def add(self, a, b):
        self.values.append(a / b if b else 0.0)

    def report(self):
        m = statistics.median(self.values)
        line = (f"{self.name:52s} median {m:.2f}x (min {min(self.values):.2f}, max {max(self.values):.2f}) "
                f"over {len(self.values)} pairs")
        if self.target is None:
            print(line, flush=True)
            return True
        met = m <= self.target if self.at_most else m >= self.target
        sign = "<=" if self.at_most else ">="
        print(f"{line}; target {sign}{self.target:.2f}x: {'PASS' if met else 'FAIL'}", flush=True)
        return met


def load_line():
    with open("/proc/loadavg") as f:
        return "load average " + " ".join(f.read().split()[:3])


def cores_line():
    """The cores the sides run on: PELLORAN_BENCH_CPUS, else the ones this
    process may use (under taskset, fewer than the machine has)."""
    cpus = os.environ.get("PELLORAN_BENCH_CPUS")
    if cpus:
        return "cores: " + cpus
    usable = len(os.sched_getaffinity(0))
    total = os.cpu_count()
    return f"cores: all {total}" if usable == total else f"cores: {usable} of {total}"
