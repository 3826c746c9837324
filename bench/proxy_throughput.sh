#!/usr/bin/env bash
# The relay streaming proxy against its own origin: curl reads a 1 GiB file
# through the proxy (A) and straight from nginx (B), alternately, A B A B,
# for PELLORAN_BENCH_PAIRS pairs (at least 5), on loopback. Prints the median
# of the pair ratios of throughput (A/B) with min and max.
# Target: at least 0.8x; a forwarding hop cannot pass its origin, and it
# copies every byte once more through user space.
# Build first:   bash scripts/build plain --target bench_proxy_throughput_bench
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
  server { listen 127.0.0.1:$port; root $work/root; }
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
ratios=()
pairs=${PELLORAN_BENCH_PAIRS:-5}; [ "$pairs" -lt 5 ] && pairs=5
for i in $(seq "$pairs"); do
  a=$(speed "$base/static/Data/large.bin")
  b=$(speed "http://127.0.0.1:$port/static/Data/large.bin")
  ratios+=("$(python3 -c "print($a / $b)")")
  printf 'pair %d: proxy %.0f MB/s, origin %.0f MB/s\n' "$i" "$(python3 -c "print($a/1e6)")" "$(python3 -c "print($b/1e6)")"
done
python3 - "${ratios[@]}" <<'PY'
import statistics, sys
r = [float(x) for x in sys.argv[1:]]
print("proxy/origin throughput: median %.2fx (min %.2fx, max %.2fx) over %d pairs; goal >= 0.8x"
      % (statistics.median(r), min(r), max(r), len(r)))
PY
