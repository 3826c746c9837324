#!/usr/bin/env bash
# The time from a tap on the screen's page to the frame that shows what it
# did, drawing and encoding included. The page is a WebSocket client here
# (the page's protocol: /events?taken, each frame said taken at once); the
# program is the screen's own fixture (a navigation bar over a table: a tap
# on a row pushes its detail screen, a tap on the bar's back button pops it),
# pinned to two cores (PELLORAN_BENCH_CPUS, default the first two this
# process may use). Each pair is a tap on a row and a tap back, each timed
# from the release sent to the first frame after it (at least 5 pairs,
# PELLORAN_BENCH_PAIRS); the median with min and max, goal at most 50 ms.
# Build first:   bash scripts/build plain --target pf_screen_fixture
# Then:          bash bench/screen_input.sh
set -euo pipefail
cd "$(dirname "$0")/.."

app=build/plain/tests/pf_screen_fixture
[ -x "$app" ] || { echo "build $app first"; exit 2; }

python3 - "$app" <<'PY'
import base64, json, os, select, socket, statistics, struct, subprocess, sys, time
sys.path.insert(0, "bench")
import pairs

app = sys.argv[1]
n = pairs.pairs()
GOAL_MS = 50.0
if not os.environ.get("PELLORAN_BENCH_CPUS"):
    cores = sorted(os.sched_getaffinity(0))[:2]
    os.environ["PELLORAN_BENCH_CPUS"] = ",".join(str(c) for c in cores)
print(pairs.load_line(), "|", pairs.cores_line(), "| app on cores", os.environ["PELLORAN_BENCH_CPUS"], flush=True)


class Page:
    """The page's side of the screen's socket: frames in, each said taken at once; input out."""

    def __init__(self, port):
        self.s = socket.create_connection(("127.0.0.1", port))
        self.s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        host = f"127.0.0.1:{port}"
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
        """The next whole message (its fragments joined), or None by the deadline."""
        opcode, payload = 0, b""
        while True:
            head = self._take(2, deadline)
            if head is None:
                return None
            fin, code, length = head[0] & 0x80, head[0] & 0x0F, head[1] & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._take(2, deadline + 5))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._take(8, deadline + 5))[0]
            part = self._take(length, deadline + 5)
            if code == 9:
                self.send(part, 10)
                continue
            opcode = code or opcode
            payload += part
            if fin:
                return opcode, payload

    def send(self, payload, opcode=1):
        mask = os.urandom(4)
        data = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.s.sendall(bytes([0x80 | opcode, 0x80 | len(payload)]) + mask + data)

    def frames_until_quiet(self, quiet):
        """Takes every frame until none came for `quiet` seconds."""
        while (m := self.message(time.monotonic() + quiet)) is not None:
            if m[0] == 2:
                self.send(b'{"type":"taken"}')

    def tap(self, x, y):
        """A press and release; the seconds from the release sent to the next frame."""
        self.send(json.dumps({"type": "down", "id": 0, "x": x, "y": y}).encode())
        self.send(json.dumps({"type": "up", "id": 0, "x": x, "y": y}).encode())
        sent = time.monotonic()
        while True:
            m = self.message(sent + 10)
            if m is None:
                raise SystemExit("no frame after the tap")
            if m[0] == 2:
                self.send(b'{"type":"taken"}')
                return time.monotonic() - sent


child = subprocess.Popen(pairs.cpus_prefix() + [app, "--screen", "0"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
try:
    line = child.stdout.readline().decode()
    if not line.startswith("screen at http://127.0.0.1:"):
        raise SystemExit("the fixture did not serve its screen: " + line)
    page = Page(int(line.rsplit(":", 1)[1].strip().strip("/")))
    page.frames_until_quiet(1.0)
    row, back = (100, 64 + 22), (30, 42)
    times = []
    for i in range(n + 1):
        pair = []
        for where in (row, back):
            pair.append(page.tap(*where))
            # The screen is still before the next tap (and the taps are no series), as a person's pace leaves it.
            page.frames_until_quiet(0.6)
        if i:  # the first pair warms the caches
            times.extend(pair)
    ms = [t * 1000 for t in times]
    median = statistics.median(ms)
    print(f"tap to frame on the page: median {median:.1f} ms (min {min(ms):.1f}, max {max(ms):.1f}) "
          f"over {n} pairs of taps; target <= {GOAL_MS:.0f} ms: {'PASS' if median <= GOAL_MS else 'FAIL'}",
          flush=True)
finally:
    child.terminate()
    child.wait()
PY
