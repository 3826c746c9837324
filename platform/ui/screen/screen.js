// The phone's screen: frames from the application drawn on the canvas at
// the device's point size; the pointers, the wheel, the keys and turns of
// the device sent back.
(function () {
  'use strict';
  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  const context = canvas.getContext('2d');
  let shape = { width: 375, height: 667, scale: 2 };
  let frames = 0;

  // The screen at its point size, or smaller to fit the window whole: a
  // screen wider than the window (a tablet in landscape) would otherwise
  // overflow it on both sides, its left part out of reach.
  const chrome = { width: 24, height: 140 };
  function fit() {
    const room = Math.min(1, (window.innerWidth - chrome.width) / shape.width,
                          (window.innerHeight - chrome.height) / shape.height);
    const factor = room > 0.25 ? room : 0.25;
    canvas.style.width = shape.width * factor + 'px';
    canvas.style.height = shape.height * factor + 'px';
  }
  function reshape(next) {
    shape = next;
    canvas.width = Math.round(shape.width * shape.scale);
    canvas.height = Math.round(shape.height * shape.scale);
    fit();
  }
  window.addEventListener('resize', fit);

  // Each frame is said to be taken once drawn: the application sends no more than the page draws.
  const socket = new WebSocket('ws://' + location.host + '/events?taken');
  socket.binaryType = 'arraybuffer';
  const media = window.screenMedia;
  const keys = window.screenKeys;

  // Only the newest frame is drawn: one that arrives while another decodes
  // replaces it, and the parts that changed since. A part ("RGN1", its left
  // and top in pixels, then JPEG) is drawn over the frame before it, never skipped.
  let decoding = false;
  let waiting = [];
  function partOf(buffer) {
    if (buffer.byteLength < 12) return null;
    const head = new Uint8Array(buffer, 0, 4);
    if (head[0] !== 0x52 || head[1] !== 0x47 || head[2] !== 0x4e || head[3] !== 0x31) return null;
    const view = new DataView(buffer);
    return { x: view.getUint32(4, true), y: view.getUint32(8, true), blob: new Blob([buffer.slice(12)]) };
  }
  function drawNext() {
    if (decoding || waiting.length === 0) return;
    const next = waiting.shift();
    decoding = true;
    createImageBitmap(next.blob).then(function (image) {
      if (next.whole) context.drawImage(image, 0, 0, canvas.width, canvas.height);
      else context.drawImage(image, next.x, next.y);
      image.close();
      frames += 1;
      canvas.dataset.frames = String(frames);
    }).catch(function () {}).finally(function () {
      decoding = false;
      send({ type: 'taken' });
      drawNext();
    });
  }

  socket.onopen = function () {
    status.textContent = '';
    if (media) media.connected(send);
    if (keys) keys.connected(send);
  };
  socket.onclose = function () { status.textContent = 'the application has gone'; };
  socket.onmessage = function (event) {
    if (typeof event.data === 'string') {
      const message = JSON.parse(event.data);
      if (message.type === 'screen') reshape(message);
      else if (message.type === 'sound' && media) media.control(message);
      return;
    }
    if (media && media.take(event.data)) return;
    const part = partOf(event.data);
    if (part) {
      waiting.push(part);
    } else {
      waiting = [{ whole: true, blob: new Blob([event.data]) }];
    }
    drawNext();
  };

  function send(message) {
    if (socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
  }

  // In the screen's points.
  function pointOf(event) {
    const box = canvas.getBoundingClientRect();
    return {
      x: (event.clientX - box.left) * shape.width / box.width,
      y: (event.clientY - box.top) * shape.height / box.height,
    };
  }

  // Each pointer (a mouse, a pen, each finger of a touch screen) is one finger
  // of the phone's, by a small id of its own.
  const fingers = new Map();
  function fingerOf(pointerId) {
    if (fingers.has(pointerId)) return fingers.get(pointerId);
    for (let id = 0; id < 10; id += 1) {
      if (![...fingers.values()].includes(id)) {
        fingers.set(pointerId, id);
        return id;
      }
    }
    return -1;
  }

  // Ctrl+drag pinches about the point pressed (up parts the fingers), Shift+Ctrl+drag turns them.
  let made = null;
  const pointsPerDoubling = 100;
  const pointsPerRadian = 100;
  function madeChange(p) {
    const scale = made.rotate ? 1 : Math.pow(2, (made.from.y - p.y) / pointsPerDoubling);
    const rotation = made.rotate ? (p.x - made.from.x) / pointsPerRadian : 0;
    send({ type: 'pinch', phase: 'change', scale: scale, rotation: rotation });
  }

  canvas.addEventListener('pointerdown', function (event) {
    if (event.pointerType === 'mouse' && event.button !== 0) return;
    if (keys) keys.focus();
    canvas.setPointerCapture(event.pointerId);
    const p = pointOf(event);
    event.preventDefault();
    if (event.pointerType === 'mouse' && event.ctrlKey && !made) {
      made = { pointerId: event.pointerId, from: p, rotate: event.shiftKey };
      send({ type: 'pinch', phase: 'begin', x: p.x, y: p.y });
      return;
    }
    const id = fingerOf(event.pointerId);
    if (id >= 0) send({ type: 'down', id: id, x: p.x, y: p.y });
  });
  canvas.addEventListener('pointermove', function (event) {
    if (made && made.pointerId === event.pointerId) return madeChange(pointOf(event));
    if (!fingers.has(event.pointerId)) return;
    const p = pointOf(event);
    send({ type: 'move', id: fingers.get(event.pointerId), x: p.x, y: p.y });
  });
  canvas.addEventListener('pointerup', function (event) {
    if (made && made.pointerId === event.pointerId) {
      madeChange(pointOf(event));
      made = null;
      return send({ type: 'pinch', phase: 'end' });
    }
    if (!fingers.has(event.pointerId)) return;
    const p = pointOf(event);
    send({ type: 'up', id: fingers.get(event.pointerId), x: p.x, y: p.y });
    fingers.delete(event.pointerId);
  });
  canvas.addEventListener('pointercancel', function (event) {
    if (made && made.pointerId === event.pointerId) {
      made = null;
      return send({ type: 'pinch', phase: 'cancel' });
    }
    if (!fingers.has(event.pointerId)) return;
    send({ type: 'cancel', id: fingers.get(event.pointerId) });
    fingers.delete(event.pointerId);
  });
  canvas.addEventListener('wheel', function (event) {
    const p = pointOf(event);
    // Lines and pages in points, as the browser would scroll a page.
    const unit = event.deltaMode === 1 ? 16 : event.deltaMode === 2 ? shape.height : 1;
    // A trackpad's pinch arrives as Ctrl+wheel, as Ctrl+wheel itself does: a pinch about the pointer.
    if (event.ctrlKey) send({ type: 'zoom', x: p.x, y: p.y, dy: event.deltaY * unit });
    else send({ type: 'wheel', x: p.x, y: p.y, dx: event.deltaX * unit, dy: event.deltaY * unit });
    event.preventDefault();
  }, { passive: false });

  // The device turned: the application turns its screen where the screen on top allows it.
  document.querySelectorAll('#turn button[data-orientation]').forEach(function (button) {
    button.addEventListener('click', function () {
      send({ type: 'turn', orientation: button.dataset.orientation });
      if (keys) keys.focus();
    });
  });

  // The phone's home button: its home screen, from which the application is one tap away.
  document.getElementById('home').addEventListener('click', function () {
    send({ type: 'home' });
    if (keys) keys.focus();
  });
})();
