'use strict';
// The page's side of the console: the canvas the module paints, the keys it
// hands over, the line being typed, the bell, the wake lock, the standings
// offered for download, and the ending. The module calls LexumoPage; the
// page calls the module only to hand over a key while the game waits. What
// each screen means goes on to the page's views (web_view.mjs).
var LexumoPage = (() => {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', {alpha: false});
  const entry = document.getElementById('entry');
  const status = document.getElementById('status');
  const download = document.getElementById('download');
  const STANDINGS = 'LEXUMO91.DAT';
  // The PC speaker's beep as the C++ defines it; the audio starts only
  // after a key, long after the constants have come.
  let bellTone = null;
  import('./lexumo_constants.mjs').then(c => { bellTone = c; });
  const AUDIO_LINGER_MS = 500;

  let wakeUp = null;       // resumes the module's wait
  let timer = 0;
  let started = false;     // the module runs
  let stopped = false;     // another tab took the game
  let lineKind = 0;        // 0 none, 1 text, 2 number
  let blurTimer = 0;
  let audio = null;
  let bellsEnd = 0;
  let quietTimer = 0;
  let wakeLock = null;
  let wantWakeLock = false;
  let wakeLockAsked = false;  // a request not yet answered
  let downloadUrl = '';
  let latest = null;       // the standings last written
  const kept = [null, null, null, null];  // each blink phase's canvas: text and cursor
  let lastMeaning = null;  // what the screen means, as last described
  let onMeaning = null;    // the views' listener
  let composing = false;

  // The canvas at the device's pixels, so that the module scales sharp.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const box = canvas.getBoundingClientRect();
    const width = Math.max(1, Math.round(box.width * ratio));
    const height = Math.max(1, Math.round(box.height * ratio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      wake();
    }
  }

  // The page follows the visual viewport, which the device's keyboard
  // shrinks: the image shrinks with it and the entry line stays in sight.
  function followViewport() {
    const viewport = window.visualViewport;
    const height = viewport ? viewport.height : window.innerHeight;
    document.body.style.height = height + 'px';
    if (viewport) window.scrollTo(0, 0);
    fitCanvas();
  }

  function wake() {
    if (!wakeUp) return;
    clearTimeout(timer);
    const resume = wakeUp;
    wakeUp = null;
    resume();
  }

  // Hands a key to the module by its name; true when the game takes it.
  function sendKey(name, ctrl, alt, shift) {
    if (!started || !Module._lexumo_key) return 0;
    const bytes = new TextEncoder().encode(name.slice(0, 15));
    const at = Module._lexumo_key_name();
    Module.HEAPU8.set(bytes, at);
    Module.HEAPU8[at + bytes.length] = 0;
    const meaning = Module._lexumo_key(ctrl ? 1 : 0, alt ? 1 : 0, shift ? 1 : 0);
    if (meaning === 1) wake();
    return meaning;
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  // Sound may start only after a gesture: every key and tap is one. The
  // audio is let go while no bell sounds, so that no sound thread runs for
  // an idle page.
  function unlockAudio() {
    if (audio || !window.AudioContext) return;
    audio = new AudioContext();
    quietAudio();
  }

  function quietAudio() {
    clearTimeout(quietTimer);
    const left = Math.max(0, bellsEnd - audio.currentTime) * 1000;
    quietTimer = setTimeout(() => { if (audio.currentTime >= bellsEnd) audio.suspend(); }, left + AUDIO_LINGER_MS);
  }

  // Tab moves between the page's controls, Enter presses the one that has
  // the focus and the blank a button: those are the page's, not the game's.
  function pageKey(event) {
    if (event.key === 'Tab') return true;
    const pressed = event.key === 'Enter' ? 'button, a' : event.key === ' ' ? 'button' : '';
    return pressed !== '' && event.target.closest?.(pressed) != null;
  }

  function onKeyDown(event) {
    unlockAudio();
    if (pageKey(event)) return;
    // Characters typed into the field come through its input events, while
    // a line is asked for (between lines the field is hidden and types
    // nothing).
    if (event.target === entry && lineKind !== 0 && [...event.key].length === 1 && !event.ctrlKey && !event.altKey) return;
    const meaning = sendKey(event.key, event.ctrlKey, event.altKey, event.shiftKey);
    if (meaning === 2 && !event.repeat) toggleFullScreen();
    if (meaning !== 0) event.preventDefault();
  }

  // The field holds the line as the game has it. What the device's
  // keyboard changed in it goes to the game as the keys that make the same
  // change: a Backspace for each character after the first difference, then
  // the characters typed; the game's line, described back, is then shown.
  function sendEdit() {
    const had = [...(lastMeaning?.entry ?? '')];
    const now = [...entry.value];
    let same = 0;
    while (same < had.length && same < now.length && had[same] === now[same]) ++same;
    for (let i = same; i < had.length; ++i) sendKey('Backspace');
    for (const ch of now.slice(same)) sendKey(ch);
    showLine();
  }

  function showLine() {
    const line = lastMeaning?.entry ?? '';
    if (!composing && entry.value !== line) entry.value = line;
  }

  function onInput(event) {
    if (!event.isComposing && !composing) sendEdit();
  }

  function onCompositionEnd() {
    composing = false;
    sendEdit();
  }

  // Sends a key from one of the page's own controls.
  function press(name) {
    unlockAudio();
    sendKey(name);
  }

  async function takeWakeLock() {
    if (!wantWakeLock || wakeLock || wakeLockAsked || !navigator.wakeLock || document.visibilityState !== 'visible') return;
    wakeLockAsked = true;
    try {
      wakeLock = await navigator.wakeLock.request('screen');
      wakeLock.addEventListener('release', () => { wakeLock = null; });
      // The scores may have come while the lock was being granted.
      if (!wantWakeLock) wakeLock.release();
    } catch (refused) {
      wakeLock = null;
    }
    wakeLockAsked = false;
  }

  function releaseWakeLock() {
    wantWakeLock = false;
    if (wakeLock) wakeLock.release();
  }

  function offerDownload(bytes) {
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    downloadUrl = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    download.href = downloadUrl;
    latest = bytes;
  }

  // "ABC",120 lines as the items of the ending's list.
  function standingsItems(bytes) {
    const lines = bytes ? Array.from(bytes, (b) => String.fromCharCode(b)).join('').split('\r\n') : [];
    const items = lines.filter((line) => line).map((line) => {
      const match = /^"(.*)",(.*)$/.exec(line);
      return match ? match[1].trimEnd() + ' ' + match[2] : line;
    });
    return (items.length ? items : ['No round was scored.']).map((text) => {
      const item = document.createElement('li');
      item.textContent = text;
      return item;
    });
  }

  function fail(what) {
    status.textContent = 'LEXUMO 91 could not start: ' + what;
  }

  function start() {
    followViewport();
    new ResizeObserver(fitCanvas).observe(canvas);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', followViewport);
    window.addEventListener('resize', followViewport);
    document.addEventListener('keydown', onKeyDown);
    entry.addEventListener('input', onInput);
    entry.addEventListener('compositionstart', () => { composing = true; });
    entry.addEventListener('compositionend', onCompositionEnd);
    document.getElementById('full-screen').addEventListener('click', toggleFullScreen);
    document.getElementById('new-game').addEventListener('click', () => location.reload());
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'visible') {
        takeWakeLock();
        wake();
      }
    });
    if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
    LexumoStorage.read(STANDINGS).then((bytes) => { if (bytes && !latest) offerDownload(bytes); }).catch(() => {});
    LexumoTabs.claim(run, stop);
  }

  // The module, started once this tab may play.
  function run() {
    // The font and the module load side by side; main waits for the font.
    const fontArrived = fetch('vga-font.psf').then((response) => {
      if (!response.ok) throw new Error('the font vga-font.psf: ' + response.status + ' ' + response.statusText);
      return response.arrayBuffer();
    });
    window.Module = {
      preRun: [() => {
        Module.addRunDependency('font');
        fontArrived.then((bytes) => {
          page.font = new Uint8Array(bytes);
          Module.removeRunDependency('font');
        }, (error) => fail(error.message));
      }],
      onRuntimeInitialized: () => { started = true; status.textContent = ''; },
      onAbort: (what) => fail(String(what)),
      printErr: (text) => console.warn(text),
    };
    const script = document.createElement('script');
    script.src = 'lexumo91.js';
    script.onerror = () => fail('the script lexumo91.js did not load');
    document.body.appendChild(script);
  }

  // Another tab plays on: this one hands over nothing more and lets its
  // module sleep for good.
  function stop() {
    stopped = true;
    started = false;
    clearTimeout(timer);
    wakeUp = null;
    releaseWakeLock();
    entry.blur();
  }

  const page = {
    font: null,
    canvasWidth: () => canvas.width,
    canvasHeight: () => canvas.height,
    fill(rgb) {
      const colour = '#' + rgb.toString(16).padStart(6, '0');
      context.fillStyle = colour;
      context.fillRect(0, 0, canvas.width, canvas.height);
      document.body.style.background = colour;
    },
    paint(heap, pixels, pitch, rows, top, x, y, width, height) {
      const image = new ImageData(new Uint8ClampedArray(heap.buffer, pixels, pitch * rows * 4), pitch, rows);
      context.putImageData(image, 0, top, x, y, width, height);
    },
    // Keeps the canvas as blink phase `phase` shows it, and shows its
    // rectangle x, y, width, height again.
    keep(phase) {
      kept[phase] ??= document.createElement('canvas');
      kept[phase].width = canvas.width;
      kept[phase].height = canvas.height;
      kept[phase].getContext('2d', {alpha: false}).drawImage(canvas, 0, 0);
    },
    restore(phase, x, y, width, height) {
      context.drawImage(kept[phase], x, y, width, height, x, y, width, height);
    },
    // The kind of line being entered.
    line(kind) {
      if (kind === lineKind) return;
      lineKind = kind;
      clearTimeout(blurTimer);
      if (kind === 0) {
        // Between two lines the keyboard stays up.
        blurTimer = setTimeout(() => { if (lineKind === 0) entry.blur(); }, 1000);
        return;
      }
      // The first initials: the game is under way.
      LexumoTabs.underway(true);
      // Points come from the page's keypad where there is a touch screen:
      // no device keyboard has both the minus and Enter.
      entry.inputMode = kind === 1 ? 'text' : document.body.dataset.touch ? 'none' : 'decimal';
      entry.focus({preventScroll: true});
    },
    // What the screen means, as JSON: to the views, and the line being
    // typed into the field.
    describe(json) {
      lastMeaning = JSON.parse(json);
      showLine();
      onMeaning?.(lastMeaning);
    },
    described(listener) {
      onMeaning = listener;
      if (lastMeaning) listener(lastMeaning);
    },
    press,
    // From the board to the scores the screen stays on.
    awake(on) {
      if (on) {
        wantWakeLock = true;
        takeWakeLock();
      } else {
        releaseWakeLock();
      }
    },
    // Whether the picture must hold still: blinking text and the cursor
    // shown steadily.
    steady() {
      return window.matchMedia('(prefers-reduced-motion: reduce)').matches;
    },
    sleep(ms, resume) {
      if (stopped) return;
      wakeUp = resume;
      if (ms >= 0) timer = setTimeout(wake, ms);
    },
    bell() {
      if (!audio || !bellTone) return;
      audio.resume();
      const at = Math.max(audio.currentTime, bellsEnd);
      const tone = audio.createOscillator();
      const level = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = bellTone.BELL_PITCH_HZ;
      level.gain.value = 0.2;
      tone.connect(level).connect(audio.destination);
      tone.start(at);
      tone.stop(at + bellTone.BELL_TONE_MS / 1000);
      bellsEnd = at + (bellTone.BELL_TONE_MS + bellTone.BELL_GAP_MS) / 1000;
      quietAudio();
    },
    // Offers the bytes for download first, then stores them; the game goes
    // on once they are stored or kept in the page alone.
    store(name, bytes, resume) {
      const copy = bytes.slice();
      offerDownload(copy);
      LexumoStorage.write(name, copy).then(() => { if (!stopped) resume(); });
    },
    ended(code) {
      LexumoTabs.release();
      releaseWakeLock();
      entry.blur();
      document.getElementById('standings').replaceChildren(...standingsItems(latest));
      document.getElementById('ending').hidden = false;
      document.body.dataset.ended = 'yes';
      status.textContent = code === 0 ? '' : 'The game ended (status ' + code + ').';
      document.getElementById('new-game').focus();
    },
  };
  document.addEventListener('DOMContentLoaded', start);
  return page;
})();
