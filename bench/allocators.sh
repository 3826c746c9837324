#!/usr/bin/env bash
# How the heap serves the timer and store benchmarks: each program's whole
# run (fixed work) under another allocator or heap setting (A) against the
# programs as built, with mimalloc linked in (B), alternating A B A B for
# PELLORAN_BENCH_PAIRS pairs (default 5); prints the median of the pair
# ratios of CPU time (user and system; above 1 means A costs more) with min
# and max. The C library's heap is had back by preloading the C library,
# whose malloc then comes first.
# Build first:  bash scripts/build plain --target bench_runtime_bench bench_store_bench
#   bash bench/allocators.sh
set -euo pipefail
cd "$(dirname "$0")/.."

pairs=${PELLORAN_BENCH_PAIRS:-5}
[ "$pairs" -lt 5 ] && pairs=5
lib=/usr/lib/x86_64-linux-gnu
trim='glibc.malloc.trim_threshold=67108864:glibc.malloc.top_pad=16777216:glibc.malloc.mmap_threshold=33554432'

python3 - "$pairs" "$lib" "$trim" <<'PY'
import os, resource, statistics, subprocess, sys
pairs, lib, trim = int(sys.argv[1]), sys.argv[2], sys.argv[3]
configs = {
    "glibc": {"LD_PRELOAD": f"{lib}/libc.so.6"},
    "glibc, trimming tuned": {"LD_PRELOAD": f"{lib}/libc.so.6", "GLIBC_TUNABLES": trim},
    "jemalloc": {"LD_PRELOAD": f"{lib}/libjemalloc.so.2"},
}
programs = {
    "runtime (timers, performs, blocks)": ["build/plain/bench/bench_runtime_bench"],
    "store (page insert and fetch)": ["build/plain/bench/bench_store_bench"],
}

def run(cmd, extra):
    env = dict(os.environ, PELLORAN_BENCH_PAIRS="5", **extra)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, after.ru_maxrss

for pname, cmd in programs.items():
    run(cmd, {})  # warms the page cache
    for cname, extra in configs.items():
        ratios, a_cpu, b_cpu = [], [], []
        for _ in range(pairs):
            a, _rss = run(cmd, extra)
            b, _ = run(cmd, {})
            ratios.append(a / b); a_cpu.append(a); b_cpu.append(b)
        print(f"{pname:36s} {cname:22s} CPU {statistics.median(a_cpu):6.2f}s vs mimalloc {statistics.median(b_cpu):6.2f}s: "
              f"median {statistics.median(ratios):.2f}x (min {min(ratios):.2f}, max {max(ratios):.2f}) over {pairs} pairs",
              flush=True)
PY
