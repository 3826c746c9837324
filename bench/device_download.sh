#!/usr/bin/env bash
# A 1 GiB file from the simulated device (tests/fixtures/simdevice) through
# VLNetManager::downloadItem on the item queue into local content, against
# `curl -o` of the same URL from the same device. Engine (A) and curl (B) run
# alternately, A B A B, for PELLORAN_BENCH_PAIRS pairs (at least 5); each
# side is one process, measured from outside (wall time, CPU time, peak RSS).
# Prints the median of the pair throughput ratios with min and max, and the
# engine's peak RSS. Targets: throughput >= 1.0x curl, peak RSS < 32 MiB.
# Build first:   bash scripts/build plain --target bench_device_download_bench
# Then:          bash bench/device_download.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build/plain/bench/bench_device_download_bench
[ -x "$bench" ] || { echo "build $bench first"; exit 2; }
work=$(mktemp -d)
device_pid=
trap '[ -n "$device_pid" ] && kill "$device_pid" 2>/dev/null; rm -rf "$work"' EXIT

mkdir -p "$work/library/Data/Videos"
printf '{"songs": []}\n' > "$work/library/library.json"
head -c $((1024 * 1024 * 1024)) /dev/urandom > "$work/library/Data/Videos/large.mp4"
coproc DEVICE { exec python3 tests/fixtures/simdevice/simdevice.py --port 0 --library "$work/library" --quiet; }
device_pid=$DEVICE_PID
read -r port <&"${DEVICE[0]}"
cat "$work/library/Data/Videos/large.mp4" > /dev/null  # into the page cache for both

python3 - "$bench" "$port" "$work" <<'PY'
import json, os, shutil, sys
sys.path.insert(0, "bench")
import pairs

bench, port, work = sys.argv[1], sys.argv[2], sys.argv[3]
path = "/static/Data/Videos/large.mp4"
size = os.path.getsize(f"{work}/library/Data/Videos/large.mp4")
n = pairs.pairs()
print(pairs.load_line(), "|", pairs.cores_line(), flush=True)

def engine_download():
    home = f"{work}/home"
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    env = dict(os.environ, PELLORAN_HOME=home)
    m = pairs.Measured([bench, f"127.0.0.1:{port}", path, str(size)], env=env).check("engine download")
    if json.loads(m.out)["bytes"] != size:
        raise SystemExit("engine download incomplete")
    # Removed outside the timing, as curl's file is.
    shutil.rmtree(home, ignore_errors=True)
    return m
def curl_download():
    m = pairs.Measured(["curl", "-sS", "-o", f"{work}/curl.out", f"http://127.0.0.1:{port}{path}"]).check("curl download")
    if os.path.getsize(f"{work}/curl.out") != size: raise SystemExit("curl download incomplete")
    os.remove(f"{work}/curl.out")
    return m

throughput = pairs.Ratios("1 GiB device download: downloadItem/curl throughput", 1.0, False)
cpu = pairs.Ratios("1 GiB device download: downloadItem/curl CPU time", None, True)
rss_a, rss_b = [], []
for _ in range(n):
    a, b = engine_download(), curl_download()
    throughput.add(b.wall, a.wall)
    cpu.add(a.cpu, b.cpu)
    rss_a.append(a.rss_mib); rss_b.append(b.rss_mib)
ok = throughput.report()
cpu.report()
print(f"  peak RSS: engine max {max(rss_a):.0f} MiB, curl max {max(rss_b):.0f} MiB; "
      f"target < 32 MiB: {'PASS' if max(rss_a) < 32 else 'FAIL'}")
ok &= max(rss_a) < 32
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
