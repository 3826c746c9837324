#!/usr/bin/env bash
# The background downloader against curl on the same nginx on loopback: one
# 1 GiB file (the large-files session) and five 20 MiB files at once (the
# small-files session, 5 connections) through VLDownloaderProxy
# (bench_background_downloader_bench), and curl on the same URLs (the five
# with --parallel --parallel-max 5), each writing the files into a folder.
# App (A) and curl (B) run alternately, A B A B, PELLORAN_BENCH_PAIRS pairs
# (at least 5). The app's time runs from the first item handed over to the
# last file reported (its start is not counted); curl's is its whole run.
# Prints the median of the pair ratios of the throughputs with min and max.
# Targets: at least 0.9x curl's throughput for the large file, 0.8x for the five.
# The files are made under build/ at the start and removed at the end.
# Build first:   bash scripts/build plain --target bench_background_downloader_bench
# Then:          bash bench/background_downloader.sh
#                PELLORAN_BENCH_CPUS=4-7 bash bench/background_downloader.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build/plain/bench/bench_background_downloader_bench
[ -x "$bench" ] || { echo "build $bench first"; exit 2; }
work=$(mktemp -d "$PWD/build/background-downloader.XXXXXX")
trap 'kill "${nginx_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/root" "$work/logs" "$work/home" "$work/out"
head -c $((1024 * 1024 * 1024)) /dev/urandom > "$work/root/large.bin"
for i in 1 2 3 4 5; do head -c $((20 * 1024 * 1024)) /dev/urandom > "$work/root/small$i.bin"; done

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$work/nginx.conf" <<CONF
daemon off; master_process off; worker_processes 1;
error_log $work/logs/error.log warn; pid $work/logs/nginx.pid;
events { worker_connections 512; }
http {
  access_log off; default_type application/octet-stream;
  client_body_temp_path $work/logs/body; proxy_temp_path $work/logs/proxy;
  fastcgi_temp_path $work/logs/fastcgi; uwsgi_temp_path $work/logs/uwsgi; scgi_temp_path $work/logs/scgi;
  sendfile on; tcp_nopush on; keepalive_timeout 60;
  server { listen 127.0.0.1:$port; root $work/root; }
}
CONF
nginx -p "$work" -c "$work/nginx.conf" -e "$work/logs/error.log" &
nginx_pid=$!
for _ in $(seq 100); do (echo > "/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

PELLORAN_HOME=$work/home python3 - "$bench" "$port" "$work" <<'PY'
import json, os, shutil, sys
sys.path.insert(0, "bench")
import pairs

bench, port, work = sys.argv[1], sys.argv[2], sys.argv[3]
server = f"http://127.0.0.1:{port}"
out = f"{work}/out"
n = pairs.pairs()
print(pairs.load_line(), "|", pairs.cores_line(), flush=True)

def clear():
    for name in os.listdir(out):
        os.remove(os.path.join(out, name))

def check(files):
    for name in files:
        if os.path.getsize(f"{out}/{name}") != os.path.getsize(f"{work}/root/{name}"):
            raise SystemExit(f"{name}: wrong size")

def app(files):
    items = [f"/{name}:{os.path.getsize(f'{work}/root/{name}')}" for name in files]
    m = pairs.Measured([bench, server, out] + items).check("downloader")
    inside = json.loads(m.out.strip().splitlines()[-1])
    check(files)
    clear()
    shutil.rmtree(f"{work}/home/Library", ignore_errors=True)
    return inside["bytes"] / inside["seconds"]

def curl(files):
    cmd = ["curl", "-s", "-f"]
    if len(files) > 1:
        cmd += ["--parallel", "--parallel-max", "5"]
    for name in files:
        cmd += ["-o", f"{out}/{name}", f"{server}/{name}"]
    m = pairs.Measured(cmd).check("curl")
    check(files)
    clear()
    return sum(os.path.getsize(f"{work}/root/{name}") for name in files) / m.wall

ok = True
for label, files, target in (("one 1 GiB file", ["large.bin"], 0.9),
                             ("five 20 MiB files at once", [f"small{i}.bin" for i in range(1, 6)], 0.8)):
    ratios = pairs.Ratios(f"throughput, {label}, app/curl", target, False)
    app(files)  # a first run warms the page cache
    for _ in range(n):
        a = app(files)
        b = curl(files)
        ratios.add(a, b)
        print(f"  {label}: app {a / 2**20:.0f} MiB/s, curl {b / 2**20:.0f} MiB/s", flush=True)
    ok = ratios.report() and ok
sys.exit(0 if ok else 1)
PY
