#!/usr/bin/env bash
# The request engine against curl, on the same work and the same nginx on
# loopback: a 1 GiB download into a file, and 2,000 small GETs on one
# kept-alive connection. Engine (A) and curl (B) run alternately, A B A B, for
# PELLORAN_BENCH_PAIRS pairs (at least 5); each side is one process, measured
# from outside (wall time, CPU time from wait4, peak RSS). Prints the median
# of the pair ratios with min and max for throughput, request rate and CPU
# time per request, and each side's peak RSS during the download.
# Targets: download >= 1.0x curl, small GETs >= 1.0x curl's rate and <= 1.0x
# its CPU per request, download peak RSS <= 64 MiB.
# Build first:   bash scripts/build plain --target bench_http_engine_bench
# Then:          bash bench/http_engine.sh
#                PELLORAN_BENCH_CPUS=6,7 bash bench/http_engine.sh   (both sides on those cores)
#                taskset -c 0-3 bash bench/http_engine.sh           (nginx too)
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build/plain/bench/bench_http_engine_bench
[ -x "$bench" ] || { echo "build $bench first"; exit 2; }
work=$(mktemp -d)
trap 'kill "${nginx_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$work/root" "$work/tmp" "$work/home"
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
cat "$work/root/large.bin" > /dev/null  # into the page cache for both
for _ in $(seq 2000); do echo "url = \"http://127.0.0.1:$port/small.json\""; echo 'output = "/dev/null"'; done > "$work/urls.txt"

PELLORAN_HOME=$work/home python3 - "$bench" "$port" "$work" <<'PY'
import json, os, sys
sys.path.insert(0, "bench")
import pairs

bench, port, work = sys.argv[1], sys.argv[2], sys.argv[3]
large, small = f"http://127.0.0.1:{port}/large.bin", f"http://127.0.0.1:{port}/small.json"
size = os.path.getsize(f"{work}/root/large.bin")
n = pairs.pairs()
print(pairs.load_line(), "|", pairs.cores_line(), flush=True)

def engine_download():
    m = pairs.Measured([bench, "download", large, f"{work}/engine.out"]).check("engine download")
    if json.loads(m.out)["bytes"] != size or os.path.getsize(f"{work}/engine.out") != size:
        raise SystemExit("engine download incomplete")
    # Removed outside the timing, as curl's file is: neither side is timed deleting 1 GiB.
    os.remove(f"{work}/engine.out")
    return m
def curl_download():
    m = pairs.Measured(["curl", "-sS", "-o", f"{work}/curl.out", large]).check("curl download")
    if os.path.getsize(f"{work}/curl.out") != size: raise SystemExit("curl download incomplete")
    os.remove(f"{work}/curl.out")
    return m
def engine_gets():
    m = pairs.Measured([bench, "gets", small, "2000"]).check("engine GETs")
    m.inside = json.loads(m.out)
    return m
def curl_gets():
    return pairs.Measured(["curl", "-sS", "-K", f"{work}/urls.txt"]).check("curl GETs")

throughput = pairs.Ratios("1 GiB download: engine/curl throughput", 1.0, False)
download_cpu = pairs.Ratios("1 GiB download: engine/curl CPU time", None, True)
rss_a, rss_b = [], []
for _ in range(n):
    a, b = engine_download(), curl_download()
    throughput.add(b.wall, a.wall)
    download_cpu.add(a.cpu, b.cpu)
    rss_a.append(a.rss_mib); rss_b.append(b.rss_mib)
ok = throughput.report()
download_cpu.report()
print(f"  peak RSS during the download: engine max {max(rss_a):.0f} MiB, curl max {max(rss_b):.0f} MiB; "
      f"target <= 64 MiB: {'PASS' if max(rss_a) <= 64 else 'FAIL'}")
ok &= max(rss_a) <= 64

rate = pairs.Ratios("2,000 kept-alive GETs: engine/curl request rate", 1.0, False)
cpu = pairs.Ratios("2,000 kept-alive GETs: engine/curl CPU per request", 1.0, True)
inside_cpu, a_cpu, b_cpu, a_wall, b_wall = [], [], [], [], []
for _ in range(n):
    a, b = engine_gets(), curl_gets()
    rate.add(b.wall, a.wall)
    cpu.add(a.cpu, b.cpu)
    a_cpu.append(a.cpu); b_cpu.append(b.cpu); a_wall.append(a.wall); b_wall.append(b.wall)
    inside_cpu.append(a.inside["cpu"])
ok &= rate.report()
ok &= cpu.report()
med = lambda v: sorted(v)[len(v) // 2]
print(f"  per request: engine {1e6 * med(a_wall) / 2000:.0f} us wall, {1e6 * med(a_cpu) / 2000:.0f} us CPU "
      f"({1e6 * med(inside_cpu) / 2000:.0f} us CPU without the program's start); "
      f"curl {1e6 * med(b_wall) / 2000:.0f} us wall, {1e6 * med(b_cpu) / 2000:.0f} us CPU")
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
