#!/usr/bin/env bash
# Opening a 1 GiB device file through the PNXFileProvider process (the host's
# call to its completion, with pf_extension_host as the host: the extension's
# start, the device's status probe, the download and the move into place),
# against `curl -o` of the same URL, both from nginx serving the same folder
# (it answers the status probe too). A (the extension) and B (curl) run
# alternately, A B A B, for PELLORAN_BENCH_PAIRS pairs (at least 5). Prints
# the median of the pair time ratios with min and max, and the extension's
# peak RSS. Targets: time <= 1.5x curl (1.1x expected: the download's session
# file is moved into place, not copied), the extension's peak RSS <= 32 MiB.
# Build first:   bash scripts/build plain --target PNXFileProvider pf_extension_host
# Then:          bash bench/file_provider_open.sh
set -euo pipefail
cd "$(dirname "$0")/.."

program=build/plain/extensions/fileprovider/PNXFileProvider
driver=build/plain/platform/pf_extension_host
for f in "$program" "$driver"; do [ -x "$f" ] || { echo "build $f first"; exit 2; }; done
work=$(mktemp -d)
nginx_pid=
trap '[ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null; rm -rf "$work"' EXIT

mkdir -p "$work/root/static/Data/Videos" "$work/tmp" "$work/out"
head -c $((1024 * 1024 * 1024)) /dev/urandom > "$work/root/static/Data/Videos/large.bin"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$work/nginx.conf" <<CONF
daemon off; master_process off; worker_processes 1;
error_log $work/error.log warn; pid $work/nginx.pid;
events { worker_connections 64; }
http {
  access_log off; sendfile on; tcp_nopush on;
  client_body_temp_path $work/tmp/body; proxy_temp_path $work/tmp/proxy; fastcgi_temp_path $work/tmp/fastcgi;
  uwsgi_temp_path $work/tmp/uwsgi; scgi_temp_path $work/tmp/scgi;
  server {
    listen 127.0.0.1:$port; root $work/root;
    location = /serviceStatus.psp { default_type application/json; return 200 '{"stat": "ok"}'; }
  }
}
CONF
nginx -p "$work" -c "$work/nginx.conf" -e "$work/error.log" &
nginx_pid=$!
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$port/serviceStatus.psp" && break; sleep 0.1; done
cat "$work/root/static/Data/Videos/large.bin" > /dev/null  # into the page cache for both

python3 - "$program" "$driver" "$port" "$work" <<'PY'
import os, plistlib, re, shutil, sys
sys.path.insert(0, "bench")
import pairs

program, driver, port, work = sys.argv[1:5]
source = f"{work}/root/static/Data/Videos/large.bin"
size = os.path.getsize(source)
home = f"{work}/home"
group = "group.com.halvorn.pelloran"
storage = f"{home}-AppGroups/{group}/File Provider Storage"
item = f"{storage}/DEVICES/BENCH-1/static/Data/Videos/large.bin"
n = pairs.pairs()
print(pairs.load_line(), "|", pairs.cores_line(), flush=True)

def fresh_home():
    # What the document picker leaves: the device's record in the app group's history.
    shutil.rmtree(home, ignore_errors=True)
    shutil.rmtree(f"{home}-AppGroups", ignore_errors=True)
    prefs = f"{home}-AppGroups/{group}/Library/Preferences"
    os.makedirs(prefs)
    record = {"com.halvorn.pelloranExtensions.VLEDeviceInfoDictionaryAddressKey": f"http://127.0.0.1:{port}",
              "com.halvorn.pelloranExtensions.VLEDeviceInfoDictionaryRemote": False}
    with open(f"{prefs}/{group}.plist", "wb") as f:
        plistlib.dump({"com.halvorn.pelloranExtensions.VLEAvailableDevicesHistoryKey": {"BENCH-1": record}}, f,
                      fmt=plistlib.FMT_BINARY)

def extension_open():
    fresh_home()
    env = dict(os.environ, PELLORAN_HOME=home)
    env.pop("PELLORAN_KEYCHAIN_KEY", None)
    m = pairs.Measured([driver, "--program", program, "--bundle", "extensions/fileprovider/bundle",
                        "fileprovider", "open", item], env=env).check("extension open")
    if os.path.getsize(item) != size:
        raise SystemExit("extension open incomplete")
    peak = re.search(r"extension peak: (\d+) KiB", m.err)
    m.extension_mib = int(peak.group(1)) / 1024.0 if peak else float("nan")
    fresh_home()  # outside the timing
    return m

def curl_open():
    out = f"{work}/out/large.bin"
    m = pairs.Measured(["curl", "-sS", "-o", out, f"http://127.0.0.1:{port}/static/Data/Videos/large.bin"]).check("curl")
    if os.path.getsize(out) != size:
        raise SystemExit("curl incomplete")
    os.remove(out)
    return m

times = pairs.Ratios("1 GiB open: PNXFileProvider/curl -o time", 1.5, True)
rss = []
for _ in range(n):
    a, b = extension_open(), curl_open()
    times.add(a.wall, b.wall)
    rss.append(a.extension_mib)
ok = times.report()
print(f"  peak RSS of the extension: max {max(rss):.0f} MiB; target <= 32 MiB: {'PASS' if max(rss) <= 32 else 'FAIL'}")
ok &= max(rss) <= 32
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
