"""Drives bench/browse_road.sh: the running program's `tap Videos` until the
first rows are on screen (A) against curl fetching the same first page with
the app's request headers (B), alternately, on one simulated device."""

import json
import os
import queue
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pairs  # noqa: E402

STEP_BOUND = 120.0  # seconds, only against a hang


class Program:
    """The program under its console: commands in, screens out (each with the time its last line came)."""

    def __init__(self, binary, device, home):
        env = dict(os.environ, PELLORAN_HOME=home)
        self.child = subprocess.Popen(pairs.cpus_prefix() + [binary, "--screen-text", "--device", device], env=env,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.child.stdout:
            self.lines.put((time.monotonic(), line.rstrip("\n")))
        self.lines.put((time.monotonic(), None))

    def send(self, command):
        self.child.stdin.write(command + "\n")
        self.child.stdin.flush()

    def line_until(self, predicate):
        deadline = time.monotonic() + STEP_BOUND
        while True:
            at, line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            if line is None:
                raise SystemExit("the program ended")
            if predicate(line):
                return at

    def screen_with(self, parts):
        """The time the first screen holding every part was printed in full."""
        block, inside = [], False
        deadline = time.monotonic() + STEP_BOUND
        while True:
            at, line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            if line is None:
                raise SystemExit("the program ended")
            if line.startswith("pelloran: screen"):
                block, inside = [], True
            elif inside and line == "pelloran: end of screen":
                inside = False
                text = "\n".join(block)
                if all(p in text for p in parts):
                    return at
            elif inside:
                block.append(line)

    def quiet(self, seconds):
        """Lets the screen settle: drops what comes until nothing has for `seconds`."""
        while True:
            try:
                self.lines.get(timeout=seconds)
            except queue.Empty:
                return

    def stop(self):
        self.child.terminate()
        self.child.wait(timeout=30)


def control(base, path):
    with urllib.request.urlopen(base + "/__control" + path) as reply:
        return json.load(reply)


def main():
    binary, port = sys.argv[1], sys.argv[2]
    base = f"http://127.0.0.1:{port}"
    first = json.load(urllib.request.urlopen(base + "/getVideo.psp?start=0&count=1&order=ASC&orderby=ALPHA"))
    title = first["data"]["items"][0]["title"]
    menu = ["\"Media Libraries\"", "\"Videos\""]
    shown = ["VLItemVideosViewControlleriPhone", f"\"{title}\""]
    with tempfile.TemporaryDirectory() as home:
        program = Program(binary, f"127.0.0.1:{port}", home)
        try:
            program.line_until(lambda line: line == "pelloran: serviceOK 1")
            # A new device opens Videos by itself; the road starts at the menu.
            program.screen_with(shown)
            program.send("back")
            program.screen_with(menu)
            program.quiet(0.5)

            ratios = pairs.Ratios("tap Videos to first rows / curl first page", 2.0, True)
            page_url = None
            headers = []
            for i in range(pairs.pairs()):
                # Only the count: no request is that far on.
                since = control(base, "/requests?since=1000000000")["total"]
                start = time.monotonic()
                program.send("tap Videos")
                a = program.screen_with(shown) - start
                if page_url is None:
                    asked = [r for r in control(base, f"/requests?since={since}")["requests"]
                             if r["endpoint"] == "getVideo.psp"]
                    if not asked:
                        raise SystemExit("the program asked no videos page")
                    page_url = base + asked[0]["target"]
                    headers = [f"{k}: {v}" for k, v in asked[0]["headers"]
                               if k.lower() not in ("host", "content-length")]
                program.send("back")
                program.screen_with(menu)
                program.quiet(0.5)

                cmd = ["curl", "-s", "-o", "/dev/null", "--fail"]
                for h in headers:
                    cmd += ["-H", h]
                start = time.monotonic()
                subprocess.run(pairs.cpus_prefix() + cmd + [page_url], check=True)
                b = time.monotonic() - start
                ratios.add(a, b)
                print(f"pair {i + 1}: app {a * 1000:.0f} ms, curl {b * 1000:.0f} ms", flush=True)
            print(pairs.load_line())
            return 0 if ratios.report() else 1
        finally:
            program.stop()


if __name__ == "__main__":
    sys.exit(main())
