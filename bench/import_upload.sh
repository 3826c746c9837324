#!/usr/bin/env bash
# A 1 GiB import into the simulated device (tests/fixtures/simdevice) through
# VLUploadOperation, against `curl -F file=@<the same file>` to the same
# "upload.psp?format=json". Engine (A) and curl (B) run alternately, A B A B,
# for PELLORAN_BENCH_PAIRS pairs (at least 5); each side is one process,
# measured from outside. Prints the median of the pair throughput ratios with
# min and max, and the engine's peak RSS beside the same program's for a
# one-byte import (what the process holds before any transfer). Targets: throughput >= 0.95x curl
# (the operation reads the body from the file as it sends it, as curl does),
# peak RSS < 16 MiB.
# Build first:   bash scripts/build plain --target bench_import_upload_bench
# Then:          bash bench/import_upload.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build/plain/bench/bench_import_upload_bench
[ -x "$bench" ] || { echo "build $bench first"; exit 2; }
work=$(mktemp -d)
device_pid=
trap '[ -n "$device_pid" ] && kill "$device_pid" 2>/dev/null; rm -rf "$work"' EXIT

mkdir -p "$work/library/Data/Videos"
printf '{"songs": []}\n' > "$work/library/library.json"
head -c $((1024 * 1024 * 1024)) /dev/urandom > "$work/large.mp4"
coproc DEVICE { exec python3 tests/fixtures/simdevice/simdevice.py --port 0 --library "$work/library" --quiet; }
device_pid=$DEVICE_PID
read -r port <&"${DEVICE[0]}"
cat "$work/large.mp4" > /dev/null  # into the page cache for both

python3 - "$bench" "$port" "$work" <<'PY'
import os, shutil, sys
sys.path.insert(0, "bench")
import pairs

bench, port, work = sys.argv[1], sys.argv[2], sys.argv[3]
source = f"{work}/large.mp4"
size = os.path.getsize(source)
stored = f"{work}/library/Data/Videos/large.mp4"
url = f"http://127.0.0.1:{port}/upload.psp?format=json"
n = pairs.pairs()
print(pairs.load_line(), "|", pairs.cores_line(), flush=True)

def stored_whole(what):
    if os.path.getsize(stored) != size:
        raise SystemExit(what + " incomplete")
    os.remove(stored)  # outside the timing

def engine_upload():
    home = f"{work}/home"
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    env = dict(os.environ, PELLORAN_HOME=home)
    m = pairs.Measured([bench, f"http://127.0.0.1:{port}", source, "large.mp4"], env=env).check("engine upload")
    stored_whole("engine upload")
    shutil.rmtree(home, ignore_errors=True)
    return m
def curl_upload():
    m = pairs.Measured(["curl", "-sS", "-o", "/dev/null", "-F", "force_flag=true", "-F", "file=large.mp4",
                        "-F", "url=%2Fstatic%2FData%2FVideos%2F", "-F", "enctype=multipart/form-data",
                        "-F", f"file=@{source}", url]).check("curl upload")
    stored_whole("curl upload")
    return m

# The same program importing one byte: what the process holds before any transfer.
with open(f"{work}/one.mp4", "wb") as f:
    f.write(b"x")
home = f"{work}/home"
shutil.rmtree(home, ignore_errors=True)
os.makedirs(home)
base = pairs.Measured([bench, f"http://127.0.0.1:{port}", f"{work}/one.mp4", "one.mp4"],
                      env=dict(os.environ, PELLORAN_HOME=home)).check("one-byte import")
shutil.rmtree(home, ignore_errors=True)
os.remove(f"{work}/library/Data/Videos/one.mp4")

throughput = pairs.Ratios("1 GiB import: VLUploadOperation/curl -F throughput", 0.95, False)
rss_a, rss_b = [], []
for _ in range(n):
    a, b = engine_upload(), curl_upload()
    throughput.add(b.wall, a.wall)
    rss_a.append(a.rss_mib); rss_b.append(b.rss_mib)
ok = throughput.report()
print(f"  peak RSS: engine max {max(rss_a):.1f} MiB ({max(rss_a) - base.rss_mib:.1f} MiB above its one-byte import's "
      f"{base.rss_mib:.1f}), curl max {max(rss_b):.0f} MiB; "
      f"target < 16 MiB: {'met' if max(rss_a) < 16 else 'NOT MET'}")
ok &= max(rss_a) < 16
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
