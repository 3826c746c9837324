// The page's sound: what the application's players play comes as PCM over
// the screen's socket and plays through an AudioWorklet, from the first
// click or key on the page (browsers start sound only after one), with a
// mute button and a volume of the page's own. Moving pictures need nothing
// here: they are frames like the others.
(function () {
  'use strict';
  const RATE = 44100;
  const controls = document.createElement('div');
  controls.id = 'sound';
  controls.style.cssText = 'display: flex; gap: 8px; align-items: center; margin-bottom: 12px;';
  const mute = document.createElement('button');
  mute.id = 'mute';
  mute.textContent = 'Mute';
  const volume = document.createElement('input');
  volume.id = 'volume';
  volume.type = 'range';
  volume.min = '0';
  volume.max = '100';
  volume.value = '80';
  volume.title = 'Volume';
  const note = document.createElement('span');
  note.id = 'sound-state';
  note.textContent = 'sound starts at your first click';
  controls.append(mute, volume, note);
  document.body.appendChild(controls);

  let context = null;
  let node = null;
  let gain = null;
  let muted = false;
  let sendToApp = null;
  const state = { on: false, played: 0, playing: false, mediaTime: -1, reportedAt: 0, messages: 0,
                  queued: 0, dropped: 0 };

  function applyVolume() {
    if (gain) gain.gain.value = muted ? 0 : Number(volume.value) / 100;
    mute.textContent = muted ? 'Unmute' : 'Mute';
  }
  mute.addEventListener('click', function () { muted = !muted; applyVolume(); });
  volume.addEventListener('input', applyVolume);

  function say() {
    if (sendToApp) sendToApp({ type: 'sound', on: state.on });
  }

  async function start() {
    if (context) return;
    context = new AudioContext({ sampleRate: RATE, latencyHint: 'interactive' });
    try {
      await context.audioWorklet.addModule('/sound-worklet.js');
      node = new AudioWorkletNode(context, 'pelloran-sound', { numberOfInputs: 0, outputChannelCount: [2] });
      gain = context.createGain();
      node.connect(gain).connect(context.destination);
      applyVolume();
      node.port.onmessage = function (event) {
        state.played = event.data.played;
        state.playing = event.data.playing;
        state.mediaTime = event.data.mediaTime;
        state.reportedAt = event.data.at;
        state.queued = event.data.queued;
        state.dropped = event.data.dropped;
        document.body.dataset.soundPlayed = String(state.played);
      };
      await context.resume();
      state.on = true;
      note.textContent = '';
      say();
    } catch (error) {
      note.textContent = 'no sound: ' + error;
    }
  }
  // The first interaction starts the sound, as browsers require.
  document.addEventListener('pointerdown', start, true);
  document.addEventListener('keydown', start, true);

  window.screenMedia = {
    state: state,
    /// The media time of the sound heard now: the last one the worklet handed
    /// out, moved on by the time since, less the way to the speakers. Negative before any.
    heardTime: function () {
      if (!context || state.mediaTime < 0) return -1;
      const latency = (context.baseLatency || 0) + (context.outputLatency || 0);
      return state.mediaTime + (context.currentTime - state.reportedAt) - latency;
    },
    /// The socket's sender, once it is open: the application hears whether the page plays sound.
    connected: function (send) { sendToApp = send; if (state.on) say(); },
    /// A binary message: true when it was sound (the rest are frames).
    take: function (buffer) {
      if (buffer.byteLength < 16) return false;
      const head = new Uint8Array(buffer, 0, 4);
      if (head[0] !== 0x50 || head[1] !== 0x43 || head[2] !== 0x4d || head[3] !== 0x31) return false;
      state.messages += 1;
      if (!node) return true;
      const view = new DataView(buffer);
      const stream = view.getUint32(4, true);
      const mediaTime = view.getFloat64(8, true);
      const samples = new Int16Array(buffer.slice(16));
      node.port.postMessage({ stream: stream, mediaTime: mediaTime, samples: samples }, [samples.buffer]);
      return true;
    },
    /// A text message about a stream: "flush" drops what is held of it, "end" ends it.
    control: function (message) {
      if (node) node.port.postMessage({ stream: message.stream, event: message.event });
    },
  };
})();
