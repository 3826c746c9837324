#!/usr/bin/env bash
# A movie's first frame against ffmpeg, on the same simulated device on
# loopback (tests/fixtures/simdevice), route "direct": a video handed to the
# video play handler as a tapped video on a device screen until the movie
# player has rendered its first video frame (bench_first_frame_bench, timed
# from inside, the set-up before not counted), against
# `ffmpeg -i <the same URL> -frames:v 1 -f null -` as a whole process. Both
# read the movie over ranged GETs from the device. Movies: H.264/AAC .mp4
# with the index first and with it last, and a .mov, 2 minutes each, made by
# ffmpeg. App (A) and ffmpeg (B) run alternately, A B A B,
# PELLORAN_BENCH_PAIRS pairs (at least 5). Prints the median of the pair
# ratios of the app's time after the player was asked to prepare, with min
# and max, and the same for the whole time (shown, not judged: the handler
# puts the prepare off by 1 s, a wait ffmpeg has no part in). Target: at most
# 1.0x ffmpeg's time.
# Route "download-and-play" (the battery setting on, a video above the
# proxy's threshold): the player reads the movie through the download-and-play
# proxy, which fetches it from the device; the same ffmpeg run is its anchor.
# Route "relay" (the battery setting on, a relay device selected whose tunnel
# is the device's own address): the player reads the movie through the relay
# streaming proxy; the same ffmpeg run is its anchor.
# Each proxied route is judged the same way. PELLORAN_BENCH_ROUTES picks
# routes (default: all three).
# Build first:   bash scripts/build plain --target bench_first_frame_bench
# Then:          bash bench/first_frame.sh
#                PELLORAN_BENCH_CPUS=4-7 bash bench/first_frame.sh
#                PELLORAN_BENCH_ROUTES=relay bash bench/first_frame.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build/plain/bench/bench_first_frame_bench
[ -x "$bench" ] || { echo "build $bench first"; exit 2; }
work=$(mktemp -d)
trap 'kill "${device_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/lib/Data/Videos" "$work/home"
movie() {
  ffmpeg -y -loglevel error -f lavfi -i "testsrc=duration=120:size=640x360:rate=25" \
    -f lavfi -i "sine=frequency=440:duration=120" -pix_fmt yuv420p -c:v libx264 -preset veryfast \
    -c:a aac -b:a 128k -shortest "$@"
}
movie -movflags +faststart "$work/lib/Data/Videos/first.mp4"
movie "$work/lib/Data/Videos/last.mp4"
movie "$work/lib/Data/Videos/clip.mov"

/usr/bin/python3 tests/fixtures/simdevice/simdevice.py --port 0 --quiet --library "$work/lib" > "$work/port" &
device_pid=$!
for _ in $(seq 300); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(head -1 "$work/port")
[ -n "$port" ] || { echo "the simulated device did not start"; exit 1; }

PELLORAN_HOME=$work/home python3 - "$bench" "$port" "$work" <<'PY'
import json, os, shutil, sys
sys.path.insert(0, "bench")
import pairs

bench, port, work = sys.argv[1], sys.argv[2], sys.argv[3]
device = f"127.0.0.1:{port}"
n = pairs.pairs()
print(pairs.load_line(), "|", pairs.cores_line(), flush=True)

def app(path, route="direct"):
    # A fresh home each time: no stored position, nothing cached.
    home = f"{work}/home"
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    m = pairs.Measured([bench, device, path, route], env=dict(os.environ, PELLORAN_HOME=home, TMPDIR=home)).check(f"app on {path} ({route})")
    m.inside = json.loads(m.out.strip().splitlines()[-1])
    return m

def ffmpeg(path):
    return pairs.Measured(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", f"http://{device}{path}",
                           "-frames:v", "1", "-f", "null", "-"]).check(f"ffmpeg on {path}")

def proxied(path, name, route, label):
    """The app on `route` against the same ffmpeg run, after a first run that warms it."""
    app(path, route)
    after = pairs.Ratios(f"{name}: {label}/ffmpeg from the prepare", 1.0, True)
    ratios = pairs.Ratios(f"{name}: {label}/ffmpeg time to the first frame, the handler's second included", None, True)
    for _ in range(n):
        a, b = app(path, route), ffmpeg(path)
        ratios.add(a.inside["wall"], b.wall)
        after.add(a.inside["wall"] - a.inside["asked"], b.wall)
    ok = after.report()
    ratios.report()
    return ok

routes = os.environ.get("PELLORAN_BENCH_ROUTES", "direct download-and-play relay").split()

def direct(path, name):
    start = pairs.Ratios(f"{name}: app/ffmpeg time to the first frame, the handler's second included", None, True)
    after = pairs.Ratios(f"{name}: app/ffmpeg from the prepare the handler puts off", 1.0, True)
    outer = pairs.Ratios(f"{name}: app/ffmpeg, app's whole process", None, True)
    inside = []
    for _ in range(n):
        a, b = app(path), ffmpeg(path)
        start.add(a.inside["wall"], b.wall)
        after.add(a.inside["wall"] - a.inside["asked"], b.wall)
        outer.add(a.wall, b.wall)
        inside.append(a.inside["wall"])
    ok = after.report()
    start.report()
    outer.report()
    print(f"  app's first frame {1e3 * sorted(inside)[len(inside) // 2]:.1f} ms (median)", flush=True)
    return ok

ok = True
for name in ("first.mp4", "last.mp4", "clip.mov"):
    path = f"/static/Data/Videos/{name}"
    app(path), ffmpeg(path)  # a first run of each warms the device and the page cache
    if "direct" in routes:
        ok &= direct(path, name)
    # The same movie through each proxy.
    for route, label in (("download-and-play", "download-and-play"), ("relay", "relay proxy")):
        if route in routes:
            ok &= proxied(path, name, route, label)
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
