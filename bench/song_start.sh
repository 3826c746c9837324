#!/usr/bin/env bash
# A song's start against ffmpeg, on the same simulated device on loopback
# (tests/fixtures/simdevice): a song handed to the music engine as a tapped
# song until its first audio samples are decoded (bench_song_start_bench,
# timed from inside, the set-up before not counted), against
# `ffmpeg -i <the same URL> -frames:a 1 -f null -` as a whole process. Both
# read the song over ranged GETs from the device. Songs: an MP3 and an AAC of
# 3 minutes, and a WAV of 30 s, made by ffmpeg. App (A) and ffmpeg (B) run
# alternately, A B A B, PELLORAN_BENCH_PAIRS pairs (at least 5). Prints the
# median of the pair ratios of the times with min and max.
# Target: at most 1.0x ffmpeg's time.
# Build first:   bash scripts/build plain --target bench_song_start_bench
# Then:          bash bench/song_start.sh
#                PELLORAN_BENCH_CPUS=4-7 bash bench/song_start.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build/plain/bench/bench_song_start_bench
[ -x "$bench" ] || { echo "build $bench first"; exit 2; }
work=$(mktemp -d)
trap 'kill "${device_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/lib/Data/Music" "$work/home"
ffmpeg -y -loglevel error -f lavfi -i "sine=frequency=440:duration=180" -ac 2 -ar 44100 -c:a libmp3lame -b:a 192k \
  "$work/lib/Data/Music/song.mp3"
ffmpeg -y -loglevel error -f lavfi -i "sine=frequency=330:duration=180" -ac 2 -ar 44100 -c:a aac -b:a 192k \
  "$work/lib/Data/Music/song.m4a"
ffmpeg -y -loglevel error -f lavfi -i "sine=frequency=550:duration=30" -ac 2 -ar 44100 -c:a pcm_s16le \
  "$work/lib/Data/Music/song.wav"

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

def app(path):
    # A fresh home each time: nothing of the song is cached.
    home = f"{work}/home"
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    m = pairs.Measured([bench, device, path], env=dict(os.environ, PELLORAN_HOME=home)).check(f"app on {path}")
    m.inside = json.loads(m.out.strip().splitlines()[-1])
    return m

def ffmpeg(path):
    return pairs.Measured(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", f"http://{device}{path}",
                           "-frames:a", "1", "-f", "null", "-"]).check(f"ffmpeg on {path}")

ok = True
for name in ("song.mp3", "song.m4a", "song.wav"):
    path = f"/static/Data/Music/{name}"
    app(path), ffmpeg(path)  # a first run of each warms the device and the page cache
    start = pairs.Ratios(f"{name}: app/ffmpeg time to the first audio", 1.0, True)
    outer = pairs.Ratios(f"{name}: app/ffmpeg, app's whole process", None, True)
    inside = []
    for _ in range(n):
        a, b = app(path), ffmpeg(path)
        start.add(a.inside["wall"], b.wall)
        outer.add(a.wall, b.wall)
        inside.append(a.inside["wall"])
    ok &= start.report()
    outer.report()
    print(f"  app's start {1e3 * sorted(inside)[len(inside) // 2]:.1f} ms (median)", flush=True)
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
