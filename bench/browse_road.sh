#!/usr/bin/env bash
# The road from the browse menu to the first videos on screen, in the running
# program (`pelloran --device`, driven through its console): a simulated
# device (tests/fixtures/simdevice) with a generated library of 100,000
# videos; `tap Videos` until the screen it prints holds the list's first
# title (A), against `curl` fetching the same first page, the same URL with
# the app's request headers (B). The app also stores the page in the object
# store and lays out the visible rows before it shows them; curl does not.
# A and B alternate, A B A B, PELLORAN_BENCH_PAIRS pairs (at least 5), by
# bench/browse_road.py. Prints the median of the pair ratios with min and max.
# Target: at most 2x. The program's own road is longer than the page: the
# stand-in slides a pushed screen in for 0.35 s before the list asks for its
# first page (it asks once the screen has appeared), and the program prints
# its screen at most 10 times a second.
# Build first:   bash scripts/build plain --target pelloran
# Then:          bash bench/browse_road.sh
#                VIDEOS=10000 bash bench/browse_road.sh   (a smaller library, to try the script)
set -euo pipefail
cd "$(dirname "$0")/.."

app=build/plain/app/pelloran
[ -x "$app" ] || { echo "build $app first"; exit 2; }
videos=${VIDEOS:-100000}
work=$(mktemp -d)
trap 'kill "${device_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

/usr/bin/python3 tests/fixtures/simdevice/simdevice.py --port 0 --quiet --library "$work/lib" \
  --generate "videos=$videos" > "$work/port" 2> "$work/device.log" &
device_pid=$!
for _ in $(seq 600); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(head -n1 "$work/port")
[ -n "$port" ] || { echo "the simulated device did not start"; exit 1; }

python3 bench/browse_road.py "$app" "$port"
