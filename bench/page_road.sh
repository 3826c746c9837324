#!/usr/bin/env bash
# The road of a page against curl, on the same simulated device on loopback
# (tests/fixtures/simdevice, a generated library of videos): PAGES pages of
# 210 items, asked by the application with fetchVideosInRange and taken from
# kVLFetchPagesCompleteNotification (bench_page_road_bench), 4 and then 2 at a
# time, against `curl --parallel --parallel-max` at the same width on the
# same page URLs. The app never keeps a connection to the device open, so
# curl is given the app's own request headers (Connection: close among them);
# a run of curl keeping its connections is printed beside it for comparison.
# App (A) and curl (B) run alternately, A B A B, PELLORAN_BENCH_PAIRS pairs
# (at least 5). The app's time is its own from the first request to the last
# page (its start is not counted); curl's is its whole run. Prints the median
# of the pair ratios of the page rates with min and max.
# Target: at least 0.8x curl's page rate at both widths.
# Build first:   bash scripts/build plain --target bench_page_road_bench
# Then:          bash bench/page_road.sh            (PAGES=120 by default)
#                PELLORAN_BENCH_CPUS=4-7 bash bench/page_road.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build/plain/bench/bench_page_road_bench
[ -x "$bench" ] || { echo "build $bench first"; exit 2; }
pages=${PAGES:-120}
size=210
work=$(mktemp -d)
trap 'kill "${device_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

/usr/bin/python3 tests/fixtures/simdevice/simdevice.py --port 0 --quiet --library "$work/lib" \
  --generate "videos=$((pages * size))" > "$work/port" &
device_pid=$!
for _ in $(seq 300); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(head -1 "$work/port")
[ -n "$port" ] || { echo "the simulated device did not start"; exit 1; }
mkdir -p "$work/home"

PELLORAN_HOME=$work/home python3 - "$bench" "$port" "$work" "$pages" "$size" <<'PY'
import json, os, sys, urllib.request
sys.path.insert(0, "bench")
import pairs

bench, port, work, pages, size = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
device = f"127.0.0.1:{port}"
n = pairs.pairs()
print(pairs.load_line(), "|", pairs.cores_line(),
      f"| {pages} pages of {size} items", flush=True)

def control(path, method="GET"):
    request = urllib.request.Request(f"http://{device}/__control/{path}", method=method,
                                     data=b"" if method == "POST" else None)
    with urllib.request.urlopen(request) as reply:
        return json.loads(reply.read())

def app(width):
    m = pairs.Measured([bench, device, str(width), str(pages), str(size)]).check(f"app at {width}")
    m.inside = json.loads(m.out.strip().splitlines()[-1])
    if m.inside["pages"] != pages or m.inside["items"] != pages * size:
        raise SystemExit(f"app at {width}: {m.inside}")
    control("requests/clear", "POST")
    return m

# A first run sorts the device's listing once and shows the app's requests:
# their URLs and headers are what curl sends.
app(4)
control("requests/clear", "POST")
pairs.Measured([bench, device, "1", str(pages), str(size)]).check("app, one at a time")
seen = [r for r in control("requests")["requests"] if r["endpoint"] == "getVideo.psp"]
control("requests/clear", "POST")
if len(seen) != pages:
    raise SystemExit(f"the app asked {len(seen)} pages, not {pages}")
headers = [(k, v) for k, v in seen[0]["headers"] if k.lower() != "host"]
def config(name, with_headers):
    path = f"{work}/{name}.txt"
    with open(path, "w") as f:
        for h in (headers if with_headers else []):
            f.write(f'header = "{h[0]}: {h[1]}"\n')
        for r in seen:
            f.write(f'url = "http://{device}{r["target"]}"\noutput = "/dev/null"\n')
    return path
same, kept = config("same", True), config("kept", False)
print("app's request headers:", "; ".join(f"{k}: {v}" for k, v in headers), flush=True)

def curl(width, path):
    m = pairs.Measured(["curl", "-sS", "--no-progress-meter", "--fail", "--parallel", "--parallel-max", str(width),
                        "-K", path]).check(f"curl at {width}")
    control("requests/clear", "POST")
    return m

ok = True
for width in (4, 2):
    rate = pairs.Ratios(f"{width} at a time: app/curl page rate", 0.8, False)
    outer = pairs.Ratios(f"{width} at a time: app/curl page rate, app's start counted", None, False)
    keep = pairs.Ratios(f"{width} at a time: app/curl keeping connections", None, False)
    walls = {"app": [], "curl": [], "kept": []}
    for _ in range(n):
        a, b, k = app(width), curl(width, same), curl(width, kept)
        rate.add(b.wall, a.inside["wall"])
        outer.add(b.wall, a.wall)
        keep.add(k.wall, a.inside["wall"])
        walls["app"].append(a.inside["wall"]); walls["curl"].append(b.wall); walls["kept"].append(k.wall)
    ok &= rate.report()
    outer.report()
    keep.report()
    med = lambda v: sorted(v)[len(v) // 2]
    print(f"  per page: app {1e3 * med(walls['app']) / pages:.1f} ms, curl {1e3 * med(walls['curl']) / pages:.1f} ms, "
          f"curl keeping connections {1e3 * med(walls['kept']) / pages:.1f} ms", flush=True)
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
