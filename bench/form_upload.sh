#!/usr/bin/env bash
# A 1 GiB multipart upload from disk to the Python upload sink on loopback,
# by the engine (A) and by `curl -F` (B) on the same sink, alternating A B A B
# for PELLORAN_BENCH_PAIRS pairs (at least 5). Each upload must arrive intact
# (the sink's MD5 of the file part matches). Prints the median of the pair
# ratios of throughput with min and max, and each side's peak RSS.
# Targets: at least 0.9x curl's throughput, engine peak RSS <= 64 MiB.
# The source file is sparse, and the engine reads it in place (its temporary
# body file holds only the parts around it). PELLORAN_BENCH_SIZE_MIB sets
# another size (1024).
# Build first:   bash scripts/build plain --target bench_form_upload_bench
# Then:          bash bench/form_upload.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build/plain/bench/bench_form_upload_bench
[ -x "$bench" ] || { echo "build $bench first"; exit 2; }
work=$(mktemp -d)
trap 'kill "${sink_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/home"

# Sparse, with marks along the way so that a lost or moved piece shows.
python3 - "$work/large.bin" "${PELLORAN_BENCH_SIZE_MIB:-1024}" <<'PY'
import sys
size = int(sys.argv[2]) << 20
with open(sys.argv[1], "wb") as f:
    for at in range(0, size, 7 << 20):
        f.seek(at)
        f.write(b"mark %d" % at)
    f.truncate(size)
PY
md5=$(md5sum "$work/large.bin" | cut -d' ' -f1)

coproc SINK { exec python3 tests/fixtures/http/upload_sink.py; }
sink_pid=$SINK_PID
read -r port <&"${SINK[0]}"

PELLORAN_HOME=$work/home python3 - "$bench" "http://127.0.0.1:$port/form" "$work/large.bin" "$md5" <<'PY'
import json, os, sys
sys.path.insert(0, "bench")
import pairs

bench, url, path, md5 = sys.argv[1:5]
size = os.path.getsize(path)
print(pairs.load_line(), "|", pairs.cores_line(), flush=True)

def engine():
    m = pairs.Measured([bench, url, path]).check("engine upload")
    seen = json.loads(m.out)
    if seen["md5"] != md5 or seen["size"] != size: raise SystemExit(f"the sink saw {seen} from the engine")
    return m
def curl():
    m = pairs.Measured(["curl", "-sS", "-F", "kind=bench", "-F", f"file=@{path}", url]).check("curl -F")
    seen = json.loads(m.out)["files"][0]
    if seen["md5"] != md5 or seen["size"] != size: raise SystemExit(f"the sink saw {seen} from curl")
    return m

throughput = pairs.Ratios(f"{size >> 20} MiB form upload: engine/curl -F throughput", 0.9, False)
rss_a, rss_b, wall_a, wall_b = [], [], [], []
for _ in range(pairs.pairs()):
    a, b = engine(), curl()
    throughput.add(b.wall, a.wall)
    rss_a.append(a.rss_mib); rss_b.append(b.rss_mib); wall_a.append(a.wall); wall_b.append(b.wall)
ok = throughput.report()
med = lambda v: sorted(v)[len(v) // 2]
print(f"  MiB/s: engine {size / 2**20 / med(wall_a):.0f}, curl -F {size / 2**20 / med(wall_b):.0f}")
print(f"  peak RSS: engine max {max(rss_a):.0f} MiB, curl max {max(rss_b):.0f} MiB; target <= 64 MiB: "
      f"{'PASS' if max(rss_a) <= 64 else 'FAIL'}")
ok &= max(rss_a) <= 64
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
