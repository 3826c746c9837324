#!/usr/bin/env bash
# A simulated-device folder of 10,000 files (tests/fixtures/simdevice) listed
# through the extensions' performer (its items built, typed and sorted, one
# process per listing) against `curl` fetching the same listing URL to
# /dev/null. Performer (A) and curl (B) run alternately, A B A B, for
# PELLORAN_BENCH_PAIRS pairs (at least 5), each measured from outside (wall
# time). Prints the median of the pair ratios with min and max, and beside it
# the client's own share: the same reply parsed, its items built and sorted.
# Target: at most 1.2x curl's wall time.
# Build first:   bash scripts/build plain --target bench_ext_listing_bench
# Then:          bash bench/ext_listing.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build/plain/bench/bench_ext_listing_bench
[ -x "$bench" ] || { echo "build $bench first"; exit 2; }
work=$(mktemp -d)
device_pid=
trap '[ -n "$device_pid" ] && kill "$device_pid" 2>/dev/null; rm -rf "$work"' EXIT

count=10000
mkdir -p "$work/library/Data/Listing"
printf '{"songs": []}\n' > "$work/library/library.json"
python3 - "$work/library/Data/Listing" "$count" <<'PY'
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
kinds = [".jpg", ".mp4", ".pdf", ".txt", ".mp3", ".PNG", ".docx", ""]
rng = random.Random(7)
for i in range(count):
    # Mixed case and extensions, in no order: the client sorts ignoring case and types by extension.
    stem = "".join(rng.choice("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") for _ in range(8))
    open(os.path.join(folder, "%s %05d%s" % (stem, i, kinds[i % len(kinds)])), "w").close()
PY
coproc DEVICE { exec python3 tests/fixtures/simdevice/simdevice.py --port 0 --library "$work/library" --quiet; }
device_pid=$DEVICE_PID
read -r port <&"${DEVICE[0]}"

python3 - "$bench" "$port" "$work" "$count" <<'PY'
import json, os, sys
sys.path.insert(0, "bench")
import pairs

bench, port, work, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
path = "/static/Data/Listing"
url = f"http://127.0.0.1:{port}/directoryList.psp?url=%2Fstatic%2FData%2FListing"
n = pairs.pairs()
print(pairs.load_line(), "|", pairs.cores_line(), flush=True)

def performer_listing():
    m = pairs.Measured([bench, f"127.0.0.1:{port}", path, str(count)]).check("performer listing")
    if json.loads(m.out)["items"] != count:
        raise SystemExit("performer listing incomplete")
    return m
def curl_listing():
    return pairs.Measured(["curl", "-sS", "-o", "/dev/null", url]).check("curl listing")

wall = pairs.Ratios("10,000-file listing: performer/curl wall time", 1.2, True)
for _ in range(n):
    a, b = performer_listing(), curl_listing()
    wall.add(a.wall, b.wall)
ok = wall.report()

pairs.Measured(["curl", "-sS", "-o", f"{work}/reply.json", url]).check("curl reply")
client = json.loads(pairs.Measured([bench, "--client", f"{work}/reply.json", str(count)]).check("client share").out)
print(f"  client's own share (parse, items, types, sort): median {client['seconds'] * 1000:.1f} ms per listing")
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
