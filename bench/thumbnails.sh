#!/usr/bin/env bash
# Thumbnail rate: 200 JPEGs of 4000x3000 made into 200x200 centre crops
# written as JPEG (quality 80), by VLResizeImageOperation (A) and by
# vipsthumbnail (B, libvips), alternating A B A B for PELLORAN_BENCH_PAIRS
# pairs (default 5). Prints the median of the pair ratios (B's time over A's:
# above 1 means we are faster) with min and max; passes at 0.8 or more.
# Run on demand:  bash bench/thumbnails.sh   (build first: bash scripts/build plain --target bench_thumbnails_bench)
set -euo pipefail
cd "$(dirname "$0")/.."

[ -x build/plain/bench/bench_thumbnails_bench ] || { echo "build build/plain/bench/bench_thumbnails_bench first"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"

# A few distinct photo-like pictures, copied to 200 files.
for i in 0 1 2 3; do
  /usr/bin/convert -size 1000x750 -seed "$i" plasma:fractal -resize 4000x3000! -quality 90 "$work/seed$i.jpg"
done
for n in $(seq 0 199); do cp "$work/seed$((n % 4)).jpg" "$work/in/photo$n.jpg"; done

run_a() {
  rm -rf "$work/a" && mkdir -p "$work/a"
  build/plain/bench/bench_thumbnails_bench "$work/in" "$work/a" | sed -n 's/.*seconds=\([0-9.]*\).*/\1/p'
}
run_b() {
  rm -rf "$work/b" && mkdir -p "$work/b"
  local start end
  start=$(date +%s.%N)
  vipsthumbnail "$work"/in/*.jpg --size 200x200 --smartcrop centre -o "$work/b/%s.jpg[Q=80]"
  end=$(date +%s.%N)
  python3 -c "print($end - $start)"
}

pairs=${PELLORAN_BENCH_PAIRS:-5}
ratios=()
for p in $(seq 1 "$pairs"); do
  a=$(run_a)
  b=$(run_b)
  ratio=$(python3 -c "print($b / $a)")
  echo "pair $p: ours ${a}s, vipsthumbnail ${b}s, ratio $ratio"
  ratios+=("$ratio")
done

# Both made 200 squares of 200x200.
for dir in a b; do
  count=$(ls "$work/$dir" | wc -l)
  sizes=$(identify -format "%wx%h\n" "$work/$dir"/*.jpg | sort -u | tr '\n' ' ')
  echo "$dir: $count files, sizes $sizes"
  [ "$count" -eq 200 ] && [ "$sizes" = "200x200 " ] || { echo "FAIL: $dir made the wrong output"; exit 1; }
done

python3 - "${ratios[@]}" <<'PY'
import statistics, sys
r = [float(x) for x in sys.argv[1:]]
m = statistics.median(r)
print(f"median ratio {m:.3f} (min {min(r):.3f}, max {max(r):.3f}) over {len(r)} pairs")
print("PASS" if m >= 0.8 else "FAIL: below 0.8x of vipsthumbnail's rate")
sys.exit(0 if m >= 0.8 else 1)
PY
