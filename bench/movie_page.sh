#!/usr/bin/env bash
# A 1280x720 movie at 30 frames a second played in the running program and
# shown on the screen's page, against ffmpeg decoding the same movie. The
# page is a WebSocket client here (the page's protocol: /events?taken, each
# frame said taken at once); the program is `pelloran --screen 0` on the
# simulated device, the movie tapped from the videos list. Pairs,
# A B A B (PELLORAN_BENCH_PAIRS, at least 5):
#   frames a second the page got over 10 s of the movie, against the movie's
#     30 (goal: at least 0.95x), with the program pinned to two cores
#     (PELLORAN_BENCH_CPUS, default the first two this process may use);
#   the program's CPU per frame over those 10 s (decoding, scaling, drawing
#     the screen and encoding the frames for the page) against the CPU per
#     frame of `ffmpeg -i URL -f null -` decoding the whole movie (goal: at
#     most 2x);
#   the time from the tap to the movie's first frame on the page against
#     `ffmpeg -i URL -frames:v 1 -f null -` as a whole process, with and
#     without the 1 s the video play handler waits before the prepare.
# Build first:   bash scripts/build plain --target pelloran
# Then:          bash bench/movie_page.sh
set -euo pipefail
cd "$(dirname "$0")/.."

app=build/plain/app/pelloran
[ -x "$app" ] || { echo "build $app first"; exit 2; }
work=$(mktemp -d)
trap 'kill "${device_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

/usr/bin/python3 tests/fixtures/simdevice/simdevice.py --port 0 --quiet --library "$work/lib" > "$work/port" &
device_pid=$!
for _ in $(seq 300); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(head -1 "$work/port")
[ -n "$port" ] || { echo "the simulated device did not start"; exit 1; }
# The sample library's first video is the movie (made once the device wrote its library), and so is every other.
ffmpeg -y -loglevel error -f lavfi -i "testsrc2=duration=30:size=1280x720:rate=30" \
  -f lavfi -i "sine=frequency=440:duration=30" -pix_fmt yuv420p -c:v libx264 -preset veryfast \
  -c:a aac -b:a 128k -shortest -movflags +faststart "$work/movie.mp4"
mv "$work/movie.mp4" "$work/lib/Data/Videos/Alpine Crossing.mp4"

for name in "Birthday Party" "Canal Boats" "Dinner & Friends" "Evening Storm" "First Steps" "Glacier Walk"; do
  ln -sf "Alpine Crossing.mp4" "$work/lib/Data/Videos/$name.mp4"
done

python3 - "$app" "$port" "$work" <<'PY'
import base64, os, select, socket, struct, subprocess, sys, time
sys.path.insert(0, "bench")
import pairs

app, port, work = sys.argv[1], sys.argv[2], sys.argv[3]
device = f"127.0.0.1:{port}"
url = f"http://{device}/static/Data/Videos/Alpine%20Crossing.mp4"
n = pairs.pairs()
RATE, WINDOW = 30.0, 10.0
if not os.environ.get("PELLORAN_BENCH_CPUS"):
    cores = sorted(os.sched_getaffinity(0))[:2]
    os.environ["PELLORAN_BENCH_CPUS"] = ",".join(str(c) for c in cores)
print(pairs.load_line(), "|", pairs.cores_line(), "| app on cores", os.environ["PELLORAN_BENCH_CPUS"], flush=True)


class Page:
    """The page's side of the screen's socket: frames in, each said taken at once."""

    def __init__(self, screen_port):
        self.s = socket.create_connection(("127.0.0.1", screen_port))
        host = f"127.0.0.1:{screen_port}"
        key = base64.b64encode(os.urandom(16)).decode()
        self.s.sendall((f"GET /events?taken HTTP/1.1\r\nHost: {host}\r\nOrigin: http://{host}\r\n"
                        f"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                        "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        self.buf = b""
        while b"\r\n\r\n" not in self.buf:
            self.buf += self.s.recv(65536)
        head, self.buf = self.buf.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise SystemExit("the screen refused the page: %r" % head[:80])

    def _take(self, k, deadline):
        while len(self.buf) < k:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.s], [], [], left)[0]:
                return None
            more = self.s.recv(1 << 20)
            if not more:
                raise SystemExit("the screen closed the page")
            self.buf += more
        out, self.buf = self.buf[:k], self.buf[k:]
        return out

    def message(self, deadline):
        head = self._take(2, deadline)
        if head is None:
            return None
        opcode, length = head[0] & 0x0F, head[1] & 0x7F
        if length == 126:
            length = struct.unpack(">H", self._take(2, deadline + 5))[0]
        elif length == 127:
            length = struct.unpack(">Q", self._take(8, deadline + 5))[0]
        payload = self._take(length, deadline + 5)
        if opcode == 9:
            self.send(payload, 10)
        return opcode, payload

    def send(self, payload, opcode=1):
        mask = os.urandom(4)
        data = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.s.sendall(bytes([0x80 | opcode, 0x80 | len(payload)]) + mask + data)

    def taken(self):
        self.send(b'{"type":"taken"}')


def cpu_of(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def app_run():
    home = f"{work}/home"
    subprocess.run(["rm", "-rf", home], check=True)
    os.makedirs(home)
    child = subprocess.Popen(pairs.cpus_prefix() + [app, "--screen-text", "--device", device, "--screen", "0"],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             env=dict(os.environ, PELLORAN_HOME=home))
    lines = b""
    screen_port = None
    ready = False
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline and not (screen_port and ready):
        more = os.read(child.stdout.fileno(), 65536)
        if not more:
            break
        lines += more
        for line in lines.split(b"\n"):
            if line.startswith(b"pelloran: screen at http://127.0.0.1:"):
                screen_port = int(line.rsplit(b":", 1)[1].strip(b"/"))
        ready = b'"Alpine Crossing"' in lines and screen_port is not None
    if not (screen_port and ready):
        child.kill()
        raise SystemExit("the program did not list the movie")
    page = Page(screen_port)
    # What is drawn before the tap goes by: the list's loads have settled.
    end = time.monotonic() + 3.0
    while (m := page.message(end)) is not None:
        if m[0] == 2:
            page.taken()
    tapped = time.monotonic()
    child.stdin.write(b"tap Alpine Crossing\n")
    child.stdin.flush()
    first = None
    frames, cpu_start = 0, None
    deadline = tapped + 60
    while True:
        m = page.message(deadline)
        if m is None:
            break
        opcode, payload = m
        if opcode != 2:
            continue
        page.taken()
        # A movie's frames: whole as JPEG, or only the movie's part of the screen.
        if payload[:2] != b"\xff\xd8" and payload[:4] != b"RGN1":
            continue
        now = time.monotonic()
        if first is None:
            first = now
            # The window starts a second into the movie, when its reading has settled.
            window_start = first + 1.0
            deadline = window_start + WINDOW
        elif now >= window_start:
            if cpu_start is None:
                cpu_start = cpu_of(child.pid)
                window_start = now
                deadline = now + WINDOW
            frames += 1
    cpu = cpu_of(child.pid) - cpu_start if cpu_start is not None else float("nan")
    child.terminate()
    child.wait()
    if first is None or frames == 0:
        rest = child.stdout.read().decode(errors="replace")
        raise SystemExit("the page got no frame of the movie:\n" + (lines.decode(errors="replace") + rest)[-3000:])
    return {"fps": frames / WINDOW, "cpu_per_frame": cpu / frames, "first": first - tapped}


def ffmpeg_decode():
    m = pairs.Measured(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", url, "-f", "null", "-"]).check("ffmpeg")
    return m.cpu / (RATE * 30)


def ffmpeg_first():
    return pairs.Measured(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", url, "-frames:v", "1", "-f", "null",
                           "-"]).check("ffmpeg first frame").wall


fps = pairs.Ratios("frames a second on the page / the movie's 30", 0.95, False)
cpu = pairs.Ratios("app CPU per frame shown on the page / ffmpeg CPU per frame decoded", 2.0, True)
start = pairs.Ratios("tap to first frame on the page / ffmpeg's first frame, the handler's 1 s left out", None, True)
whole = pairs.Ratios("tap to first frame on the page / ffmpeg's first frame, the handler's 1 s included", None, True)
app_run()  # warms the device and the page cache
for _ in range(n):
    a = app_run()
    b_cpu, b_first = ffmpeg_decode(), ffmpeg_first()
    fps.add(a["fps"], RATE)
    cpu.add(a["cpu_per_frame"], b_cpu)
    start.add(a["first"] - 1.0, b_first)
    whole.add(a["first"], b_first)
    print(f"  pair: {a['fps']:.1f} frames/s, {1e3 * a['cpu_per_frame']:.2f} ms CPU a frame against ffmpeg's "
          f"{1e3 * b_cpu:.2f}; first frame {1e3 * a['first']:.0f} ms against ffmpeg's {1e3 * b_first:.0f} ms",
          flush=True)
ok = fps.report()
ok &= cpu.report()
start.report()
whole.report()
print("PASS" if ok else "FAIL")
sys.exit(0 if ok else 1)
PY
