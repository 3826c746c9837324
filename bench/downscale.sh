#!/usr/bin/env bash
# Image downscaling, three figures, each from alternating runs (A B A B,
# PELLORAN_BENCH_PAIRS pairs, default and at least 5):
#  1. the band-by-band path on a 20,000 x 15,000 JPEG (A) against djpeg
#     decoding the same file at 1/8 (B): peak resident size over the bare
#     process, which must stay within 1.5x of one band plus the output;
#  2. a 200 x 200 thumbnail of a 12 MP JPEG (A) against a full decode of the
#     same file (B): peak resident size over the bare process, at most 0.25x,
#     and (in process) the time, at most 0.25x;
#  3. 8 callers on 8 threads against 8 calls in a row, each the photo
#     cache's call (the 12 MP JPEG to the pixel budget): never two decodes
#     in flight, and about the same time (at most 1.2x).
# Peak sizes come from /usr/bin/time -v. The JPEGs are made by cjpeg from
# rows streamed to it, so neither is ever held whole.
# Run on demand:  bash bench/downscale.sh   (build first: bash scripts/build plain --target bench_downscale_bench)
set -euo pipefail
cd "$(dirname "$0")/.."

bin=build/plain/bench/bench_downscale_bench
[ -x "$bin" ] || { echo "build $bin first"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pairs=${PELLORAN_BENCH_PAIRS:-5}
[ "$pairs" -ge 5 ] || pairs=5

pattern() {  # width height: a photo-like picture as PPM on stdout
  /usr/bin/python3 - "$1" "$2" <<'PY'
import math, sys
w, h = int(sys.argv[1]), int(sys.argv[2])
out = sys.stdout.buffer
out.write(b"P6\n%d %d\n255\n" % (w, h))
# Rows repeat with a period of 64, columns are built once per row kind.
period = 64
rows = []
for k in range(period):
    row = bytearray(w * 3)
    for x in range(w):
        v = math.sin(x / 97 + k / 7) * 60
        row[3 * x] = int(128 + v + math.sin(k / 9) * 40)
        row[3 * x + 1] = int(128 - v * 0.7 + math.sin(x / 53) * 40)
        row[3 * x + 2] = int(128 + math.sin(k / 9) * 50 - v * 0.3)
    rows.append(bytes(row))
for y in range(h):
    out.write(rows[y % period])
PY
}
pattern 20000 15000 | cjpeg -quality 85 -outfile "$work/huge.jpg"
pattern 4000 3000 | cjpeg -quality 90 -outfile "$work/photo.jpg"
echo "fixtures: $(stat -c %s "$work/huge.jpg") bytes (20000x15000), $(stat -c %s "$work/photo.jpg") bytes (4000x3000)"

peak_kib() {  # command...: its maximum resident size in KiB
  /usr/bin/time -v "$@" 2>"$work/time.txt" >"$work/out.txt" || { cat "$work/time.txt"; exit 1; }
  sed -n 's/.*Maximum resident set size (kbytes): \([0-9]*\).*/\1/p' "$work/time.txt"
}

base=$(peak_kib "$bin" noop)
echo "bare process: ${base} KiB"

median() { /usr/bin/python3 -c 'import statistics,sys; r=[float(x) for x in sys.argv[1:]]; print(f"{statistics.median(r):.3f} {min(r):.3f} {max(r):.3f}")' "$@"; }

status=0

# 1. The slow path's peak against one band plus the output.
slow_net=(); djpeg_net=()
for p in $(seq 1 "$pairs"); do
  a=$(peak_kib "$bin" slow "$work/huge.jpg")
  line=$(cat "$work/out.txt")
  b=$(peak_kib djpeg -scale 1/8 -outfile /dev/null "$work/huge.jpg")
  slow_net+=($((a - base))); djpeg_net+=($((b - base)))
  echo "pair $p: slow path ${a} KiB, djpeg 1/8 ${b} KiB"
done
band=$(sed -n 's/.*band_bytes=\([0-9]*\).*/\1/p' <<<"$line")
output=$(sed -n 's/.*output_bytes=\([0-9]*\).*/\1/p' <<<"$line")
echo "$line"
read -r m lo hi <<<"$(median "${slow_net[@]}")"
limit=$(/usr/bin/python3 -c "print(1.5 * ($band + $output) / 1024)")
full=$(/usr/bin/python3 -c "print(20000 * 15000 * 4 / 1024)")
verdict=$(/usr/bin/python3 -c "print('PASS' if $m <= $limit else 'FAIL')")
echo "slow path peak over the bare process: median ${m} KiB (min $lo, max $hi); one band + output x1.5 = ${limit} KiB; a full decode would be ${full} KiB: $verdict"
[ "$verdict" = PASS ] || status=1

# 2. A thumbnail against a full decode: memory.
ratios=()
for p in $(seq 1 "$pairs"); do
  a=$(peak_kib "$bin" thumb "$work/photo.jpg")
  b=$(peak_kib "$bin" full "$work/photo.jpg")
  r=$(/usr/bin/python3 -c "print(($a - $base) / max(1, $b - $base))")
  ratios+=("$r")
  echo "pair $p: thumbnail ${a} KiB, full decode ${b} KiB, net ratio $r"
done
read -r m lo hi <<<"$(median "${ratios[@]}")"
verdict=$(/usr/bin/python3 -c "print('PASS' if $m <= 0.25 else 'FAIL')")
echo "200x200 thumbnail / full decode (peak memory over the bare process): median ${m}x (min $lo, max $hi); target <=0.25x: $verdict"
[ "$verdict" = PASS ] || status=1

# 2 (time) and 3, in process.
"$bin" pairs "$work/photo.jpg" || status=1
exit $status
