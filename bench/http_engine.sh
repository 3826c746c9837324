#!/usr/bin/env bash
# The request engine against curl, on the same work and the same nginx on
# loopback: a 1 GiB download into a file, and 2,000 small GETs on one
# kept-alive connection, the best of several runs each. Passes when the engine
# reaches 0.9x curl's throughput and 0.8x its request rate. Run on demand, on
# an otherwise quiet machine:
#   bash bench/http_engine.sh        (builds the plain configuration first)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build plain --target bench_http_engine_bench >/dev/null
work=$(mktemp -d)
trap 'kill "${nginx_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$work/root" "$work/tmp"
head -c $((1024 * 1024 * 1024)) /dev/urandom > "$work/root/large.bin"
printf '{"stat":"ok","data":[1,2,3]}\n' > "$work/root/small.json"
cat > "$work/nginx.conf" <<CONF
daemon off; master_process off; worker_processes 1;
error_log $work/error.log warn; pid $work/nginx.pid;
events { worker_connections 256; }
http {
  access_log off; sendfile on; tcp_nopush on;
  keepalive_timeout 60; keepalive_requests 100000;
  client_body_temp_path $work/tmp/body; proxy_temp_path $work/tmp/proxy;
  fastcgi_temp_path $work/tmp/fastcgi; uwsgi_temp_path $work/tmp/uwsgi; scgi_temp_path $work/tmp/scgi;
  server { listen 127.0.0.1:$port; root $work/root; }
}
CONF
nginx -p "$work" -c "$work/nginx.conf" -e "$work/error.log" &
nginx_pid=$!
for _ in $(seq 200); do curl -s -o /dev/null "http://127.0.0.1:$port/small.json" && break; sleep 0.02; done

large="http://127.0.0.1:$port/large.bin"
small="http://127.0.0.1:$port/small.json"
cat "$work/root/large.bin" > /dev/null  # into the page cache for both

best_curl_bps=0
for _ in 1 2 3; do
  bps=$(curl -s -o "$work/curl.out" -w '%{speed_download}' "$large")
  rm -f "$work/curl.out"
  best_curl_bps=$(python3 -c "print(max($best_curl_bps, float('$bps')))")
done
for _ in $(seq 2000); do echo "url = \"$small\""; echo 'output = "/dev/null"'; done > "$work/urls.txt"
best_curl_rps=0
for _ in 1 2 3; do
  start=$(date +%s.%N)
  curl -s -K "$work/urls.txt"
  end=$(date +%s.%N)
  best_curl_rps=$(python3 -c "print(max($best_curl_rps, 2000 / ($end - $start)))")
done

PELLORAN_BENCH_LARGE_URL=$large PELLORAN_BENCH_SMALL_URL=$small PELLORAN_BENCH_OUT="$work/engine.out" \
  build/plain/bench/bench_http_engine_bench --benchmark_format=json --benchmark_repetitions=5 > "$work/engine.json"

python3 - "$work/engine.json" "$best_curl_bps" "$best_curl_rps" <<'PY'
import json, sys
# The best repetition of each, as for curl: the machine may be busy with other work.
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") != "aggregate"]
curl_bps, curl_rps = float(sys.argv[2]), float(sys.argv[3])
engine_bps = max(b["bytes_per_second"] for b in runs if "Download" in b["name"])
engine_rps = max(b["items_per_second"] for b in runs if "SmallKeepAlive" in b["name"])
tp, rr = engine_bps / curl_bps, engine_rps / curl_rps
print(f"download: engine {engine_bps / 2**20:.0f} MiB/s, curl {curl_bps / 2**20:.0f} MiB/s, ratio {tp:.2f} (needs 0.90)")
print(f"small GETs: engine {engine_rps:.0f}/s, curl {curl_rps:.0f}/s, ratio {rr:.2f} (needs 0.80)")
ok = tp >= 0.9 and rr >= 0.8
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
