#!/usr/bin/env bash
# The photo viewer's page changes from the image cache: 50 photos scaled to
# 2048 px as JPEG, indexed in the cache, the viewer dragged through all of
# them with each page decoded and shown, the drag going on as soon as the page
# shows its photo (the viewer decodes the next page's photo ahead while the
# main thread changes the page, never in a pause: every decode is inside the
# pass) (A) against djpeg's decode of the
# same 50 files in turn (B: libjpeg-turbo's decoder as `djpeg -outfile
# /dev/null` drives it, in the same process, so no program start is
# counted); A B A B, PELLORAN_BENCH_PAIRS pairs
# (default and at least 5), the median rate ratio with min and max; target
# at least 1.0x. Beside it, the main thread's longest wait for the viewer
# lock while photos arrive during a drag, below one decode.
# Then the first view of device photos (bench_photo_first_view_bench): 20
# JPEGs of 4000x3000 on the simulated device, each opened until its page
# shows the full image, against vipsthumbnail to the feed's size and djpeg
# of each result; target at least 0.8x.
# Run on demand:  bash bench/photo_viewer.sh
#   (build first: bash scripts/build plain --target bench_photo_viewer_bench bench_photo_first_view_bench)
set -euo pipefail
cd "$(dirname "$0")/.."

bin=build/plain/bench/bench_photo_viewer_bench
first=build/plain/bench/bench_photo_first_view_bench
for b in "$bin" "$first"; do [ -x "$b" ] || { echo "build $b first"; exit 2; }; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PELLORAN_HOME="$work/home"
mkdir -p "$PELLORAN_HOME" "$work/photos"

pattern() {  # width height seed: a photo-like picture as PPM on stdout
  /usr/bin/python3 - "$1" "$2" "$3" <<'PY'
import math, sys
w, h, seed = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
out = sys.stdout.buffer
out.write(b"P6\n%d %d\n255\n" % (w, h))
period = 64
rows = []
for k in range(period):
    row = bytearray(w * 3)
    for x in range(w):
        v = math.sin(x / (97 + seed) + k / 7) * 60
        row[3 * x] = int(128 + v + math.sin(k / 9 + seed) * 40)
        row[3 * x + 1] = int(128 - v * 0.7 + math.sin(x / 53) * 40)
        row[3 * x + 2] = int(128 + math.sin(k / 9) * 50 - v * 0.3)
    rows.append(bytes(row))
for y in range(h):
    out.write(rows[y % period])
PY
}
for i in $(seq -w 1 50); do
  pattern 2048 1536 "$((10#$i))" | cjpeg -quality 80 -outfile "$work/photos/photo$i.jpg"
done
echo "fixtures: 50 JPEGs of 2048x1536, $(du -sk "$work/photos" | cut -f1) KiB"
status=0
"$bin" pages "$work/photos" 2>"$work/log.txt" || status=1
"$first" 2>"$work/first-log.txt" || status=1
exit $status
