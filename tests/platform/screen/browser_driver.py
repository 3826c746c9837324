#!/usr/bin/python3
"""Drives headless Chromium at the screen's page and checks what it shows.

    browser_driver.py --url URL --scenario rows|application|media|input|menus|tablet|extensions [--browse-menu]
                      [--images DIR]
                      [--chromium PATH] [--artefacts DIR]

The browser is run with --headless --remote-debugging-pipe (and --no-sandbox
when run as root) and spoken to over the pipe (file descriptors 3 and 4 of
the browser), with nothing but Python's standard library.

Scenarios:
  rows         a navigation container with a table of 50 rows, whose rows
               push a detail screen with a label: the canvas equals
               /frame.png; a click at the frame /views.json gives for
               "Row 3" pushes the detail; its frame shows the label, and
               the views list it.
  application  the application against the simulated device: the canvas
               equals /frame.png and /views.json lists the Videos title. With
               --browse-menu, the menu button shows the browse menu's rows drawn and a click
               on "Videos" shows the videos list with its first rows.
  input        the application against the simulated device, driven as a
               person drives the page: Create Folder's name typed (with a
               Backspace) into its field, which shows it drawn, then
               confirmed; in the photo viewer a mouse drag shows the next
               photo, and the page's Landscape
               button turns the screen, each read from the canvas's pixels.
  menus        the application against the simulated device, from the
               phone's browse menu: More's Settings, a list's Search and the
               bell, each clicked where the page says its text or glyph is
               and the canvas shows it drawn, open their screens, whose titles
               are drawn.
  tablet       the tablet as scripts/run --tablet starts it, drawn smaller
               than its points on a narrower page: the first run's cards
               read and walked to their Done, the bell's lesson closed,
               More > Filter > Genre > Nature narrowing the videos under
               the filters header, the bell's panel listing as many rows
               as its badge counts; every click lands on drawn text.
  media        the application against the simulated device with real
               movies: a click on the first video plays it with moving
               pictures (consecutive canvases differ inside the movie's
               rectangle, in the test pattern's colours) and its sound (the
               page's worklet counts samples played); a tap shows the
               controls, Pause stops the sound's count, Done returns to the
               list; then a song tapped in Music sounds until its sequence ends.
  extensions   the application with a saved photo, driven by clicks on drawn
               text only (the extensions' too, where the page lists what
               their processes drew): the page's Home button, Photos, the
               photo, Share, the share extension's sheet, a device folder and
               Save.

Prints "driver: ..." lines; the last is "driver: passed" when every check
held, and the exit status is then 0 (1 on a failed check, 2 when the browser
could not be run).
"""

import argparse
import base64
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

# Every colour channel within 8/255, on all but 0.5% of the pixels.
CHANNEL_TOLERANCE = 8
PIXEL_SHARE = 0.005
# Bounds that only turn a hang into a failure.
COMMAND_SECONDS = 60
# A drawn glyph's pixels against the image file's: each channel within this,
# for this share of the glyph's opaque pixels.
GLYPH_TOLERANCE = 40
GLYPH_SHARE = 0.9
# A movie's frame shows at least this many colours (channels in steps of 16);
# a placeholder's gradient and glyph a few dozen.
PICTURE_COLOURS = 150
# How long the paused position is watched.
PAUSE_SECONDS = 3
FRAME_WAIT_MS = 5000
ATTEMPTS = 40


class CheckFailed(Exception):
    pass


def say(text):
    print("driver: " + text, flush=True)


class Browser:
    """Chromium and its debugging pipe."""

    def __init__(self, chromium, profile, log_path):
        # The browser reads commands from its descriptor 3 and writes replies to its 4.
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()
        args = [
            chromium,
            "--headless",
            "--remote-debugging-pipe",
            "--user-data-dir=" + profile,
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-gpu",
            "--disable-extensions",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-dev-shm-usage",
            "--force-device-scale-factor=1",
            "--window-size=800,900",
            "--mute-audio",
            # Off the network: no cast or DIAL discovery, no multicast DNS for
            # WebRTC's local addresses, no WebRTC over UDP, no pings.
            "--disable-features=MediaRouter,DialMediaRouteProvider,CastMediaRouteProvider,"
            "WebRtcHideLocalIpsWithMdns,OptimizationHints,Translate",
            "--force-webrtc-ip-handling-policy=disable_non_proxied_udp",
            "--no-pings",
            "about:blank",
        ]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")

        def place_pipe():
            # Out of the way of 3 and 4 first, then onto them (dup2 leaves them
            # inheritable); the rest of the descriptors are closed after this.
            high_read = os.dup2(to_browser_read, 100)
            high_write = os.dup2(from_browser_write, 101)
            os.dup2(high_read, 3)
            os.dup2(high_write, 4)
            os.close(high_read)
            os.close(high_write)

        self._log = open(log_path, "wb")
        self._process = subprocess.Popen(
            args, stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT,
            close_fds=True, pass_fds=(3, 4), preexec_fn=place_pipe)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._next_id = 0
        self._pending = b""
        self.session = None
        self.console = []

    def send(self, method, params=None, session=True):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        data = json.dumps(message).encode() + b"\0"
        while data:
            written = os.write(self._to_browser, data)
            data = data[written:]
        while True:
            reply = self._receive(COMMAND_SECONDS)
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise CheckFailed("%s: %s" % (method, reply["error"].get("message")))
                return reply.get("result", {})
            self._note(reply)

    def wait_for_event(self, method, seconds):
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise CheckFailed("no %s within %d s" % (method, seconds))
            message = self._receive(left)
            if message.get("method") == method:
                return message.get("params", {})
            self._note(message)

    def _note(self, message):
        method = message.get("method")
        params = message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", [])))
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            self.console.append("exception: " + details.get("exception", {}).get("description", details.get("text", "")))

    def _receive(self, seconds):
        deadline = time.monotonic() + seconds
        while b"\0" not in self._pending:
            left = deadline - time.monotonic()
            if left <= 0:
                raise CheckFailed("the browser did not answer within %d s" % seconds)
            ready, _, _ = select.select([self._from_browser], [], [], left)
            if not ready:
                continue
            chunk = os.read(self._from_browser, 1 << 20)
            if not chunk:
                raise CheckFailed("the browser closed its pipe (exit %s)" % self._process.poll())
            self._pending += chunk
        message, self._pending = self._pending.split(b"\0", 1)
        return json.loads(message)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {
            "expression": expression, "awaitPromise": True, "returnByValue": True})
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise CheckFailed("the page threw: " + details.get("exception", {}).get(
                "description", details.get("text", "")))
        return result.get("result", {}).get("value")

    def close(self):
        try:
            self.send("Browser.close", session=False)
        except (CheckFailed, OSError):
            pass
        try:
            self._process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        self._log.close()


# Helpers in the page: its frames counter, the canvas against /frame.png, the
# views, a region's ink.
PAGE_HELPERS = r"""
window.screenCheck = (function () {
  const canvas = document.getElementById('screen');
  const frames = () => Number(canvas.dataset.frames || 0);
  function nextFrame(after, ms) {
    return new Promise(function (resolve) {
      if (frames() > after) return resolve(frames());
      const observer = new MutationObserver(function () {
        if (frames() > after) { observer.disconnect(); clearTimeout(timer); resolve(frames()); }
      });
      observer.observe(canvas, { attributes: true, attributeFilter: ['data-frames'] });
      const timer = setTimeout(function () { observer.disconnect(); resolve(frames()); }, ms);
    });
  }
  function canvasPixels() {
    return canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  }
  async function compare(tolerance) {
    const shown = canvasPixels();
    const response = await fetch('/frame.png', { cache: 'no-store' });
    const image = await createImageBitmap(await response.blob());
    const result = { width: image.width, height: image.height, canvasWidth: canvas.width,
                     canvasHeight: canvas.height, off: -1, pixels: image.width * image.height };
    if (image.width !== canvas.width || image.height !== canvas.height) return result;
    const scratch = new OffscreenCanvas(image.width, image.height).getContext('2d');
    scratch.drawImage(image, 0, 0);
    const served = scratch.getImageData(0, 0, image.width, image.height).data;
    let off = 0;
    for (let i = 0; i < shown.length; i += 4) {
      if (Math.abs(shown[i] - served[i]) > tolerance || Math.abs(shown[i + 1] - served[i + 1]) > tolerance ||
          Math.abs(shown[i + 2] - served[i + 2]) > tolerance) off += 1;
    }
    result.off = off;
    return result;
  }
  async function views() {
    const response = await fetch('/views.json', { cache: 'no-store' });
    return response.json();
  }
  function box() {
    const r = canvas.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  }
  // The canvas's pixels inside a frame given in points; null outside it.
  function region(frame, scale) {
    const x = Math.max(0, Math.floor(frame.x * scale)), y = Math.max(0, Math.floor(frame.y * scale));
    const w = Math.min(canvas.width - x, Math.ceil(frame.width * scale));
    const h = Math.min(canvas.height - y, Math.ceil(frame.height * scale));
    return w > 0 && h > 0 ? canvas.getContext('2d').getImageData(x, y, w, h).data : null;
  }
  // Pixels darker than mid-grey inside a frame given in points.
  function ink(frame, scale) {
    const data = region(frame, scale);
    if (!data) return 0;
    let dark = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] < 384) dark += 1;
    return dark;
  }
  // Colours of a frame's pixels, each channel in steps of 16: a picture has
  // many, a flat tile or a blank one or two.
  function tileStats(frame, scale) {
    const data = region(frame, scale);
    if (!data) return { colours: 0, mean: [0, 0, 0], sum: 0 };
    const seen = new Set();
    const sum = [0, 0, 0];
    for (let i = 0; i < data.length; i += 4) {
      seen.add((data[i] >> 4) << 8 | (data[i + 1] >> 4) << 4 | (data[i + 2] >> 4));
      for (let c = 0; c < 3; c++) sum[c] += data[i + c];
    }
    const n = data.length / 4;
    return { colours: seen.size, mean: sum.map(v => v / n), sum: regionSum(frame, scale) };
  }
  // The share of a glyph's opaque pixels (a PNG given as a data URL, drawn at
  // the screen's scale) the canvas shows in the glyph's colour, at the best
  // place within a frame given in points.
  async function glyph(frame, scale, url, tolerance) {
    const image = await createImageBitmap(await (await fetch(url)).blob());
    const scratch = new OffscreenCanvas(image.width, image.height).getContext('2d');
    scratch.drawImage(image, 0, 0);
    const want = scratch.getImageData(0, 0, image.width, image.height).data;
    const fx = Math.floor(frame.x * scale), fy = Math.floor(frame.y * scale);
    const fw = Math.ceil(frame.width * scale), fh = Math.ceil(frame.height * scale);
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let best = 0;
    for (let oy = fy - 2; oy <= fy + fh - image.height + 2; oy++) {
      for (let ox = fx - 2; ox <= fx + fw - image.width + 2; ox++) {
        let opaque = 0, matched = 0;
        for (let y = 0; y < image.height; y++) {
          for (let x = 0; x < image.width; x++) {
            const i = (y * image.width + x) * 4;
            if (want[i + 3] < 230) continue;
            opaque++;
            const sx = ox + x, sy = oy + y;
            if (sx < 0 || sy < 0 || sx >= canvas.width || sy >= canvas.height) continue;
            const j = (sy * canvas.width + sx) * 4;
            if (Math.abs(shown[j] - want[i]) <= tolerance && Math.abs(shown[j + 1] - want[i + 1]) <= tolerance &&
                Math.abs(shown[j + 2] - want[i + 2]) <= tolerance) matched++;
          }
        }
        if (opaque && matched / opaque > best) best = matched / opaque;
      }
    }
    return best;
  }
  // A checksum of a frame's pixels: equal while nothing in it moves.
  function checksum(data) {
    if (!data) return 0;
    let sum = 0;
    for (let i = 0; i < data.length; i++) sum = (sum * 31 + data[i]) % 2147483647;
    return sum;
  }
  function regionSum(frame, scale) {
    return checksum(region(frame, scale));
  }
  // The same of the application's frame as served whole (/frame.png): the page draws
  // redrawn parts as JPEG, whose pixels differ a little from one drawing of them to the next.
  async function servedRegionSum(frame, scale) {
    const response = await fetch('/frame.png', { cache: 'no-store' });
    const image = await createImageBitmap(await response.blob());
    const scratch = new OffscreenCanvas(image.width, image.height).getContext('2d');
    scratch.drawImage(image, 0, 0);
    const x = Math.max(0, Math.floor(frame.x * scale)), y = Math.max(0, Math.floor(frame.y * scale));
    const w = Math.min(image.width - x, Math.ceil(frame.width * scale));
    const h = Math.min(image.height - y, Math.ceil(frame.height * scale));
    return w > 0 && h > 0 ? checksum(scratch.getImageData(x, y, w, h).data) : 0;
  }
  // What a region shows: its pixels' share that is saturated colour, and a fingerprint to compare shots.
  function regionLook(frame, scale) {
    const x = Math.max(0, Math.floor(frame.x * scale)), y = Math.max(0, Math.floor(frame.y * scale));
    const w = Math.min(canvas.width - x, Math.ceil(frame.width * scale));
    const h = Math.min(canvas.height - y, Math.ceil(frame.height * scale));
    const data = canvas.getContext('2d').getImageData(x, y, w, h).data;
    let colourful = 0;
    const sample = [];
    for (let i = 0; i < data.length; i += 4) {
      const hi = Math.max(data[i], data[i + 1], data[i + 2]), lo = Math.min(data[i], data[i + 1], data[i + 2]);
      if (hi - lo > 96) colourful += 1;
      if ((i / 4) % 97 === 0) sample.push(data[i], data[i + 1], data[i + 2]);
    }
    return { colourful: colourful / (data.length / 4), sample: sample };
  }
  // The movie's time as its drawn band tells it (red: the frame within the second, in tens; green: the
  // second, in twelves, at 25 frames a second) and the sound's heard now, read together.
  function sync(band, scale) {
    const x = Math.floor((band.x + band.width / 4) * scale), y = Math.floor((band.y + band.height / 2) * scale);
    const w = Math.max(1, Math.floor(band.width / 2 * scale));
    const data = canvas.getContext('2d').getImageData(x, y, w, 1).data;
    let r = 0, g = 0;
    for (let i = 0; i < data.length; i += 4) { r += data[i]; g += data[i + 1]; }
    r /= w; g /= w;
    const frame = Math.round(g / 12) * 25 + Math.round(r / 10);
    const media = window.screenMedia;
    return { video: frame / 25, audio: media ? media.heardTime() : -1, r: r, g: g,
             queued: media ? media.state.queued : 0, dropped: media ? media.state.dropped : 0 };
  }
  // The share of a frame's pixels unlike its most common colour: what is drawn over its background.
  function drawn(frame, scale) {
    const data = region(frame, scale);
    if (!data) return 0;
    const counts = new Map();
    for (let i = 0; i < data.length; i += 4) {
      const key = (data[i] >> 4) << 8 | (data[i + 1] >> 4) << 4 | (data[i + 2] >> 4);
      counts.set(key, (counts.get(key) || 0) + 1);
    }
    return 1 - Math.max(...counts.values()) / (data.length / 4);
  }
  return { frames, nextFrame, compare, views, box, ink, tileStats, glyph, regionSum, servedRegionSum, regionLook, sync, drawn,
           sound: () => window.screenMedia ? window.screenMedia.state : null,
           shot: () => canvas.toDataURL('image/png') };
})();
true
"""


class Page:
    def __init__(self, browser, url, artefacts):
        self.browser = browser
        self.url = url
        self.artefacts = artefacts

    def open(self):
        b = self.browser
        target = b.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        b.session = b.send("Target.attachToTarget", {"targetId": target, "flatten": True},
                           session=False)["sessionId"]
        b.send("Page.enable")
        b.send("Runtime.enable")
        b.send("Emulation.setDeviceMetricsOverride",
               {"width": 800, "height": 900, "deviceScaleFactor": 1, "mobile": False})
        b.send("Page.navigate", {"url": self.url})
        b.wait_for_event("Page.loadEventFired", COMMAND_SECONDS)
        b.evaluate(PAGE_HELPERS)
        if b.evaluate("screenCheck.nextFrame(0, %d)" % (FRAME_WAIT_MS * 6)) < 1:
            raise CheckFailed("no frame was drawn on the canvas")
        say("the page loaded and drew its first frame")

    def frames(self):
        return self.browser.evaluate("screenCheck.frames()")

    def next_frame(self, after):
        return self.browser.evaluate("screenCheck.nextFrame(%d, %d)" % (after, FRAME_WAIT_MS))

    def views(self):
        return self.browser.evaluate("screenCheck.views()")

    def canvas_matches_frame(self, what):
        """Until the canvas equals /frame.png (the page may be a frame behind)."""
        last = None
        for _ in range(ATTEMPTS):
            seen = self.frames()
            last = self.browser.evaluate("screenCheck.compare(%d)" % CHANNEL_TOLERANCE)
            if last["off"] >= 0 and last["off"] <= PIXEL_SHARE * last["pixels"]:
                say("%s: the canvas equals /frame.png (%d of %d pixels off)" % (what, last["off"], last["pixels"]))
                return
            self.next_frame(seen)
        self.keep_shot(what)
        raise CheckFailed("%s: the canvas is not /frame.png: %s" % (what, json.dumps(last)))

    def wait_for_view(self, predicate, what):
        """The views once one of them satisfies `predicate`, waiting frame by frame."""
        for _ in range(ATTEMPTS):
            seen = self.frames()
            views = self.views()
            found = [v for v in views["views"] if predicate(v)]
            if found:
                return views, found[0]
            self.next_frame(seen)
        self.keep_shot(what)
        raise CheckFailed("%s: not among the views: %s" % (what, json.dumps(views)[:4000]))

    def wait_until_gone(self, predicate, what):
        """The views once none of them satisfies `predicate`, waiting frame by frame (for what the
        device sends, which takes its time on a busy machine: the bound only turns a hang into a failure)."""
        deadline = time.monotonic() + COMMAND_SECONDS
        while time.monotonic() < deadline:
            seen = self.frames()
            views = self.views()
            if not any(predicate(v) for v in views["views"]):
                return views
            self.next_frame(seen)
        self.keep_shot(what)
        raise CheckFailed("%s: still among the views: %s" % (what, json.dumps(views)[:4000]))

    def to_client(self):
        """A point of the screen (in points) to the page's: the canvas may be drawn smaller than the screen."""
        box = self.browser.evaluate("screenCheck.box()")
        screen = self.views()["screen"]
        fx, fy = box["width"] / screen["width"], box["height"] / screen["height"]
        return lambda p: (box["x"] + p[0] * fx, box["y"] + p[1] * fy)

    def click(self, frame):
        """A click at the centre of `frame`, in the screen's points."""
        x, y = self.to_client()((frame["x"] + frame["width"] / 2, frame["y"] + frame["height"] / 2))
        send = self.browser.send
        send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        send("Input.dispatchMouseEvent",
             {"type": "mousePressed", "x": x, "y": y, "button": "left", "buttons": 1, "clickCount": 1})
        send("Input.dispatchMouseEvent",
             {"type": "mouseReleased", "x": x, "y": y, "button": "left", "buttons": 0, "clickCount": 1})

    def ink(self, frame, scale):
        return self.browser.evaluate("screenCheck.ink(%s, %s)" % (json.dumps(frame), json.dumps(scale)))

    def served_region_sum(self, frame, scale):
        return self.browser.evaluate("screenCheck.servedRegionSum(%s, %s)" % (json.dumps(frame), json.dumps(scale)))

    def tile_stats(self, frame, scale):
        """The colours a frame's pixels show and their mean channels."""
        return self.browser.evaluate("screenCheck.tileStats(%s, %s)" % (json.dumps(frame), json.dumps(scale)))

    def glyph_shown(self, frame, scale, png_path):
        """The share of the image file's opaque pixels the canvas shows within `frame`."""
        with open(png_path, "rb") as f:
            url = "data:image/png;base64," + base64.b64encode(f.read()).decode()
        return self.browser.evaluate("screenCheck.glyph(%s, %s, %s, %d)" % (
            json.dumps(frame), json.dumps(scale), json.dumps(url), GLYPH_TOLERANCE))

    def keep_shot(self, what):
        if not self.artefacts:
            return
        try:
            data = self.browser.evaluate("screenCheck.shot()")
            os.makedirs(self.artefacts, exist_ok=True)
            path = os.path.join(self.artefacts, "browser-" + "".join(c if c.isalnum() else "-" for c in what) + ".png")
            with open(path, "wb") as f:
                f.write(base64.b64decode(data.split(",", 1)[1]))
            say("the canvas is in " + path)
        except (CheckFailed, OSError, ValueError):
            pass


def text_of(view):
    return view.get("text", "")


def rows_scenario(page):
    page.canvas_matches_frame("the table")
    _, row = page.wait_for_view(lambda v: '"Row 3"' in text_of(v) and text_of(v).startswith("row "), "Row 3")
    say("Row 3 is at %s" % json.dumps(row["frame"]))
    page.click(row["frame"])
    views, label = page.wait_for_view(lambda v: text_of(v) == 'label "Detail of row 3"', "the detail's label")
    page.canvas_matches_frame("the detail screen")
    dark = page.ink(label["frame"], views["screen"]["scale"])
    if dark < 20:
        page.keep_shot("the detail's label")
        raise CheckFailed("the detail's label has no ink in its frame %s" % json.dumps(label["frame"]))
    if any('"Row 3"' in text_of(v) and text_of(v).startswith("row ") for v in views["views"]):
        raise CheckFailed("the table's rows are still listed: %s" % json.dumps(views)[:4000])
    say("the detail screen shows its label (%d dark pixels) and the views agree" % dark)


def application_scenario(page, browse_menu, images):
    # Once the device answers, the phone opens its stored category: Videos for a new device.
    page.wait_for_view(lambda v: text_of(v).startswith("button ") and '"Videos"' in text_of(v), "the Videos title")
    page.canvas_matches_frame("the key window")
    say("the views list the Videos title")
    if images:
        pictures_step(page, images)
    if browse_menu:
        browse_menu_step(page)
        if images:
            now_playing_step(page, images)
    else:
        say("the browse-menu step is off")


def pictures_step(page, images):
    """The videos list shows each video's thumbnail, a picture of its own
    (a movie frame's many colours, each tile's pixels unlike the next's: a
    placeholder would be the same in every tile), and the menu button its
    glyph, as in the image file."""
    stats = []
    for _ in range(ATTEMPTS):
        seen = page.frames()
        views = page.views()
        scale = views["screen"]["scale"]
        height = views["screen"]["height"]
        # The videos' grid rows that the screen shows whole: three tiles each.
        rows = [v for v in views["views"] if text_of(v).startswith("row 1.") and
                v["frame"]["y"] + v["frame"]["height"] <= height]
        stats = []
        if rows:
            r = rows[0]["frame"]
            side = r["width"] / 3
            for i in range(3):
                tile = {"x": r["x"] + i * side + 8, "y": r["y"] + 4, "width": side - 16, "height": side - 24}
                stats.append(page.tile_stats(tile, scale))
        if len(stats) == 3 and min(t["colours"] for t in stats) >= PICTURE_COLOURS and \
                len(set(t["sum"] for t in stats)) == 3:
            break
        page.next_frame(seen)
    else:
        page.keep_shot("the videos' thumbnails")
        raise CheckFailed("the videos' thumbnails are not pictures of their own: %s" % json.dumps(stats))
    page.keep_shot("the videos list")
    say("the videos list shows thumbnails (%s colours in the first row's pictures)" % [t["colours"] for t in stats])
    views, menu = page.wait_for_view(lambda v: text_of(v) == "button image:icon-menu", "the menu button")
    scale = views["screen"]["scale"]
    png = os.path.join(images, "icon-menu%s.png" % ("" if scale == 1 else "@%dx" % scale))
    share = page.glyph_shown(menu["frame"], scale, png)
    if share < GLYPH_SHARE:
        page.keep_shot("the menu button")
        raise CheckFailed("the menu button shows %.2f of its glyph's pixels" % share)
    say("the menu button shows its glyph (%.2f of its pixels)" % share)


def image_file(images, name, scale):
    return os.path.join(images, "%s%s.png" % (name, "" if scale == 1 else "@%dx" % scale))


def expect_glyph(page, views, view, name, images):
    """The share of the glyph's pixels a button shows, waiting frame by frame: the canvas may
    still show a frame from before the views (a glyph is too small for the whole-canvas compare)."""
    png = image_file(images, name, views["screen"]["scale"])
    for _ in range(ATTEMPTS):
        seen = page.frames()
        share = page.glyph_shown(view["frame"], views["screen"]["scale"], png)
        if share >= GLYPH_SHARE:
            return share
        page.next_frame(seen)
    page.keep_shot("the %s button" % name)
    raise CheckFailed("the %s button shows %.2f of its glyph's pixels" % (name, share))


def now_playing_step(page, images):
    """A song tapped in Music opens Now Playing: its previous, pause and next
    buttons show their glyphs, its cover replaces the placeholder and the
    position moves; a click on pause shows play and the position stands still."""
    _, menu = page.wait_for_view(lambda v: text_of(v) == "button image:icon-menu", "the menu button")
    page.click(menu["frame"])
    _, music = page.wait_for_view(lambda v: text_of(v).startswith("row ") and '"Music"' in text_of(v),
                                  "the browse menu's Music row")
    page.click(music["frame"])
    _, song = page.wait_for_view(lambda v: text_of(v) == 'label "Across the Bay"', "the song Across the Bay")
    page.click(song["frame"])
    views, pause = page.wait_for_view(lambda v: text_of(v) == "button image:media-pauseIcon", "Now Playing's pause")
    page.canvas_matches_frame("Now Playing")
    page.keep_shot("Now Playing")
    shares = {}
    for name in ("media-previous", "media-pauseIcon", "media-next"):
        _, button = page.wait_for_view(lambda v, n=name: text_of(v) == "button image:" + n, "the %s button" % name)
        shares[name] = expect_glyph(page, views, button, name, images)
    say("Now Playing shows previous, pause and next (%s of their glyphs' pixels)" %
        ", ".join("%.2f" % shares[n] for n in ("media-previous", "media-pauseIcon", "media-next")))
    # The song's cover comes from the device after the screen opens, in place of the placeholder, and the
    # backdrop behind the position is blurred from it: the position is watched once the cover is in.
    page.wait_until_gone(lambda v: text_of(v) == 'image "default-music-sq"', "the placeholder of the song's cover")
    page.canvas_matches_frame("Now Playing with the song's cover")
    say("Now Playing shows the song's cover")
    _, slider = page.wait_for_view(lambda v: text_of(v).startswith("slider "), "the position slider")
    scale = views["screen"]["scale"]
    # The slider and the time before it: they move while the song plays.
    track = dict(slider["frame"])
    track["x"] = 0
    track["width"] = slider["frame"]["x"] + slider["frame"]["width"]
    before = page.served_region_sum(track, scale)
    for _ in range(ATTEMPTS):
        page.next_frame(page.frames())
        if page.served_region_sum(track, scale) != before:
            break
    else:
        raise CheckFailed("the position does not move while the song plays")
    say("the position moves while the song plays")
    page.click(pause["frame"])
    views, play = page.wait_for_view(lambda v: text_of(v) == "button image:media-play", "the play button after pause")
    page.canvas_matches_frame("Now Playing paused")
    expect_glyph(page, views, play, "media-play", images)
    # The last position the player told before the pause may still be on its
    # way to the page: the position held is the one that a frame leaves as it was.
    # Read from the frames as the application drew them: a redrawn backdrop of the
    # same picture (the cover set again) comes to the canvas as JPEG of other pixels.
    held = page.served_region_sum(track, scale)
    for _ in range(ATTEMPTS):
        page.next_frame(page.frames())
        now = page.served_region_sum(track, scale)
        if now == held:
            break
        held = now
    # Three seconds of play would move the position by a tenth of the song.
    deadline = time.monotonic() + PAUSE_SECONDS
    while time.monotonic() < deadline:
        page.next_frame(page.frames())
    page.keep_shot("Now Playing paused")
    if page.served_region_sum(track, scale) != held:
        raise CheckFailed("the position moved after pause")
    say("a click on pause shows play and the position stands still")


def browse_menu_step(page):
    """The menu button shows the browse menu's rows drawn; a click on Videos shows the videos list again."""
    # The start-up's loads end with the category's videos listed; until then a load's end may rebuild
    # the action bar, which closes an open menu and drops a click on a button it replaces.
    page.wait_for_view(lambda v: text_of(v).startswith("row 1.0"), "the category's videos")
    _, menu = page.wait_for_view(lambda v: text_of(v) == "button image:icon-menu", "the menu button")
    page.click(menu["frame"])
    menu_row = lambda v: text_of(v).startswith("row ") and '"Videos"' in text_of(v) and '"7"' in text_of(v)
    page.wait_for_view(menu_row, "the browse menu's Videos row")
    page.canvas_matches_frame("the browse menu")
    views, videos = page.wait_for_view(menu_row, "the browse menu's Videos row")
    if page.ink(videos["frame"], views["screen"]["scale"]) < 20:
        page.keep_shot("the browse menu")
        raise CheckFailed("the browse menu's row %s is not drawn" % text_of(videos))
    page.click(videos["frame"])
    page.wait_for_view(lambda v: text_of(v).startswith("button ") and '"Videos"' in text_of(v), "the videos list's title")
    views, first = page.wait_for_view(lambda v: text_of(v).startswith("row 1.0"), "the videos list's first video")
    page.canvas_matches_frame("the videos list")
    if page.ink(first["frame"], views["screen"]["scale"]) < 20:
        raise CheckFailed("the videos list's first row is not drawn")
    say("a click on Videos in the browse menu showed the videos list: %s" % text_of(first))

def drawn_view(page, predicate, what):
    """A view the page lists whose frame the canvas shows drawn (more than a flat colour), waiting frame by frame."""
    stats = None
    for _ in range(ATTEMPTS):
        seen = page.frames()
        views, view = page.wait_for_view(predicate, what)
        stats = page.tile_stats(view["frame"], views["screen"]["scale"])
        if stats["colours"] >= 3:
            return views, view
        page.next_frame(seen)
    page.keep_shot(what)
    raise CheckFailed("%s is listed but not drawn: %s" % (what, json.dumps(stats)))


def open_from_menu(page, steps, title, what):
    """Clicks the drawn views of `steps` in turn; then the screen titled `title` is drawn and equals the frame."""
    for predicate, name in steps:
        settle(page, 600)
        click_drawn(page, predicate, name)
    _, shown = drawn_view(page, title, what)
    page.canvas_matches_frame(what)
    say("%s opened from the browse menu: %s drawn" % (what, text_of(shown)))


def menus_scenario(page, images):
    button = lambda text: (lambda v: text_of(v) == text)
    row = lambda name: (lambda v: text_of(v).startswith("row ") and '"%s"' % name in text_of(v))
    # Once the device answers, the phone opens its stored category; its back is the way to the browse menu.
    page.wait_for_view(lambda v: text_of(v).startswith("row 1.0"), "the category's videos")
    settle(page)
    views, menu = drawn_view(page, button("button image:icon-menu"), "the menu button")
    expect_glyph(page, views, menu, "icon-menu", images)
    page.click(menu["frame"])
    drawn_view(page, row("Videos"), "the browse menu's Videos row")
    # Settings, in the menu's More.
    open_from_menu(page, [(button("button image:icon-more"), "the More button"), (row("Settings"), "More's Settings")],
                   row("Application Settings"), "Settings")
    # The bar draws its Close at its right end: the click goes where that text is drawn.
    views, bar = drawn_view(page, lambda v: text_of(v).startswith("navigation bar: ") and "[Close]" in text_of(v),
                            "the settings' bar")
    close = {"x": bar["frame"]["x"] + bar["frame"]["width"] - 70, "y": bar["frame"]["y"], "width": 60,
             "height": bar["frame"]["height"]}
    if page.tile_stats(close, views["screen"]["scale"])["colours"] < 3:
        page.keep_shot("the settings' Close")
        raise CheckFailed("the settings' Close is not drawn at the bar's right end")
    page.click(close)
    page.wait_until_gone(row("Application Settings"), "the settings")
    drawn_view(page, row("Videos"), "the browse menu after Settings")
    # The bell.
    open_from_menu(page, [(button_starting("button image:icon-notif"), "the bell")],
                   button("button image:icon-dismiss"), "the notifications")
    settle(page)
    click_drawn(page, button_starting("button image:icon-notif"), "the bell again")
    page.wait_until_gone(button("button image:icon-dismiss"), "the notifications")
    drawn_view(page, row("Videos"), "the browse menu after the notifications")
    # Search: the menu itself offers none; the Videos row leads to the list whose More has it.
    open_from_menu(page, [(row("Videos"), "the browse menu's Videos row"),
                          (button("button image:icon-more"), "the list's More button"),
                          (row("Search"), "More's Search")],
                   lambda v: text_of(v).startswith("field ") and "Search videos" in text_of(v), "Search")


def button_starting(prefix):
    return lambda v: text_of(v).startswith(prefix)


def click_view(page, predicate, what):
    views, view = page.wait_for_view(predicate, what)
    page.click(view["frame"])
    return views, view


def settle(page, ms=1200):
    """Frames drawn until the screen has been still a while (a list after its page, a menu after its animation)."""
    sleep_ms(page, ms)


def drag(page, start, end, steps=12, modifiers=0):
    """The mouse pressed at `start`, moved to `end` in steps a frame apart, released; points on the screen."""
    client = page.to_client()
    send = page.browser.send

    def at(p):
        x, y = client(p)
        return {"x": x, "y": y, "modifiers": modifiers}
    send("Input.dispatchMouseEvent", dict(at(start), type="mouseMoved"))
    send("Input.dispatchMouseEvent", dict(at(start), type="mousePressed", button="left", buttons=1, clickCount=1))
    for i in range(1, steps + 1):
        p = (start[0] + (end[0] - start[0]) * i / steps, start[1] + (end[1] - start[1]) * i / steps)
        sleep_ms(page, 16)
        send("Input.dispatchMouseEvent", dict(at(p), type="mouseMoved", button="left", buttons=1))
    send("Input.dispatchMouseEvent", dict(at(end), type="mouseReleased", button="left", buttons=0, clickCount=1))


def centre_colour(page, size, scale):
    """The mean colour of a small square at the screen's centre."""
    frame = {"x": size[0] / 2 - 10, "y": size[1] / 2 - 10, "width": 20, "height": 20}
    return page.tile_stats(frame, scale)["mean"]


def differs(a, b, by=40):
    return sum(abs(x - y) for x, y in zip(a, b)) > by


def wait_for_colour(page, size, scale, predicate, what):
    for _ in range(ATTEMPTS):
        seen = page.frames()
        colour = centre_colour(page, size, scale)
        if predicate(colour):
            return colour
        page.next_frame(seen)
    page.keep_shot(what)
    raise CheckFailed("%s: the screen's centre shows %s" % (what, json.dumps(colour)))


def input_scenario(page):
    # A row by its text, or the label in it that shows the name.
    row = lambda name: (lambda v: text_of(v).startswith(("row ", "label ")) and name in text_of(v))
    page.wait_for_view(lambda v: text_of(v).startswith("row 1.0"), "the category's videos")
    settle(page)
    # 1. Create Folder in the device's Documents, the name typed on the page's keyboard.
    click_view(page, lambda v: text_of(v) == "button image:icon-menu", "the menu button")
    settle(page)
    click_view(page, row('"On SimDrive"'), "the device's folders row")
    settle(page)
    click_view(page, row('"Documents"'), "the Documents folder")
    page.wait_for_view(row('"Budget 2021.txt"'), "the Documents listing")
    settle(page, 2000)
    click_view(page, lambda v: text_of(v) == "button image:icon-more", "the More button")
    settle(page)
    click_view(page, row('"Create Folder"'), "the Create Folder row")
    views, _ = page.wait_for_view(lambda v: text_of(v).startswith("alert ") and 'field "" (editing)' in text_of(v),
                                  "the alert's field, editing")
    scale = views["screen"]["scale"]
    buttons = {text_of(v): v["frame"] for v in views["views"] if text_of(v) in ('button "Cancel"', 'button "Confirm"')}
    if len(buttons) != 2:
        raise CheckFailed("the alert's buttons are not among the views: %s" % json.dumps(views)[:3000])
    cancel, confirm = buttons['button "Cancel"'], buttons['button "Confirm"']
    # The field lies across the alert just above its buttons.
    field = {"x": cancel["x"] + 10, "y": cancel["y"] - 40, "width": confirm["x"] + confirm["width"] - cancel["x"] - 20,
             "height": 32}
    settle(page)
    empty = page.ink(field, scale)
    send = page.browser.send
    send("Input.insertText", {"text": "Trips 2024"})
    for kind in ("rawKeyDown", "keyUp"):
        send("Input.dispatchKeyEvent", {"type": kind, "key": "Backspace", "code": "Backspace",
                                        "windowsVirtualKeyCode": 8, "nativeVirtualKeyCode": 8})
    send("Input.insertText", {"text": "5"})
    page.wait_for_view(lambda v: text_of(v).startswith("alert ") and 'field "Trips 2025" (editing)' in text_of(v),
                       "the typed name")
    page.canvas_matches_frame("the typed name")
    typed = page.ink(field, scale)
    if typed < empty + 40:
        page.keep_shot("the typed name")
        raise CheckFailed("the field's text is not drawn: %d dark pixels, %d when empty" % (typed, empty))
    say("Create Folder's field shows the typed name (%d dark pixels, %d when empty)" % (typed, empty))
    confirm_row(page)
    page.wait_for_view(row('"Budget 2021.txt"'), "the Documents listing after the folder")
    say("the folder was confirmed")

    # 2. The photo viewer: the next photo after a drag.
    settle(page)
    click_view(page, lambda v: text_of(v) == "button image:arrow-back", "the back arrow")
    settle(page)
    click_view(page, row('"Photos"'), "the Photos folder")
    page.wait_for_view(row('"Garden.png"'), "the photos listing")
    settle(page)
    views, _ = click_view(page, row('"Garden.png"'), "the Garden photo")
    size = (views["screen"]["width"], views["screen"]["height"])
    first = wait_for_colour(page, size, scale, lambda c: sum(c) > 60, "the first photo")
    settle(page)
    first = centre_colour(page, size, scale)
    drag(page, (size[0] - 30, size[1] / 2), (30, size[1] / 2 + 6))
    second = wait_for_colour(page, size, scale, lambda c: sum(c) > 60 and differs(c, first), "the next photo")
    settle(page, 1500)
    second = centre_colour(page, size, scale)
    if not differs(second, first):
        page.keep_shot("the next photo")
        raise CheckFailed("the drag left the photo as it was: %s" % json.dumps(second))
    say("the photo viewer shows the next photo after a drag (%s, then %s)" % (json.dumps(first), json.dumps(second)))

    # 3. The device turned: the screen drawn in landscape.
    page.browser.evaluate("document.querySelector('#turn button[data-orientation=landscapeLeft]').click(), true")
    for _ in range(ATTEMPTS):
        seen = page.frames()
        shape = page.browser.evaluate("({w: document.getElementById('screen').width, "
                                      "h: document.getElementById('screen').height})")
        if shape["w"] > shape["h"]:
            break
        page.next_frame(seen)
    else:
        page.keep_shot("the turned screen")
        raise CheckFailed("the screen did not turn: %s" % json.dumps(shape))
    page.canvas_matches_frame("the turned screen")
    views = page.views()
    turned = (views["screen"]["width"], views["screen"]["height"])
    colour = wait_for_colour(page, turned, scale, lambda c: sum(c) > 60, "the turned photo")
    say("the turned device shows the landscape layout (%dx%d pixels, the photo at its centre %s)" % (
        shape["w"], shape["h"], json.dumps(colour)))


def confirm_row(page):
    """A click on the alert's Confirm action, where the alert draws it."""
    views = page.views()
    for v in views["views"]:
        if text_of(v) == 'button "Confirm"':
            page.click(v["frame"])
            return
    raise CheckFailed("no Confirm among the views: %s" % json.dumps(views)[:3000])



def sleep_ms(page, ms):
    # The page's own timer: the browser keeps running while the driver waits.
    page.browser.evaluate("new Promise(r => setTimeout(r, %d))" % ms)


def sound_state(page):
    return page.browser.evaluate("screenCheck.sound()")


def wait_for_sound(page, what, grows=True):
    """Until the worklet's count of samples played grows (or, with grows False, stays put over a second)."""
    last = sound_state(page)["played"]
    for _ in range(ATTEMPTS):
        sleep_ms(page, 500)
        now = sound_state(page)["played"]
        if grows and now > last:
            return now
        if not grows and now == last:
            sleep_ms(page, 500)
            if sound_state(page)["played"] == now:
                return now
        last = now
    raise CheckFailed("%s: the samples played %s: %s" % (what, "never grew" if grows else "kept growing",
                                                        json.dumps(sound_state(page))))


def media_scenario(page):
    page.wait_for_view(lambda v: text_of(v).startswith("row 1.0"), "the category's videos")
    _, first = page.wait_for_view(lambda v: text_of(v).startswith("row 1.0"), "the first video")
    # The click is also the interaction the browser wants before it plays sound.
    page.click(first["frame"])
    views, movie = page.wait_for_view(lambda v: text_of(v) == "movie playing", "the playing movie")
    scale = views["screen"]["scale"]
    state = sound_state(page)
    if not state or not state["on"]:
        raise CheckFailed("the page's sound did not start with the click: %s" % json.dumps(state))
    # The test pattern is 4:3, fitted to the width and centred.
    screen = views["screen"]
    height = screen["width"] * 3 / 4
    picture = {"x": 0, "y": screen["height"] / 2 - height / 2, "width": screen["width"], "height": height}
    inner = {"x": picture["x"] + 20, "y": picture["y"] + 20, "width": picture["width"] - 40,
             "height": picture["height"] - 40}
    # Its first picture comes a little after the screen.
    for _ in range(ATTEMPTS):
        seen = page.frames()
        if page.browser.evaluate("screenCheck.regionLook(%s, %s)" % (json.dumps(inner), scale))["colourful"] >= 0.2:
            break
        page.next_frame(seen)
    shots = []
    for _ in range(3):
        seen = page.frames()
        page.next_frame(seen)
        sleep_ms(page, 250)
        shots.append(page.browser.evaluate("screenCheck.regionLook(%s, %s)" % (json.dumps(inner), scale)))
    moving = sum(1 for a, b in zip(shots, shots[1:]) if a["sample"] != b["sample"])
    if moving < 2:
        page.keep_shot("the movie")
        raise CheckFailed("the movie's pictures do not move: %d of 2 changes" % moving)
    if min(s["colourful"] for s in shots) < 0.2:
        page.keep_shot("the movie")
        raise CheckFailed("the movie's rectangle lacks the pattern's colours: %s" %
                          [round(s["colourful"], 3) for s in shots])
    say("the movie moves on the canvas (%d of 2 shots differ, %.0f%% of its pixels in colour)" %
        (moving, 100 * min(s["colourful"] for s in shots)))
    page.keep_shot("the movie playing")
    played = wait_for_sound(page, "the movie's sound")
    say("the page plays the movie's sound (%d samples so far)" % played)
    sync_step(page, picture, scale)
    # The controls shown at the start go after a few seconds; a tap brings them back.
    page.wait_for_view(lambda v: text_of(v) == "movie playing" and True, "the movie")
    for _ in range(ATTEMPTS):
        if not any(text_of(v) == 'button "Done"' for v in page.views()["views"]):
            break
        sleep_ms(page, 500)
    page.click(movie["frame"])
    _, pause = page.wait_for_view(lambda v: text_of(v) == 'button "Pause"', "the pause button")
    page.wait_for_view(lambda v: text_of(v) == 'button "Done"', "the Done button")
    page.keep_shot("the movie's controls")
    say("a tap shows the movie's controls")
    page.click(pause["frame"])
    page.wait_for_view(lambda v: text_of(v) == 'button "Play"', "the play button after the pause")
    stopped = wait_for_sound(page, "the paused movie's sound", grows=False)
    say("the pause stopped the sound (%d samples played)" % stopped)
    _, done = page.wait_for_view(lambda v: text_of(v) == 'button "Done"', "the Done button")
    page.click(done["frame"])
    page.wait_for_view(lambda v: text_of(v).startswith("row 1.0"), "the videos list after Done")
    if any(text_of(v).startswith("movie ") for v in page.views()["views"]):
        raise CheckFailed("the movie is still on screen after Done")
    say("Done returned to the videos list")
    song_step(page)


# Sound and picture heard and seen together within this (seconds), the median of the readings.
SYNC_TOLERANCE = 0.1
SYNC_READINGS = 15


def sync_step(page, picture, scale):
    """The sound heard and the picture shown tell the same media time, within SYNC_TOLERANCE."""
    band = {"x": picture["x"], "y": picture["y"], "width": picture["width"], "height": picture["height"] * 16 / 240}
    gaps = []
    # In the order read: the gap and the sound the page held then (frames), to tell a queue from a clock.
    read = []
    for _ in range(SYNC_READINGS * 2):
        reading = page.browser.evaluate("screenCheck.sync(%s, %s)" % (json.dumps(band), scale))
        # A frame shows for 40 ms: its middle against the sound.
        if reading["audio"] >= 0 and reading["video"] > 0:
            gaps.append(reading["audio"] - (reading["video"] + 0.02))
            read.append("%+.0f/%d" % (gaps[-1] * 1e3, reading["queued"]))
        if len(gaps) >= SYNC_READINGS:
            break
        sleep_ms(page, 97)
    if len(gaps) < SYNC_READINGS:
        raise CheckFailed("the page told the sound's and the picture's times only %d times" % len(gaps))
    gaps.sort()
    median = gaps[len(gaps) // 2]
    if abs(median) > SYNC_TOLERANCE:
        page.keep_shot("the movie out of sync")
        raise CheckFailed("the sound is %.0f ms %s the picture (readings in ms / frames held, in order: %s; "
                          "%d frames dropped late)" % (abs(median) * 1e3, "ahead of" if median > 0 else "behind",
                                                       " ".join(read), reading["dropped"]))
    say("the sound and the picture keep together: the sound %+.0f ms from the picture (median of %d, %+.0f to "
        "%+.0f; %d frames dropped late)" % (median * 1e3, len(gaps), gaps[0] * 1e3, gaps[-1] * 1e3,
                                            reading["dropped"]))


def now_playing_play_button(page):
    for _ in range(ATTEMPTS):
        views = page.views()["views"]
        if any(text_of(v) == 'label "0:00"' or text_of(v).startswith('label "0:0') for v in views):
            buttons = [v for v in views if text_of(v).startswith("button") and
                       abs(v["frame"]["width"] - 44) < 1 and abs(v["frame"]["height"] - 44) < 1]
            rows = {}
            for b in buttons:
                rows.setdefault(round(b["frame"]["y"]), []).append(b)
            for row in rows.values():
                if len(row) == 5:
                    return sorted(row, key=lambda b: b["frame"]["x"])[2]
        sleep_ms(page, 250)
    page.keep_shot("now playing")
    raise CheckFailed("Now Playing shows no row of five buttons: %s" % json.dumps(page.views())[:3000])


def song_step(page):
    """A song tapped in Music sounds until its sequence ends."""
    _, menu = page.wait_for_view(lambda v: text_of(v) == "button image:icon-menu", "the menu button")
    page.click(menu["frame"])
    _, music = page.wait_for_view(lambda v: text_of(v).startswith("row ") and '"Music"' in text_of(v),
                                  "the browse menu's Music row")
    page.click(music["frame"])
    _, song = page.wait_for_view(lambda v: text_of(v) == 'label "Across the Bay"', "the first song")
    before = sound_state(page)["played"]
    page.click(song["frame"])
    wait_for_sound(page, "the song's sound")
    # Now Playing's transport is a row of five buttons; play and pause is the middle one.
    play = now_playing_play_button(page)
    page.click(play["frame"])
    paused = wait_for_sound(page, "the paused song", grows=False)
    say("the pause stopped the song's sound (%d samples played)" % paused)
    page.click(play["frame"])
    played = wait_for_sound(page, "the song played again")
    say("play sounded the song again (%d samples played)" % played)
    ended = wait_for_sound(page, "the ended songs", grows=False)
    if ended <= before:
        raise CheckFailed("the songs played no samples")
    say("the songs sounded (%d samples) and the count stopped at their end" % (ended - before))
    del played


def wait_for_one_of(page, predicates, what):
    """The views and the index of the first of `predicates` one of them satisfies, frame by frame."""
    for _ in range(ATTEMPTS * 2):
        seen = page.frames()
        views = page.views()
        for i, predicate in enumerate(predicates):
            if any(predicate(v) for v in views["views"]):
                return views, i
        page.next_frame(seen)
    page.keep_shot(what)
    raise CheckFailed("%s: not among the views: %s" % (what, json.dumps(views)[:4000]))


def bar_item_frame(frame):
    """Where a navigation bar draws its right item: its right end."""
    return {"x": frame["x"] + frame["width"] - 70, "y": frame["y"] + 6, "width": 60, "height": frame["height"] - 12}


def click_drawn(page, predicate, what, where=None):
    """A click on a view whose text is drawn (something drawn over the ground of its frame)."""
    # The canvas may still show a frame from before the views (a menu sliding in).
    for _ in range(ATTEMPTS):
        seen = page.frames()
        views, view = page.wait_for_view(predicate, what)
        scale = views["screen"]["scale"]
        frame = where(view["frame"]) if where else view["frame"]
        if drawn_share(page, frame, scale) > 0.01:
            page.click(frame)
            return views, view
        page.next_frame(seen)
    page.keep_shot(what)
    raise CheckFailed("%s is not drawn in its frame %s" % (what, json.dumps(frame)))


def drawn_share(page, frame, scale):
    """How much of a frame differs from its own most common colour: text or a glyph drawn there."""
    return page.browser.evaluate("screenCheck.drawn(%s, %s)" % (json.dumps(frame), json.dumps(scale)))


def click_until(page, predicate, what, done, done_what, tries=8, where=None):
    """Clicks the view `predicate` finds until the views satisfy `done` (a list of views to a bool), as a
    person clicks again when a screen that has just appeared (it takes no touch for half a second) ignored it."""
    for _ in range(tries):
        click_drawn(page, predicate, what, where)
        for _ in range(6):
            seen = page.frames()
            views = page.views()
            if done(views["views"]):
                return views
            page.next_frame(seen)
    page.keep_shot(done_what)
    raise CheckFailed("%s: a click on %s did not bring it: %s" % (done_what, what, json.dumps(page.views())[:4000]))


def has(text):
    return lambda views: any(text_of(v) == text for v in views)


def tablet_scenario(page):
    """The tablet as scripts/run starts it: the first run's cards walked through, More > Filter narrowing
    the videos, the bell's panel listing the rows its badge counts."""
    views = page.views()
    screen = views["screen"]
    if screen["width"] <= screen["height"]:
        raise CheckFailed("the tablet is not in landscape: %s" % json.dumps(screen))
    shape = page.browser.evaluate("screenCheck.box()")
    say("the tablet's %dx%d points are drawn %dx%d on the page" % (screen["width"], screen["height"],
                                                                    shape["width"], shape["height"]))
    # 1. The first run's cards, read one by one as a person reads them (Next once each has come to rest), to
    # their Done. The connect card shows while the drive is not yet connected and moves on once it is.
    next_button = lambda v: text_of(v) == 'button "Next"'
    # The last card's Done is its navigation bar's right item, which the bar draws itself.
    done_button = lambda v: text_of(v).startswith("navigation bar: ") and text_of(v).endswith("[Done]")
    connect_card = lambda v: text_of(v) == 'button "Browse the local content"'
    video = lambda v: "Alpine Crossing" in text_of(v)
    page.wait_for_view(next_button, "the first card's Next")
    say("the first card shows: %s" % ", ".join(text_of(v) for v in page.views()["views"] if text_of(v).startswith("label ")))
    settle(page, 3000)
    for _ in range(12):
        views, which = wait_for_one_of(page, [done_button, connect_card, next_button, video], "a card")
        if which != 2:
            break
        before = json.dumps([text_of(v) for v in views["views"]])
        click_until(page, next_button, "the card's Next",
                    lambda vs, b=before: json.dumps([text_of(v) for v in vs]) != b, "the next card")
        settle(page, 1500)
    else:
        raise CheckFailed("the cards never reached their end")
    if which == 1:
        views, which = wait_for_one_of(page, [done_button, video], "the cards after the drive's connection")
    if which == 0:
        views, bar = page.wait_for_view(done_button, "the last card's Done")
        click_until(page, done_button, "the last card's Done", lambda vs: not any(done_button(v) for v in vs),
                    "the cards gone", where=bar_item_frame)
    say("the first run's cards came and went")
    # The bell's lesson, when it shows, lies over the screen and takes its touches: its close button ends it.
    page.wait_for_view(lambda v: "Alpine Crossing" in text_of(v), "the videos")
    settle(page, 2000)
    lesson = lambda v: text_of(v) == "button image:button-close-ol"
    if any(lesson(v) for v in page.views()["views"]):
        click_until(page, lesson, "the lesson's close button", lambda vs: not any(lesson(v) for v in vs),
                    "the screen after the lesson")
        settle(page)
    more = lambda v: text_of(v) == "button image:icon-more"

    # 2. More > Filter > Genre > Nature, Done: the header and the narrowed list.
    click_until(page, more, "More", lambda vs: any('"Filter"' in text_of(v) for v in vs), "More's menu")
    click_until(page, lambda v: text_of(v).startswith(("row ", "label ")) and '"Filter"' in text_of(v),
                "More's Filter", has('label "Genre"'), "the filter screen")
    page.keep_shot("the tablet's filter screen")
    click_until(page, lambda v: text_of(v) == 'label "Genre"', "Genre", has('label "Nature"'), "the genres")
    click_until(page, lambda v: text_of(v) == 'label "Nature"', "Nature",
                lambda vs: any("(checkmark)" in text_of(v) for v in vs), "Nature chosen")
    click_until(page, lambda v: text_of(v) == 'button "Done"', "the filter's Done",
                lambda vs: not any(text_of(v) == 'label "Genre"' for v in vs) and
                any("Evening Storm" in text_of(v) for v in vs), "the filtered videos")
    views = page.wait_until_gone(lambda v: "Alpine Crossing" in text_of(v), "the videos outside the filter")
    if not any(text_of(v) == 'label "Nature"' for v in views["views"]):
        raise CheckFailed("the filters header does not show the chosen genre: %s" % json.dumps(views)[:3000])
    page.canvas_matches_frame("the filtered videos")
    page.keep_shot("the tablet's filtered videos")
    say("the filter narrowed the videos: %s" % ", ".join(
        text_of(v) for v in views["views"] if "Evening Storm" in text_of(v) or "Glacier Walk" in text_of(v)))

    # 3. The bell: the panel's rows are as many as the badge counts.
    views, bell = page.wait_for_view(lambda v: text_of(v).startswith("button image:icon-notif badge "), "the bell")
    badge = int(text_of(bell).split('badge "', 1)[1].split('"', 1)[0])
    rows_before = set(json.dumps(v) for v in views["views"] if text_of(v).startswith("row "))
    views = click_until(page, lambda v: text_of(v).startswith("button image:icon-notif"), "the bell",
                        lambda vs: any(text_of(v).startswith("row ") and json.dumps(v) not in rows_before
                                       for v in vs), "the notifications panel")
    settle(page)
    views = page.views()
    rows = [v for v in views["views"] if text_of(v).startswith("row ") and json.dumps(v) not in rows_before]
    page.keep_shot("the tablet's notifications panel")
    if len(rows) != badge:
        raise CheckFailed("the panel lists %d rows under a badge of %d: %s" % (
            len(rows), badge, json.dumps([text_of(v) for v in rows])))
    say("the bell's panel lists the rows its badge counts (%d)" % badge)
def click_shown(page, predicate, what):
    """A click on a view whose text the canvas shows there: more than one colour where the views list it (an
    extension's bar draws a title in one colour on its own)."""
    for _ in range(ATTEMPTS):
        seen = page.frames()
        views, view = page.wait_for_view(predicate, what)
        if page.tile_stats(view["frame"], views["screen"]["scale"])["colours"] >= 2:
            page.click(view["frame"])
            return views, view
        page.next_frame(seen)
    page.keep_shot(what)
    raise CheckFailed("%s is listed but not drawn" % what)


def click_shown_until(page, predicate, what, after, after_what, tries=3):
    """A click on a drawn view, repeated while the screen does not move on to `after`: a click that lands
    while a screen still slides, or before an extension's screen took its new place, finds nothing there."""
    for attempt in range(tries):
        click_shown(page, predicate, what)
        try:
            return page.wait_for_view(after, after_what)
        except CheckFailed:
            if attempt + 1 == tries:
                raise
            say("%s: clicked again" % what)


def press_home(page):
    """The page's Home button under the screen, then the home screen as drawn. A sheet still sliding
    away is let go first: while one is up, the button leaves the app in front as it is."""
    settle(page)
    page.browser.evaluate("document.getElementById('home').click(), true")
    page.wait_for_view(lambda v: text_of(v) == 'button "Files"', "the home screen's Files")
    settle(page)


def extensions_scenario(page):
    # A row by its text, or the label in it that shows the name (the picker's cells).
    row = lambda name: (lambda v: text_of(v).startswith(("row ", "label ")) and '"%s"' % name in text_of(v))
    button = lambda name: (lambda v: text_of(v) == 'button "%s"' % name)
    # Inside an extension's screen, where the page lists what its process drew.
    holds = lambda text: (lambda v: text in text_of(v) and not text_of(v).startswith('extension "'))
    page.wait_for_view(lambda v: text_of(v).startswith("row 1.0"), "the category's videos")
    settle(page)

    # 1. Photos > the photo > Share > the share extension's sheet > a folder > Save.
    press_home(page)
    click_shown_until(page, button("Photos"), "the home screen's Photos", row("Sunset.png"), "the photo's row")
    settle(page)
    bar = lambda v: text_of(v).startswith("navigation bar: ") and "[Share]" in text_of(v)
    click_shown_until(page, row("Sunset.png"), "the photo's row", bar, "the photo's bar")
    settle(page)
    # The bar draws its Share at its right end: the click goes where that text is drawn.
    for attempt in range(3):
        views, shown = drawn_view(page, bar, "the photo's bar")
        share = {"x": shown["frame"]["x"] + shown["frame"]["width"] - 64, "y": shown["frame"]["y"], "width": 56,
                 "height": shown["frame"]["height"]}
        if page.tile_stats(share, views["screen"]["scale"])["colours"] < 3:
            page.keep_shot("the photo's Share")
            raise CheckFailed("the photo's Share is not drawn at the bar's right end")
        page.click(share)
        try:
            page.wait_for_view(button("Pelloran"), "the sheet's Pelloran")
            break
        except CheckFailed:
            if attempt == 2:
                raise
    settle(page)
    click_shown_until(page, button("Pelloran"), "the sheet's Pelloran", holds("Choose a Different Folder"),
                "the share extension's drawn screen")
    say("the share sheet shows the share extension's drawn screen")
    settle(page)
    click_shown_until(page, holds("Choose a Different Folder"), "the extension's Choose a Different Folder", row("Photos"),
                "the extension's device folders")
    settle(page)
    click_shown_until(page, row("Photos"), "the extension's Photos folder", holds("Beach.png"), "the Photos folder's files")
    settle(page)
    click_shown_until(page, holds('"Choose"'), "the extension's Choose", holds('"Save"'), "the extension's Save")
    settle(page)
    click_shown(page, holds('"Save"'), "the extension's Save")
    page.wait_until_gone(lambda v: text_of(v).startswith('extension "'), "the share extension's screen")
    page.wait_for_view(bar, "the photo again")
    say("the photo was saved through the share extension's sheet")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--url", required=True)
    parser.add_argument("--scenario", required=True,
                        choices=["rows", "application", "media", "input", "menus", "tablet", "extensions"])
    parser.add_argument("--browse-menu", action="store_true")
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--artefacts", default="")
    parser.add_argument("--images", default="", help="the drawn images' folder: check the pictures against them")
    args = parser.parse_args()

    chromium = args.chromium if os.path.isabs(args.chromium) else shutil.which(args.chromium)
    if not chromium or not os.access(chromium, os.X_OK):
        say("FAILED: no browser at %s (scripts/install-deps installs chromium)" % args.chromium)
        return 2
    profile = tempfile.mkdtemp(prefix="screen-browser-")
    log_path = os.path.join(profile, "browser.log")
    browser = None
    status = 1
    try:
        browser = Browser(chromium, os.path.join(profile, "profile"), log_path)
        page = Page(browser, args.url, args.artefacts)
        page.open()
        if args.scenario == "rows":
            rows_scenario(page)
        elif args.scenario == "media":
            media_scenario(page)
        elif args.scenario == "input":
            input_scenario(page)
        elif args.scenario == "menus":
            menus_scenario(page, args.images)
        elif args.scenario == "tablet":
            tablet_scenario(page)
        elif args.scenario == "extensions":
            extensions_scenario(page)
        else:
            application_scenario(page, args.browse_menu, args.images)
        say("passed")
        status = 0
    except CheckFailed as failure:
        say("FAILED: %s" % failure)
        if browser:
            for line in browser.console[-20:]:
                say("page console: " + line)
    finally:
        if browser:
            browser.close()
            if status != 0:
                with open(log_path, "rb") as log:
                    for line in log.read().decode(errors="replace").splitlines()[-20:]:
                        say("browser: " + line)
        shutil.rmtree(profile, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
