// The phone's keyboard on the page: a hidden text input takes what is typed,
// pasted or composed (dead keys, input methods), and it goes to the
// application once committed; the keys that edit go as keys.
(function () {
  'use strict';
  const field = document.getElementById('keys');
  let send = function () {};
  // Keys the application takes by name; everything else arrives as text.
  const named = new Set(['Backspace', 'Delete', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown',
                         'Home', 'End', 'Enter', 'Tab']);
  // A message holds at most this many characters: a long paste goes in parts, in order.
  const chunk = 60;
  let composing = false;

  function sendText(text) {
    const characters = Array.from(text.replace(/\r\n?/g, '\n'));
    for (let i = 0; i < characters.length; i += chunk) {
      send({ type: 'text', text: characters.slice(i, i + chunk).join('') });
    }
  }
  function flush() {
    const text = field.value;
    field.value = '';
    if (text) sendText(text);
  }

  field.addEventListener('keydown', function (event) {
    if (composing || event.isComposing || event.keyCode === 229) return;
    if (event.ctrlKey || event.metaKey || event.altKey) return;  // paste and the browser's own keys
    if (!named.has(event.key)) return;
    flush();
    send({ type: 'key', key: event.key });
    event.preventDefault();
  });
  field.addEventListener('compositionstart', function () { composing = true; });
  field.addEventListener('compositionend', function () {
    composing = false;
    flush();
  });
  field.addEventListener('input', function (event) {
    if (composing || event.isComposing) return;
    flush();
  });
  field.addEventListener('paste', function (event) {
    const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    event.preventDefault();
    flush();
    if (text) sendText(text);
  });

  window.screenKeys = {
    connected: function (sender) { send = sender; },
    focus: function () { field.focus({ preventScroll: true }); },
  };
})();
