#!/usr/bin/env bash
# The relay streaming proxy against its own origin: curl reads a 1 GiB file
# through the proxy (A) and straight from nginx (B), alternately, A B A B,
# for PELLORAN_BENCH_PAIRS pairs (at least 5), on loopback. Prints the median
# of the pair ratios of throughput (A/B) with min and max.
# Target: at least 0.8x; a forwarding hop cannot pass its origin, and it
# copies every byte once more through user space.
# The download-and-play proxy, when bench_dnp_proxy_bench is built: curl
# reads the same file from the proxy once it is downloaded (A) against nginx
# (B), goal at least 0.8x (both send the file without copying it through
# user space); and, with a
# fresh proxy each time, curl reads through it while it downloads from nginx
# limited to 20 MB/s (A) against curl reading that limited origin (B), goal
# at least 0.95x (PELLORAN_BENCH_THROTTLED_MIB, default 256).
# Build first:   bash scripts/build plain --target bench_proxy_throughput_bench bench_dnp_proxy_bench
# Then:          bash bench/proxy_throughput.sh
#                PELLORAN_BENCH_MIB=64 bash bench/proxy_throughput.sh   (a smaller file, to try the script)
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build/plain/bench/bench_proxy_throughput_bench
[ -x "$bench" ] || { echo "build $bench first"; exit 2; }
mib=${PELLORAN_BENCH_MIB:-1024}
work=$(mktemp -d)
trap 'kill "${nginx_pid:-}" "${proxy_pid:-}" 2>/dev/null || true; exec 3>&- 2>/dev/null || true; rm -rf "$work"' EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$work/root/static/Data" "$work/tmp"
head -c $((mib * 1024 * 1024)) /dev/urandom > "$work/root/static/Data/large.bin"
cat > "$work/nginx.conf" <<CONF
daemon off; master_process off; worker_processes 1;
error_log $work/error.log warn; pid $work/nginx.pid;
events { worker_connections 256; }
http {
  access_log off; sendfile on; tcp_nopush on;
  client_body_temp_path $work/tmp/body; proxy_temp_path $work/tmp/proxy;
  fastcgi_temp_path $work/tmp/fastcgi; uwsgi_temp_path $work/tmp/uwsgi; scgi_temp_path $work/tmp/scgi;
  server { listen 127.0.0.1:$port; root $work/root;
           location /slow/ { alias $work/root/; limit_rate 20m; } }
}
CONF
nginx -p "$work" -c "$work/nginx.conf" -e "$work/error.log" &
nginx_pid=$!
for _ in $(seq 200); do curl -s -o /dev/null "http://127.0.0.1:$port/static/Data/large.bin" -r 0-0 && break; sleep 0.02; done

# The proxy lives while its standard input (fd 3 here) stays open.
mkfifo "$work/in"
"$bench" "127.0.0.1:$port" < "$work/in" > "$work/url" 2> "$work/proxy.log" &
proxy_pid=$!
exec 3>"$work/in"
for _ in $(seq 200); do [ -s "$work/url" ] && break; sleep 0.02; done
base=$(head -n1 "$work/url")
[ -n "$base" ] || { echo "the proxy did not start"; exit 1; }

speed() { curl -s -o /dev/null -w '%{speed_download}' "$1"; }
# CPU time the host took from the CPUs this script may run on (steal, in
# ms): on a shared virtual machine the proxy's figure follows it.
steal() { python3 -c 'import os
cpus = {"cpu%d" % c for c in os.sched_getaffinity(0)}
print(sum(int(l.split()[8]) for l in open("/proc/stat") if l.split()[0] in cpus) * 1000 // os.sysconf("SC_CLK_TCK"))'; }
ratios=()
pairs=${PELLORAN_BENCH_PAIRS:-5}; [ "$pairs" -lt 5 ] && pairs=5
for i in $(seq "$pairs"); do
  s0=$(steal)
  a=$(speed "$base/static/Data/large.bin")
  s1=$(steal)
  b=$(speed "http://127.0.0.1:$port/static/Data/large.bin")
  s2=$(steal)
  ratios+=("$(python3 -c "print($a / $b)")")
  printf 'pair %d: proxy %.0f MB/s, origin %.0f MB/s (steal %d ms, %d ms)\n' "$i" "$(python3 -c "print($a/1e6)")" \
    "$(python3 -c "print($b/1e6)")" $((s1 - s0)) $((s2 - s1))
done
python3 - "${ratios[@]}" <<'PY'
import statistics, sys
r = [float(x) for x in sys.argv[1:]]
print("proxy/origin throughput: median %.2fx (min %.2fx, max %.2fx) over %d pairs; goal >= 0.8x"
      % (statistics.median(r), min(r), max(r), len(r)))
PY

dnp=build/plain/bench/bench_dnp_proxy_bench
[ -x "$dnp" ] || { echo "download-and-play: build $dnp to measure it"; exit 0; }
slow_mib=${PELLORAN_BENCH_THROTTLED_MIB:-256}
head -c $((slow_mib * 1024 * 1024)) /dev/urandom > "$work/root/static/Data/slow.bin"
python3 - "$dnp" "$port" "$work" "$pairs" <<'PY'
import os, statistics, subprocess, sys, tempfile
dnp, port, work, pairs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
origin = f"http://127.0.0.1:{port}"

def speed(url):
    out = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{speed_download}", url],
                         check=True, capture_output=True, text=True).stdout
    return float(out)

def proxy(url):
    folder = tempfile.mkdtemp(dir=work)
    p = subprocess.Popen([dnp, url, folder], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    local = p.stdout.readline().strip()
    if not local:
        sys.exit("the download-and-play proxy did not start")
    return p, local

def stop(p):
    p.stdin.close()
    p.wait()

def report(name, r, goal):
    m = statistics.median(r)
    print("%s: median %.2fx (min %.2fx, max %.2fx) over %d pairs; goal >= %.2fx %s"
          % (name, m, min(r), max(r), len(r), goal, "met" if m >= goal else "NOT met"), flush=True)

# Once downloaded.
p, local = proxy(f"{origin}/static/Data/large.bin")
while p.stdout.readline().strip() != "complete":
    pass
r = []
for i in range(pairs):
    a = speed(local)
    b = speed(f"{origin}/static/Data/large.bin")
    r.append(a / b)
    print("pair %d: download-and-play %.0f MB/s, nginx %.0f MB/s" % (i + 1, a / 1e6, b / 1e6), flush=True)
stop(p)
report("download-and-play (downloaded)/nginx throughput", r, 0.8)

# While it downloads from a device limited to 20 MB/s.
r = []
for i in range(pairs):
    p, local = proxy(f"{origin}/slow/static/Data/slow.bin")
    a = speed(local)
    stop(p)
    b = speed(f"{origin}/slow/static/Data/slow.bin")
    r.append(a / b)
    print("pair %d: through download-and-play %.1f MB/s, the limited origin %.1f MB/s" % (i + 1, a / 1e6, b / 1e6),
          flush=True)
report("download-and-play (downloading)/limited origin throughput", r, 0.95)
PY
