#!/usr/bin/env bash
# A 1 GiB file shared to the share extension and uploaded into a simulated
# device folder (tests/fixtures/simdevice): the extension's reader and upload
# operation in a process of their own (the HEAD probe, the multipart body
# built on disk, then sent to "upload.psp?format=json"), against `curl -F`
# posting the same fields to the same endpoint. Extension (A) and curl (B)
# run alternately, A B A B, for PELLORAN_BENCH_PAIRS pairs (at least 5), each
# measured from outside (wall time, peak RSS). Prints the median of the pair
# ratios of the times with min and max, and the extension's peak RSS, each
# with PASS or FAIL; every upload is checked against the source's MD5.
# Targets: at most 1.4x curl's time (the body is built whole on disk before
# it is sent: the file is read twice and written once more than curl does),
# peak RSS <= 32 MiB. Exits non-zero on a miss.
# Build first:   bash scripts/build plain --target bench_share_upload_bench
# Then:          bash bench/share_upload.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build/plain/bench/bench_share_upload_bench
[ -x "$bench" ] || { echo "build $bench first"; exit 2; }
work=$(mktemp -d)
device_pid=
trap '[ -n "$device_pid" ] && kill "$device_pid" 2>/dev/null; rm -rf "$work"' EXIT

mkdir -p "$work/library/Data/Shared" "$work/host"
printf '{"songs": []}\n' > "$work/library/library.json"
head -c $((1024 * 1024 * 1024)) /dev/urandom > "$work/host/Holiday film.mov"
# On disk before the runs, as a host's file is: a gigabyte of the source
# still dirty would have the kernel write it out (and hold back the writers)
# during the first pairs.
sync "$work/host/Holiday film.mov"
coproc DEVICE { exec python3 tests/fixtures/simdevice/simdevice.py --port 0 --library "$work/library" --quiet; }
device_pid=$DEVICE_PID
read -r port <&"${DEVICE[0]}"

python3 - "$bench" "$port" "$work" <<'PY'
import hashlib, json, os, shutil, statistics, sys
sys.path.insert(0, "bench")
import pairs

bench, port, work = sys.argv[1], sys.argv[2], sys.argv[3]
name = "Holiday film.mov"
source = f"{work}/host/{name}"
size = os.path.getsize(source)
stored = f"{work}/library/Data/Shared/{name}"
url = f"http://127.0.0.1:{port}/upload.psp?format=json"
n = pairs.pairs()

def md5_of(path):
    digest = hashlib.md5()
    with open(path, "rb") as f:  # also brings the source into the page cache for both sides
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()

expected = md5_of(source)
print(pairs.load_line(), "|", pairs.cores_line(), flush=True)

def stored_whole(what):
    if not os.path.exists(stored) or os.path.getsize(stored) != size or md5_of(stored) != expected:
        raise SystemExit(what + ": the device's copy differs from the shared file")
    os.remove(stored)  # outside the timing; the next upload is a new name again

def extension_upload():
    home = f"{work}/home"
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    env = dict(os.environ, PELLORAN_HOME=home)
    m = pairs.Measured([bench, f"http://127.0.0.1:{port}", source, "/static/Data/Shared"], env=env).check("extension upload")
    m.phases = json.loads(m.out)
    if m.phases["state"] != 3:
        raise SystemExit("extension upload: " + m.out)
    stored_whole("extension upload")
    bodies = [os.path.join(d, f) for d, _, files in os.walk(f"{home}/tmp") for f in files]
    if bodies:
        raise SystemExit(f"extension upload left its body behind: {bodies}")
    shutil.rmtree(home, ignore_errors=True)
    return m

def curl_upload():
    # The fields the extension's body holds, in its order (force_flag=false: the name is new).
    m = pairs.Measured(["curl", "-sS", "-F", "force_flag=false", "-F", "file=Holiday%20film.mov",
                        "-F", "url=/static/Data/Shared/", "-F", "enctype=multipart/form-data",
                        "-F", f"file=@{source}", url]).check("curl upload")
    if json.loads(m.out).get("stat") != "ok":
        raise SystemExit("curl upload: " + m.out)
    stored_whole("curl upload")
    return m

ratios, rss_a, rss_b = [], [], []
for _ in range(n):
    a, b = extension_upload(), curl_upload()
    ratios.append(a.wall / b.wall)
    rss_a.append(a.rss_mib); rss_b.append(b.rss_mib)
    print(f"  pair: extension {a.wall:.2f} s (probe and build {a.phases['build']:.2f} s, send {a.phases['send']:.2f} s; "
          f"{a.rss_mib:.0f} MiB), curl {b.wall:.2f} s", flush=True)

median = statistics.median(ratios)
time_ok = median <= 1.4
rss_ok = max(rss_a) <= 32
print(f"1 GiB share: extension/curl -F time      median {median:.2f}x (min {min(ratios):.2f}, "
      f"max {max(ratios):.2f}) over {n} pairs; limit <= 1.40x: {'PASS' if time_ok else 'FAIL'}")
print(f"  peak RSS: extension max {max(rss_a):.1f} MiB, curl max {max(rss_b):.1f} MiB; "
      f"limit <= 32 MiB: {'PASS' if rss_ok else 'FAIL'}")
print(pairs.load_line(), "(at the end)")
print("PASS" if time_ok and rss_ok else "FAIL")
sys.exit(0 if time_ok and rss_ok else 1)
PY
