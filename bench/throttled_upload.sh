#!/usr/bin/env bash
# A throttled upload against an unthrottled one: 1 MB to a sink on loopback
# at 400 kB/s, then without a limit, in A B A B pairs (5 by default). Prints
# the median (min, max) of the pair ratios throttled/unthrottled of the
# engine's CPU time and of its system calls (counted by strace in a separate
# run of each, so that tracing does not weigh on the CPU times). Passes when
# both medians stay within a small factor (8). Run on demand:
#   bash bench/throttled_upload.sh   (build first: bash scripts/build plain --target bench_throttled_upload_bench)
# PELLORAN_BENCH_PAIRS sets another number of pairs.
set -euo pipefail
cd "$(dirname "$0")/.."

[ -x build/plain/bench/bench_throttled_upload_bench ] || { echo "build build/plain/bench/bench_throttled_upload_bench first"; exit 2; }
work=$(mktemp -d)
trap 'kill "${sink_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

coproc SINK { exec /usr/bin/python3 tests/fixtures/http/misbehaving_server.py; }
sink_pid=$SINK_PID
read -r port <&"${SINK[0]}"
url="http://127.0.0.1:$port/status/200"
bench=build/plain/bench/bench_throttled_upload_bench

run() {  # limit -> cpu seconds
  PELLORAN_HOME=$work/home PELLORAN_BENCH_SINK_URL=$url PELLORAN_BENCH_LIMIT=$1 \
    "$bench" --benchmark_format=json 2>/dev/null |
    /usr/bin/python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print(b["cpu_seconds"]) if "cpu_seconds" in b else sys.exit("the upload failed: " + b.get("error_message", "?"))'
}
syscalls() {  # limit -> system calls of the whole process
  PELLORAN_HOME=$work/home PELLORAN_BENCH_SINK_URL=$url PELLORAN_BENCH_LIMIT=$1 \
    strace -f -qq -c -o "$work/strace.txt" "$bench" >/dev/null 2>&1
  awk '$NF == "total" { print $(NF-2) }' "$work/strace.txt"
}

pairs=${PELLORAN_BENCH_PAIRS:-5}
: > "$work/pairs.txt"
for i in $(seq "$pairs"); do
  a_cpu=$(run 400000); b_cpu=$(run 0)
  a_calls=$(syscalls 400000); b_calls=$(syscalls 0)
  echo "pair $i: throttled ${a_cpu}s ${a_calls} calls, unthrottled ${b_cpu}s ${b_calls} calls"
  echo "$a_cpu $b_cpu $a_calls $b_calls" >> "$work/pairs.txt"
done

/usr/bin/python3 - "$work/pairs.txt" <<'PY'
import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1])]
def summary(name, ratios):
    print(f"{name}: median {statistics.median(ratios):.2f}x (min {min(ratios):.2f}, max {max(ratios):.2f})")
    return statistics.median(ratios)
cpu = summary("CPU time throttled/unthrottled", [a / max(b, 1e-3) for a, b, _, _ in rows])
calls = summary("system calls throttled/unthrottled", [c / max(d, 1) for _, _, c, d in rows])
ok = cpu <= 8 and calls <= 8
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
