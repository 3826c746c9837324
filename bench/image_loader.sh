#!/usr/bin/env bash
# Image loader against anchors doing the same work, nginx on loopback serving
# the files:
#  1. photos: 100 JPEGs of 4000x3000 downloaded and force-decoded by the
#     image downloader (A, two transfers at a time) and decoded from disk by
#     djpeg, two at a time (B, libjpeg-turbo); passes when A's rate is at
#     least 0.9x B's and A's CPU time per photo within 1.15x of B's (djpeg
#     writes 24-bit rows into one reused line, the loader a 32-bit bitmap a
#     photo, as the app keeps it);
#  2. thumbnails: 1,000 small JPEGs downloaded cold and decoded by the
#     downloader (A), and fetched by `curl --parallel --parallel-max 2` to
#     files then decoded by bench_jpeg_decode_anchor on two threads (B);
#     passes when A's rate is at least 0.8x B's and A's CPU time per
#     thumbnail within 1.5x of B's, and the loader's own CPU time (the whole
#     process less the thread CPU time of the decoding calls, which the
#     benchmark program measures itself) within 1.5x of curl's.
# Each runs A B A B for PELLORAN_BENCH_PAIRS pairs (default 5) and prints the
# median of the pair ratios (B's over A's time: above 1 means we are faster;
# CPU ratios are ours over theirs) with min and max, PASS or FAIL beside each,
# and exits non-zero when one misses. Building is its own step before any
# measurement (PELLORAN_BENCH_NO_BUILD=1 skips it).
# Run on demand:  bash bench/image_loader.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${PELLORAN_BENCH_NO_BUILD:-0}" != 1 ]; then
  echo "== build"
  bash scripts/build plain --target bench_image_loader_bench --target bench_jpeg_decode_anchor >/dev/null
fi
bench=build/plain/bench/bench_image_loader_bench
anchor=build/plain/bench/bench_jpeg_decode_anchor
for program in "$bench" "$anchor"; do
  [ -x "$program" ] || { echo "missing $program: build it first" >&2; exit 2; }
done
command -v djpeg >/dev/null || { echo "djpeg missing: bash scripts/install-deps" >&2; exit 2; }

work=$(mktemp -d)
nginx_pid=
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/root/photos" "$work/root/thumbs" "$work/tmp" "$work/fetched"

echo "== fixtures"
for i in 0 1 2 3; do
  /usr/bin/convert -size 1000x750 -seed "$i" plasma:fractal -resize 4000x3000! -quality 90 "$work/photo$i.jpg"
  /usr/bin/convert -size 200x200 -seed "$i" plasma:fractal -quality 80 "$work/thumb$i.jpg"
done
for n in $(seq 0 99); do cp "$work/photo$((n % 4)).jpg" "$work/root/photos/p$n.jpg"; done
for n in $(seq 0 999); do cp "$work/thumb$((n % 4)).jpg" "$work/root/thumbs/t$n.jpg"; done

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
error_log $work/error.log warn;
pid $work/nginx.pid;
events { worker_connections 1024; }
http {
  access_log off;
  default_type application/octet-stream;
  client_body_temp_path $work/tmp/body; proxy_temp_path $work/tmp/proxy;
  fastcgi_temp_path $work/tmp/fastcgi; uwsgi_temp_path $work/tmp/uwsgi; scgi_temp_path $work/tmp/scgi;
  keepalive_timeout 60; keepalive_requests 100000; sendfile on; tcp_nopush on;
  server { listen 127.0.0.1:$port; root $work/root; }
}
CONF
nginx -p "$work" -c "$work/nginx.conf" -e "$work/error.log" &
nginx_pid=$!
for _ in $(seq 1 100); do
  curl -fs -o /dev/null "http://127.0.0.1:$port/thumbs/t0.jpg" && break
  sleep 0.1
done

base="http://127.0.0.1:$port"
for n in $(seq 0 99); do echo "$base/photos/p$n.jpg"; done >"$work/photos.txt"
for n in $(seq 0 999); do echo "$base/thumbs/t$n.jpg"; done >"$work/thumbs.txt"
: >"$work/curl.cfg"
for n in $(seq 0 999); do
  printf 'url = "%s/thumbs/t%d.jpg"\noutput = "%s/fetched/t%d.jpg"\n' "$base" "$n" "$work" "$n"
done >>"$work/curl.cfg"
for n in $(seq 0 99); do echo "$work/root/photos/p$n.jpg"; done >"$work/photo-files.txt"  # for djpeg
for n in $(seq 0 999); do echo "$work/fetched/t$n.jpg"; done >"$work/fetched.txt"

# Wall and CPU seconds (user + system) of one command, and the decoding CPU
# seconds it reports ("decode_cpu=", 0 when it reports none); its output is
# kept only for that.
measure() {
  python3 - "$@" <<'PY'
import re, resource, subprocess, sys, time
before = resource.getrusage(resource.RUSAGE_CHILDREN)
start = time.monotonic()
done = subprocess.run(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
wall = time.monotonic() - start
after = resource.getrusage(resource.RUSAGE_CHILDREN)
if done.returncode != 0:
    sys.stderr.write(done.stderr.decode(errors="replace"))
    sys.exit(f"{sys.argv[1]} failed with {done.returncode}")
cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
reported = re.search(rb"decode_cpu=([0-9.]+)", done.stdout)
decode = float(reported.group(1)) if reported else 0.0
print(f"{wall:.6f} {cpu:.6f} {decode:.6f}")
PY
}

djpeg_two_at_a_time() {
  xargs -P 2 -n 1 djpeg -outfile /dev/null <"$work/photo-files.txt"
}
fetch_thumbnails() {
  rm -f "$work"/fetched/*
  curl -fsS --parallel --parallel-max 2 -K "$work/curl.cfg"
}
export -f djpeg_two_at_a_time fetch_thumbnails
export work

pairs=${PELLORAN_BENCH_PAIRS:-5}
photo_ratios=()
photo_cpu_ratios=()
thumb_ratios=()
cpu_ratios=()
engine_ratios=()
echo "== photos: 100 x 12 MP, downloader vs djpeg two at a time"
for p in $(seq 1 "$pairs"); do
  read -r a acpu _ < <(measure "$bench" "$work/photos.txt")
  read -r b bcpu _ < <(measure bash -c djpeg_two_at_a_time)
  ratio=$(python3 -c "print($b / $a)")
  cpu=$(python3 -c "print($acpu / $bcpu)")
  python3 -c "print(f'pair $p: ours ${a}s, djpeg ${b}s, rate ratio {$ratio:.3f}; CPU per photo: ours'
    f' {$acpu * 10:.0f} ms, djpeg {$bcpu * 10:.0f} ms, ratio {$cpu:.3f}')"
  photo_ratios+=("$ratio")
  photo_cpu_ratios+=("$cpu")
done
echo "== thumbnails: 1,000 cold, downloader vs curl --parallel --parallel-max 2 then decoding"
for p in $(seq 1 "$pairs"); do
  read -r a acpu adecode < <(measure "$bench" "$work/thumbs.txt")
  read -r bfetch bcpu _ < <(measure bash -c fetch_thumbnails)
  read -r bdecode bdcpu _ < <(measure "$anchor" "$work/fetched.txt" 2)
  ratio=$(python3 -c "print(($bfetch + $bdecode) / $a)")
  cpu=$(python3 -c "print($acpu / ($bcpu + $bdcpu))")
  engine=$(python3 -c "print(($acpu - $adecode) / $bcpu)")
  python3 -c "print(f'pair $p: ours ${a}s, curl ${bfetch}s + decoding ${bdecode}s, rate ratio {$ratio:.3f};'
    f' CPU per thumbnail: ours {$acpu * 1000:.0f} us, {($acpu - $adecode) * 1000:.0f} us of it the loader and'
    f' {$adecode * 1000:.0f} us decoding; curl {$bcpu * 1000:.0f} us, decoding {$bdcpu * 1000:.0f} us;'
    f' ratios {$cpu:.3f} whole, {$engine:.3f} loader against curl')"
  thumb_ratios+=("$ratio")
  cpu_ratios+=("$cpu")
  engine_ratios+=("$engine")
done

python3 - "${photo_ratios[*]}" "${photo_cpu_ratios[*]}" "${thumb_ratios[*]}" "${cpu_ratios[*]}" \
  "${engine_ratios[*]}" <<'PY'
import statistics, sys
def summary(name, text, passes, goal):
    r = [float(x) for x in text.split()]
    m = statistics.median(r)
    ok = passes(m)
    print(f"{name}: median {m:.3f} (min {min(r):.3f}, max {max(r):.3f}) over {len(r)} pairs, "
          f"{'PASS' if ok else 'FAIL'} ({goal})")
    return ok
ok = summary("photo rate vs djpeg two at a time", sys.argv[1], lambda m: m >= 0.9, ">= 0.9")
ok &= summary("photo CPU vs djpeg", sys.argv[2], lambda m: m <= 1.15, "<= 1.15, ours over djpeg's")
ok &= summary("thumbnail rate vs curl then decoding", sys.argv[3], lambda m: m >= 0.8, ">= 0.8")
ok &= summary("thumbnail CPU vs curl and decoding, whole process", sys.argv[4], lambda m: m <= 1.5,
              "<= 1.5, ours over theirs")
ok &= summary("thumbnail CPU vs curl, loader only (decoding left out on both sides)", sys.argv[5],
              lambda m: m <= 1.5, "<= 1.5, ours over curl's")
sys.exit(0 if ok else 1)
PY
