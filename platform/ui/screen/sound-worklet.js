// The page's sound device: one queue of samples per stream of the
// application, mixed; a stream starts once a little is queued, so that the
// samples' arrival may jitter, and drops what it holds when told. The
// application sends samples as they are due, so what a stream never ran
// below for a while is late (a burst, or this thread or the device held up):
// its oldest go unheard rather than play on behind the picture.
const STREAM_START_FRAMES = 2048;  // about 46 ms at 44.1 kHz
const STREAM_SPARE_FRAMES = 1024;  // about 23 ms kept against the jitter
const STREAM_WATCH_FRAMES = 11025;  // about 250 ms
const REPORT_EVERY_FRAMES = 2205;  // about 50 ms

class PelloranSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.streams = new Map();
    this.played = 0;
    this.sinceReport = 0;
    this.mediaTime = -1;
    this.dropped = 0;
    this.port.onmessage = (event) => this.take(event.data);
  }

  stream(id) {
    let s = this.streams.get(id);
    if (!s) {
      s = { chunks: [], offset: 0, queued: 0, started: false, mediaTime: -1, lowest: Infinity, watched: 0 };
      this.streams.set(id, s);
    }
    return s;
  }

  take(message) {
    if (message.event === 'flush' || message.event === 'end') {
      this.streams.delete(message.stream);
      return;
    }
    const s = this.stream(message.stream);
    s.chunks.push({ samples: message.samples, mediaTime: message.mediaTime });
    s.queued += message.samples.length / 2;
  }

  dropOldest(s, frames) {
    while (frames > 0 && s.chunks.length > 0) {
      const left = s.chunks[0].samples.length / 2 - s.offset;
      const n = Math.min(left, frames);
      s.offset += n;
      s.queued -= n;
      this.dropped += n;
      frames -= n;
      if (n === left) {
        s.chunks.shift();
        s.offset = 0;
      }
    }
  }

  // What the stream held at its lowest over the last while, less the spare, is dropped.
  watch(s, frames) {
    s.lowest = Math.min(s.lowest, s.queued);
    s.watched += frames;
    if (s.watched < STREAM_WATCH_FRAMES) return;
    if (s.lowest > STREAM_SPARE_FRAMES) this.dropOldest(s, s.lowest - STREAM_SPARE_FRAMES);
    s.lowest = Infinity;
    s.watched = 0;
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || outputs[0][0];
    const frames = left.length;
    left.fill(0);
    if (right !== left) right.fill(0);
    let heard = false;
    for (const s of this.streams.values()) {
      if (!s.started && s.queued < STREAM_START_FRAMES) continue;
      s.started = true;
      let i = 0;
      while (i < frames && s.chunks.length > 0) {
        const chunk = s.chunks[0];
        const samples = chunk.samples;
        const available = samples.length / 2 - s.offset;
        const n = Math.min(available, frames - i);
        for (let k = 0; k < n; k++) {
          const at = (s.offset + k) * 2;
          left[i + k] += samples[at] / 32768;
          right[i + k] += samples[at + 1] / 32768;
        }
        this.mediaTime = chunk.mediaTime + (s.offset + n) / sampleRate;
        s.offset += n;
        s.queued -= n;
        i += n;
        if (s.offset * 2 >= samples.length) {
          s.chunks.shift();
          s.offset = 0;
        }
      }
      if (i > 0) heard = true;
      // Run dry: it starts again once enough is queued.
      if (s.chunks.length === 0) {
        s.started = false;
        s.lowest = Infinity;
        s.watched = 0;
      } else {
        this.watch(s, frames);
      }
      if (i > 0) this.played += i;
    }
    this.sinceReport += frames;
    if (this.sinceReport >= REPORT_EVERY_FRAMES) {
      this.sinceReport = 0;
      let queued = 0;
      for (const s of this.streams.values()) queued += s.queued;
      this.port.postMessage({ played: this.played, playing: heard, mediaTime: this.mediaTime, at: currentTime,
                              queued: queued, dropped: this.dropped });
    }
    return true;
  }
}

registerProcessor('pelloran-sound', PelloranSound);
