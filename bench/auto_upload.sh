#!/usr/bin/env bash
# A full automatic-upload walk of the camera roll against the simulated device
# (tests/fixtures/simdevice): PELLORAN_BENCH_PHOTOS small photos (10000, tens
# of kilobytes, made with imagemagick, a minute apart) in the photo-library
# stand-in, the device already holding every other one (same names and sizes).
# The app (A: the transfer driver's "autowalk", which checks each photo with a
# HEAD and sends the missing ones through the background session) against a
# plain curl loop over the same photos (B: `curl -I` of each destination,
# `curl -F` to upload.psp for the missing ones), alternately, A B A B, for
# PELLORAN_BENCH_PAIRS pairs (at least 5). After each side the device must hold
# every photo, byte for byte. Prints the median of the pair ratios of photos
# per second with min and max, then one more app walk sampled for its resident
# size: the peak after 1,000 photos against the size then.
# Targets: at least 1.0x the curl loop; the peak within 20 % of the size after
# 1,000 photos.
# Build first:   bash scripts/build plain --target pelloran_transfer_driver
# Then:          bash bench/auto_upload.sh
set -euo pipefail
cd "$(dirname "$0")/.."

driver=build/plain/tests/pelloran_transfer_driver
[ -x "$driver" ] || { echo "build $driver first"; exit 2; }
command -v convert > /dev/null || { echo "imagemagick's convert is needed"; exit 2; }
work=$(mktemp -d)
device_pid=
trap '[ -n "$device_pid" ] && kill "$device_pid" 2>/dev/null; rm -rf "$work"' EXIT

mkdir -p "$work/library/Data/Videos" "$work/roll" "$work/bases"
printf '{"songs": []}\n' > "$work/library/library.json"
for colour in red green blue orange; do convert -size 80x60 "xc:$colour" "$work/bases/$colour.jpg"; done

coproc DEVICE { exec python3 tests/fixtures/simdevice/simdevice.py --port 0 --library "$work/library" --quiet; }
device_pid=$DEVICE_PID
read -r port <&"${DEVICE[0]}"
# The phone's folder on the device, as the driver names it.
camera=$(PELLORAN_HOME="$work/probe" "$driver" "127.0.0.1:$port" uploadfolder | sed -n 's/^uploads //p')

python3 - "$driver" "$port" "$work" "$camera" "${PELLORAN_BENCH_PHOTOS:-10000}" <<'PY'
import os, shutil, subprocess, sys, threading, time, urllib.parse
sys.path.insert(0, "bench")
import pairs

driver, port, work, camera, count = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
address = f"127.0.0.1:{port}"
folder = camera.rstrip("/").rsplit("/", 1)[0] + "/Camera Roll"
on_device = f"{work}/library/Data" + folder[len("/static/Data"):]
print(pairs.load_line(), "|", pairs.cores_line(), flush=True)

# The roll: copies of the bases, each padded (a JPEG comment) to a size of its own, dated a minute apart.
bases = [open(f"{work}/bases/{c}.jpg", "rb").read() for c in ("red", "green", "blue", "orange")]
names = []
for i in range(count):
    name = f"IMG_{i:05d}.JPG"
    base = bases[i % len(bases)]
    size = 20000 + (i * 37) % 30000
    pad = size - len(base) - 4
    body = base[:2] + b"\xff\xfe" + (pad + 2).to_bytes(2, "big") + b" " * pad + base[2:] if pad + 2 < 65536 else base
    path = f"{work}/roll/{name}"
    with open(path, "wb") as f:
        f.write(body)
    stamp = 1577836800 + 60 * i
    os.utime(path, (stamp, stamp))
    names.append(name)
held = names[::2]

def reset_device():
    shutil.rmtree(on_device, ignore_errors=True)
    os.makedirs(on_device)
    for name in held:
        shutil.copyfile(f"{work}/roll/{name}", f"{on_device}/{name}")

def check_device(what):
    for name in names:
        mine, theirs = f"{work}/roll/{name}", f"{on_device}/{name}"
        if not os.path.exists(theirs) or open(mine, "rb").read() != open(theirs, "rb").read():
            raise SystemExit(f"{what}: the device lacks {name} or holds another")

def app_env():
    home = f"{work}/home"
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    return dict(os.environ, PELLORAN_HOME=home)

def app():
    reset_device()
    m = pairs.Measured([driver, address, "autowalk", f"{work}/roll"], env=app_env()).check("the app's walk")
    if "idle" not in m.out.split("\n"):
        raise SystemExit("the app's walk did not end")
    check_device("the app's walk")
    return m

# The curl loop's list: each photo's file, its destination URL, the form fields.
base_url = f"http://{address}"
with open(f"{work}/curl.list", "w") as f:
    for name in names:
        f.write(f"{work}/roll/{name}\t{base_url}{urllib.parse.quote(folder + '/' + name)}\t{name}\n")
loop = f"""
while IFS=$'\\t' read -r path url name; do
  code=$(curl -sS -o /dev/null -w '%{{http_code}}' -I "$url")
  if [ "$code" = 404 ]; then
    curl -sS -o /dev/null -F force_flag=false -F "file=$name" -F "url={folder}" -F enctype=multipart/form-data \\
      -F "file=@$path;filename=$name" "{base_url}/upload.psp?format=json"
  fi
done < "{work}/curl.list"
"""

def curl():
    reset_device()
    m = pairs.Measured(["bash", "-c", loop]).check("the curl loop")
    check_device("the curl loop")
    return m

rate = pairs.Ratios(f"{count} photos, half held: app/curl loop photos per second", 1.0, False)
rss = []
for _ in range(pairs.pairs()):
    a, b = app(), curl()
    rate.add(count / a.wall, count / b.wall)
    rss.append(a.rss_mib)
ok = rate.report()
print(f"  app peak RSS: max {max(rss):.0f} MiB")

# One more walk, its resident size read as it goes: the size once 1,000 photos were walked
# (every other one is sent, so the 500th booked upload) against the peak after it.
reset_device()
child = subprocess.Popen([driver, address, "autowalk", f"{work}/roll"], env=app_env(), stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True)
samples, marks, done = [], [], threading.Event()
def sample():
    while not done.is_set():
        try:
            with open(f"/proc/{child.pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"): samples.append(int(line.split()[1]) / 1024.0)
        except OSError:
            break
        done.wait(0.05)
sampler = threading.Thread(target=sample)
sampler.start()
booked = 0
for line in child.stdout:
    if line.startswith("activity 6 "):
        booked += 1
        if booked == min(500, len(names) // 4): marks.append(len(samples))
child.wait()
done.set()
sampler.join()
if marks and samples and marks[0] < len(samples):
    at = samples[max(0, marks[0] - 1)]
    peak = max(samples[marks[0]:])
    flat = peak <= 1.2 * at
    print(f"  app resident size: {at:.0f} MiB after {min(1000, len(names) // 2)} photos, peak after it "
          f"{peak:.0f} MiB; target within 20 %: {'PASS' if flat else 'FAIL'}")
    ok &= flat
else:
    print("  app resident size: too few samples")
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
