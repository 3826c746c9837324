// The phone's screen: frames from the application drawn on the canvas at
// the device's point size; the pointer, the wheel and the keys sent back.
(function () {
  'use strict';
  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  const context = canvas.getContext('2d');
  let shape = { width: 375, height: 667, scale: 2 };
  let frames = 0;

  function reshape(next) {
    shape = next;
    canvas.width = Math.round(shape.width * shape.scale);
    canvas.height = Math.round(shape.height * shape.scale);
    canvas.style.width = shape.width + 'px';
    canvas.style.height = shape.height + 'px';
  }

  // Each frame is said to be taken once drawn: the application sends no more than the page draws.
  const socket = new WebSocket('ws://' + location.host + '/events?taken');
  socket.binaryType = 'arraybuffer';
  const media = window.screenMedia;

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

  let down = false;
  canvas.addEventListener('pointerdown', function (event) {
    if (event.button !== 0) return;
    canvas.focus();
    canvas.setPointerCapture(event.pointerId);
    down = true;
    const p = pointOf(event);
    send({ type: 'down', x: p.x, y: p.y });
    event.preventDefault();
  });
  canvas.addEventListener('pointermove', function (event) {
    if (!down) return;
    const p = pointOf(event);
    send({ type: 'move', x: p.x, y: p.y });
  });
  canvas.addEventListener('pointerup', function (event) {
    if (!down) return;
    down = false;
    const p = pointOf(event);
    send({ type: 'up', x: p.x, y: p.y });
  });
  canvas.addEventListener('pointercancel', function () {
    if (!down) return;
    down = false;
    send({ type: 'cancel' });
  });
  canvas.addEventListener('wheel', function (event) {
    const p = pointOf(event);
    // Lines and pages in points, as the browser would scroll a page.
    const unit = event.deltaMode === 1 ? 16 : event.deltaMode === 2 ? shape.height : 1;
    send({ type: 'wheel', x: p.x, y: p.y, dx: event.deltaX * unit, dy: event.deltaY * unit });
    event.preventDefault();
  }, { passive: false });
  canvas.addEventListener('keydown', function (event) {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.key === 'Backspace' || event.key === 'Enter') {
      send({ type: 'key', key: event.key });
    } else if (event.key.length === 1 || /^[\uD800-\uDBFF][\uDC00-\uDFFF]$/.test(event.key)) {
      send({ type: 'text', text: event.key });
    } else {
      return;
    }
    event.preventDefault();
  });
})();
