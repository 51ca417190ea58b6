// The firedemo page: runs the demo module on the canvas, types the keys into
// it as the window program does (from the keyboard, or from on-screen keys
// on a touch screen), takes screenshots, and starts it again, after Escape
// or with data files dropped onto the page. What it and the web host
// (src/host/host_web.cpp) each call: docs/WEB-HOST.md.
'use strict';

(() => {
  const DATA_NAMES = ['ball.mdl', 'chrome.uta', 'mural.uta', 'text.uta'];
  // The most of each data file the demo can read; the rest is never looked
  // at. A texture: an 18-byte header, an identification of up to 255 bytes,
  // up to 65535 colour map entries of 3 bytes and up to 65535 pixels. The
  // model: up to 300 lines (the face table's size), each read in pieces of
  // at most 1023 characters, every piece counting as a line.
  const TEXTURE_LIMIT = 18 + 255 + 65535 * 3 + 65535;
  const MODEL_LIMIT = 300 * 1023;
  const READ_LIMITS = { 'ball.mdl': MODEL_LIMIT, 'chrome.uta': TEXTURE_LIMIT, 'mural.uta': TEXTURE_LIMIT, 'text.uta': TEXTURE_LIMIT };
  const MOST_DROPPED = 100;  // files in one drop; a folder of more is not looked through
  const GRAPHICS_MODE = 0x13;
  const EXTENDED = 256;  // codes from here: 0, then the scan code
  const ESCAPE = 27;
  // A held on-screen key types its key again after this long, then at this
  // interval, as a held keyboard key does.
  const REPEAT_DELAY_MS = 400;
  const REPEAT_INTERVAL_MS = 50;  // 20 a second

  // PC scan codes of the keys that arrive as 0 followed by the code.
  const SCAN_CODES = {
    ArrowUp: 72, ArrowLeft: 75, ArrowRight: 77, ArrowDown: 80,
    Home: 71, End: 79, PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
    F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
    F11: 133, F12: 134,
  };

  // The code one key press types, or -1: printable ASCII as typed, Escape,
  // Enter, Backspace and Tab as their control characters, Ctrl+letter 1..26.
  function keyCode(event) {
    switch (event.key) {
      case 'Escape': return ESCAPE;
      case 'Enter': return 13;
      case 'Backspace': return 8;
      case 'Tab': return 9;
      default: break;
    }
    if (event.key in SCAN_CODES) return EXTENDED + SCAN_CODES[event.key];
    const ctrl = event.ctrlKey && !event.altKey;  // Ctrl+Alt is AltGr on some keyboards
    if (ctrl && /^[a-z]$/i.test(event.key)) return event.key.toLowerCase().charCodeAt(0) - 96;
    if (!ctrl && !event.metaKey && event.key.length === 1) {
      const c = event.key.charCodeAt(0);
      if (c >= 32 && c < 127) return c;
    }
    return -1;
  }

  const assets = JSON.parse(document.getElementById('assets').textContent);
  const asset = (name) => assets[name];

  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const stage = document.querySelector('.stage');
  const endedBox = $('ended');
  const endedText = $('ended-text');
  const filesLine = $('files');
  const messages = $('messages');
  const dropCover = $('drop');
  const pad = $('pad');
  const padEscape = $('pad-escape');
  const fileInput = $('file-input');
  const pausedBadge = $('paused-badge');

  // What the page shows of the run, read by its tests too.
  const status = window.firedemo = {
    state: 'loading', frames: 0, refreshes: 0, starts: 0, picture: -1, firstPictureMs: null, typed: [], touch: false,
    repeat: { delayMs: REPEAT_DELAY_MS, intervalMs: REPEAT_INTERVAL_MS }, readLimits: READ_LIMITS, keyCode,
    // The hook for modules that turn a dropped file the demo cannot read
    // (a picture, say) into a data file it can: each pushes
    // async (file) => ({ name, bytes }) or null when the file is not for it,
    // or ({ note }) for a file it can only tell about; a made file may carry
    // a note too. useFiles (set below) runs the demo with files, as a drop.
    // Such a module is a file of its own in web/, listed with the page's
    // files in web/CMakeLists.txt and loaded by index.html.
    converters: [],
  };

  const canvasSize = [canvas.width, canvas.height];  // in device pixels, shared with the module
  let packaged = null;      // name -> bytes, fetched once
  let userFiles = new Map();  // name -> bytes, from the last drop
  let wasmBinary = null;
  let current = null;       // the running module
  let restartPending = false;
  let restartNotice = '';
  let replayText = null;    // a recording for the next start to replay
  let replayName = '';      // where it came from, for messages
  let lastRecording = null;  // the recording of the run that ended last

  // The device pixel box is exact where the browser gives it and agrees
  // with the pixel ratio (an emulated ratio, in tests, it does not know).
  new ResizeObserver((entries) => {
    const entry = entries[entries.length - 1];
    const box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
    const width = entry.contentRect.width * devicePixelRatio;
    const height = entry.contentRect.height * devicePixelRatio;
    const exact = box && Math.abs(box.inlineSize - width) <= 1 && Math.abs(box.blockSize - height) <= 1;
    canvasSize[0] = exact ? box.inlineSize : Math.round(width);
    canvasSize[1] = exact ? box.blockSize : Math.round(height);
  }).observe(canvas);

  async function fetchBytes(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  function say(text) {
    messages.textContent += (messages.textContent ? '\n' : '') + text;
  }

  const codeList = (names) => names.map((n) => `<code>${n}</code>`).join(', ');

  function quietButton(text, action) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'quiet';
    button.textContent = text;
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('click', action);
    return button;
  }

  function showFiles() {
    if (userFiles.size === 0) {
      const how = status.touch ? 'Choose' : 'Drop';
      const where = status.touch ? '' : ' onto the page';
      filesLine.innerHTML = `${how} your own ${codeList(DATA_NAMES.slice(0, 3))} or <code>${DATA_NAMES[3]}</code>
        ${status.touch ? '' : '(or a folder holding some of them)'}${where} to run the demo with them. `;
      filesLine.append(quietButton(status.touch ? 'Choose files' : 'Or choose them', () => fileInput.click()));
      return;
    }
    filesLine.innerHTML = `Running with your ${codeList([...userFiles.keys()])}; the other files are the page's own. `;
    filesLine.append(quietButton("Use the page's files", () => restartWith(new Map())));
  }

  async function start(notice = '') {
    restartPending = false;
    endedBox.hidden = true;
    messages.textContent = notice;
    status.state = 'loading';
    lastRecording = null;
    showFiles();
    showEscape();
    showViewer(AS_USUAL);
    showTools(null);
    if (packaged === null) {
      const [binary, ...data] = await Promise.all([
        fetchBytes(asset('firedemo.wasm')),
        ...DATA_NAMES.map((name) => fetchBytes(asset(`data/${name}`))),
      ]);
      wasmBinary = binary;
      packaged = new Map(DATA_NAMES.map((name, i) => [name, data[i]]));
    }
    const files = new Map([...packaged, ...userFiles]);
    const replay = replayText;
    const source = replayName;
    // The host's messages name the file it replays, which the user never saw.
    const named = (text) => (replay === null ? text : text.split(REPLAY_FILE).join(source));
    status.files = Object.fromEntries([...files].map(([name, bytes]) => [name, bytes.length]));
    const module = {
      canvas,
      canvasSize,
      keys: [],
      stopRequested: false,
      wasmBinary,
      preRun: [(m) => {
        for (const [name, bytes] of files) m.FS.writeFile(name, bytes);
        if (replay !== null) m.FS.writeFile(REPLAY_FILE, replay);
      }],
      print: (text) => say(named(text)),
      printErr: (text) => { console.error(named(text)); say(named(text)); },
      onMode: (mode) => {
        if (mode !== GRAPHICS_MODE) return;
        status.state = 'running';
        showTools(module);
      },
      onRecording: (text) => { lastRecording = text; },
      onViewer: (state) => { if (module === current) showViewer(state); },
      onStats: (frames, refreshes) => {
        status.frames = frames;
        status.refreshes = refreshes;
        status.picture = module.shown ? module.shown[2] : -1;
        if (status.firstPictureMs === null) status.firstPictureMs = performance.now();
      },
      onExit: (code) => ended(module, replay !== null && code === BAD_RECORDING
        ? `${source} could not be replayed.` : 'The demo has ended.'),
      onAbort: (what) => ended(module, `The demo stopped: ${what}`),
    };
    replayText = null;
    current = module;
    status.starts += 1;
    status.frames = 0;
    status.refreshes = 0;
    status.picture = -1;
    createFiredemo(module);
  }

  function ended(module, text) {
    if (module !== current) return;
    current = null;
    showViewer(AS_USUAL);
    if (restartPending) {
      setTimeout(() => start(restartNotice));
      return;
    }
    status.state = 'ended';
    endedText.textContent = text;
    endedBox.hidden = false;
    showEscape();
    showTools(null);
  }

  // Ends the running demo as Escape would, then starts it with these files
  // (and this recording to replay).
  function restartWith(files, notice = '', replay = null, name = '') {
    userFiles = files;
    replayText = replay;
    replayName = name;
    if (current !== null) {
      restartPending = true;
      restartNotice = notice;
      current.stopRequested = true;
    } else {
      start(notice);
    }
  }

  // One key press into the demo, from the keyboard or an on-screen key.
  function typeKey(code) {
    if (current === null) return;
    if (code === ESCAPE) {
      // While a replay gives its keys the demo takes no others; Escape ends
      // it. Paused or in a step, Escape goes on, so the demo reads it.
      if (viewerState.replaying) current.stopRequested = true;
      else if (canPause(current)) current.viewer.setPaused(false);
    }
    current.keys.push(code);
    status.typed.push({ code, at: performance.now() });
    if (status.typed.length > 200) status.typed.splice(0, 100);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen({ navigationUI: 'hide' }).catch((e) => say(`Fullscreen is not available here: ${e.message}`));
    } else {
      say('Fullscreen is not available in this browser.');
    }
  }

  // Screenshots: the picture shown, 320 x 200 with the colour table, as the
  // window program saves it, named by the picture's number.
  let pngModule = null;
  async function screenshot() {
    const shown = current && current.shownPicture ? current.shownPicture() : null;
    if (shown === null || shown.number < 0) {
      say(status.state === 'ended' ? 'The demo has ended: there is no picture to save.' : 'There is no picture to save yet.');
      return;
    }
    pngModule = pngModule || await import(`./${asset('png.mjs')}`);
    const deflate = (bytes) => squeeze(bytes, new CompressionStream('deflate'));
    const png = await pngModule.encodeIndexedPng(320, 200, shown.frame, pngModule.paletteOfDac(shown.dac), deflate);
    download(new Blob([png], { type: 'image/png' }), `firedemo-${String(shown.number).padStart(6, '0')}.png`);
  }

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // Pause, step, slow motion and recordings, where the module offers them
  // (docs/WEB-HOST.md): its `viewer` pauses, steps, slows down and gives
  // the recording of the run so far (every run is recorded from its start);
  // it tells onViewer(state) what changes and hands onRecording(text) the
  // whole recording at the end; it replays REPLAY_FILE when the page writes
  // one before the run.
  const REPLAY_FILE = 'replay.fdr';
  const BAD_RECORDING = 2;  // the program's status when it cannot read the recording
  const SLOWEST = 3;  // 1/8 speed
  const viewerOf = (module) => (module !== null && module.viewer) || null;
  const canPause = (module) => viewerOf(module) !== null && typeof module.viewer.setPaused === 'function';
  const canRecord = (module) => viewerOf(module) !== null && typeof module.viewer.recording === 'function';
  const AS_USUAL = { paused: false, slowdown: 0, picture: 0, replaying: false };
  let viewerState = AS_USUAL;

  // The viewer's controls, shown where the running module offers them. Between
  // runs they stay where they are, disabled, so that nothing moves under a
  // thumb; the recording's buttons work on for the run that ended.
  function showTools(module) {
    const offer = (selector, usable) => {
      for (const e of document.querySelectorAll(selector)) {
        if (module !== null) e.hidden = !usable;
        if (e.tagName === 'BUTTON') e.disabled = !usable;
      }
    };
    offer('[data-action="pause"], [data-action="step"], [data-viewer]', canPause(module));
    offer('[data-action="download"], [data-action="share"]', canRecord(module) || (module === null && lastRecording !== null));
  }

  // The badge over the screen says what is not as usual: paused, slowed
  // down, replaying.
  function showViewer(state) {
    viewerState = state;
    status.viewer = state;
    const notes = [];
    if (state.replaying) notes.push('Replaying');
    if (state.paused) notes.push(`Paused at picture ${state.picture}`);
    if (state.slowdown > 0) notes.push(`1/${1 << state.slowdown} speed`);
    pausedBadge.textContent = notes.join(' · ');
    pausedBadge.hidden = notes.length === 0;
    for (const button of document.querySelectorAll('[data-action="pause"]')) button.setAttribute('aria-pressed', String(state.paused));
  }

  function togglePause() {
    if (canPause(current)) current.viewer.setPaused(!current.viewer.state().paused);
  }

  function step() {
    if (canPause(current)) current.viewer.step();
  }

  function slowDown(by) {
    if (!canPause(current)) return;
    const slowdown = Math.min(SLOWEST, Math.max(0, current.viewer.state().slowdown + by));
    current.viewer.setSlowdown(slowdown);
  }

  function currentRecording() {
    const text = canRecord(current) ? current.viewer.recording() : lastRecording;
    if (!text) say('There is no recording yet: it starts with the run.');
    return text || null;
  }

  const RECORDING_FIRST_LINE = 'firedemo-recording';
  const LINK_KEY = 'r';  // the address's #r=...: a recording, deflated, in base64url
  const LONGEST_LINK = 2000000;  // characters; browsers keep addresses to about 2 MB

  // Bytes through a compression or decompression stream.
  async function squeeze(bytes, stream) {
    return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
  }

  async function recordingLink(text) {
    const packed = await squeeze(new TextEncoder().encode(text), new CompressionStream('deflate-raw'));
    let binary = '';
    for (const b of packed) binary += String.fromCharCode(b);
    const base64url = btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
    return `${location.origin}${location.pathname}#${LINK_KEY}=${base64url}`;
  }

  async function recordingOfLink(fragment) {
    const base64 = fragment.replace(/-/g, '+').replace(/_/g, '/');
    const binary = atob(base64 + '='.repeat((4 - (base64.length % 4)) % 4));
    const text = new TextDecoder('utf-8', { fatal: true })
      .decode(await squeeze(Uint8Array.from(binary, (c) => c.charCodeAt(0)), new DecompressionStream('deflate-raw')));
    if (!text.startsWith(RECORDING_FIRST_LINE)) throw new Error('it holds no recording');
    return text;
  }

  function saveRecording() {
    const text = currentRecording();
    if (text === null) return;
    const stamp = new Date().toISOString().slice(0, 19).replace(/[T:]/g, '-');
    download(new Blob([text], { type: 'text/plain' }), `firedemo-${stamp}.fdr`);
  }

  async function shareRecording() {
    const text = currentRecording();
    if (text === null) return;
    const link = await recordingLink(text);
    if (link.length > LONGEST_LINK) {
      say(`This run is too long for a link (${link.length.toLocaleString('en')} characters); save the recording instead.`);
      return;
    }
    status.lastLink = link;
    if (status.touch && navigator.share) {
      try {
        await navigator.share({ title: 'firedemo', text: 'A run of firedemo, replayed', url: link });
        return;
      } catch (e) {
        if (e.name === 'AbortError') return;
      }
    }
    try {
      await navigator.clipboard.writeText(link);
      say('The link is copied: opening it replays this run from its start.');
    } catch {
      say(`The link to this run (opening it replays it):\n${link}`);
    }
  }

  // For the tests: the recording and the picture shown.
  status.recording = () => (canRecord(current) ? current.viewer.recording() : lastRecording);
  status.shownPicture = () => (current && current.shownPicture ? current.shownPicture() : null);

  const actions = {
    fullscreen: toggleFullscreen,
    screenshot: () => screenshot().catch((e) => say(`The screenshot failed: ${e.message}`)),
    pause: togglePause,
    step,
    download: saveRecording,
    share: () => shareRecording().catch((e) => say(`The link could not be made: ${e.message}`)),
  };
  for (const button of document.querySelectorAll('[data-action]')) {
    button.addEventListener('click', () => actions[button.dataset.action]());
  }

  // Focus stays where it is when a button is clicked, so keys keep going to
  // the demo; Tab moves it between the page's controls as on any page.
  for (const button of document.querySelectorAll('button')) {
    button.addEventListener('mousedown', (e) => e.preventDefault());
  }
  $('restart').addEventListener('click', () => start());

  const onControl = () => document.activeElement !== null && document.activeElement !== document.body
    && document.activeElement.matches('button, input, a[href]');

  // Keys go to the demo wherever the focus is on the page, so it never needs
  // a click; but Tab moves the focus, and Enter or Space press the focused
  // control.
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Tab' && !event.ctrlKey && !event.altKey) return;
    if (event.key === 'Enter' && event.altKey) {
      if (!event.repeat) toggleFullscreen();
      event.preventDefault();
      return;
    }
    if (event.key === 'F12' && !event.ctrlKey && !event.altKey && !event.shiftKey) {
      if (!event.repeat) actions.screenshot();
      event.preventDefault();
      return;
    }
    if ((event.key === 'Enter' || event.key === ' ') && onControl()) return;
    // The viewer's keys, as in the window program: never the demo's, even
    // before the module offers its viewer.
    if (!event.ctrlKey && !event.altKey && !event.metaKey) {
      const viewer = {
        p: togglePause, P: togglePause, Pause: togglePause, '.': step,
        '-': () => slowDown(1), '+': () => slowDown(-1), '=': () => slowDown(-1),
      }[event.key];
      if (viewer) {
        event.preventDefault();
        if (!event.repeat || event.key === '.') viewer();
        return;
      }
    }

    if (current === null) {
      if (event.key === 'Enter' && status.state === 'ended') {
        event.preventDefault();
        start();
      }
      return;
    }
    const code = keyCode(event);
    if (code < 0) return;
    event.preventDefault();
    typeKey(code);
  }, true);

  // On a touch screen: the on-screen keys, and texts that say "tap". They
  // show on a device whose main pointer is coarse, at the first touch, or
  // when the address asks for them (?touch=1; ?touch=0 never).
  const asked = new URLSearchParams(location.search).get('touch');
  function useTouch() {
    if (status.touch || asked === '0') return;
    status.touch = true;
    document.documentElement.classList.add('touch');
    pad.hidden = false;
    showFiles();
  }
  if (asked === '1' || matchMedia('(pointer: coarse)').matches) useTouch();
  window.addEventListener('pointerdown', (e) => { if (e.pointerType === 'touch') useTouch(); }, true);

  function showEscape() {
    padEscape.textContent = current === null && status.state === 'ended' ? 'Start again' : 'Quit';
    padEscape.setAttribute('aria-label', padEscape.textContent === 'Quit' ? 'Quit (Esc)' : 'Start again');
  }

  // An on-screen key types its key once when touched, then again and again
  // while held (REPEAT_DELAY_MS, then every REPEAT_INTERVAL_MS).
  function pressPadKey(button) {
    const name = button.dataset.key;
    if (name === 'Escape') {
      if (current === null) {
        if (status.state === 'ended') start();
      } else {
        typeKey(ESCAPE);
      }
      return false;  // never repeats
    }
    typeKey(name.charCodeAt(0));
    return true;
  }

  for (const button of pad.querySelectorAll('[data-key]')) {
    let timer = 0;
    const release = () => {
      clearTimeout(timer);
      timer = 0;
      button.classList.remove('held');
    };
    button.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      release();
      button.setPointerCapture(event.pointerId);
      button.classList.add('held');
      if (!pressPadKey(button)) return;
      const first = performance.now() + REPEAT_DELAY_MS;
      let count = 0;
      const again = () => {
        typeKey(button.dataset.key.charCodeAt(0));
        count += 1;
        timer = setTimeout(again, Math.max(0, first + count * REPEAT_INTERVAL_MS - performance.now()));
      };
      timer = setTimeout(again, REPEAT_DELAY_MS);
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(type, release);
    button.addEventListener('contextmenu', (e) => e.preventDefault());
    // From the keyboard (Enter or Space on the focused key): one press.
    button.addEventListener('click', (event) => { if (event.detail === 0) pressPadKey(button); });
  }

  // Files from a drop or the file chooser. Only the part of a data file the
  // demo can read is read; a drop of many files is not looked through.
  async function droppedFiles(dataTransfer) {
    const entries = [...dataTransfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
    if (entries.length === 0) return [...dataTransfer.files];
    const found = [];
    const readFolder = (folder) => new Promise((resolve, reject) => {
      const reader = folder.createReader();
      const all = [];
      const next = () => reader.readEntries((batch) => {
        all.push(...batch);
        if (batch.length === 0 || all.length > MOST_DROPPED) resolve(all);
        else next();
      }, reject);
      next();
    });
    const fileOf = (entry) => new Promise((resolve, reject) => entry.file(resolve, reject));
    for (const entry of entries) {
      const inside = entry.isDirectory ? await readFolder(entry) : [entry];
      for (const e of inside) {
        if (found.length > MOST_DROPPED) return found;
        if (e.isFile) found.push(await fileOf(e));
      }
    }
    return found;
  }

  const sizeText = (bytes) => (bytes >= 1e9 ? `${(bytes / 1e9).toFixed(1)} GB`
    : bytes >= 1e6 ? `${(bytes / 1e6).toFixed(1)} MB` : `${Math.ceil(bytes / 1e3)} KB`);

  // Bytes, as the recording reader takes; one more is read, so that it
  // refuses a larger file rather than replaying one cut short.
  const RECORDING_LIMIT = 64 << 20;
  async function isRecording(file) {
    const head = await file.slice(0, RECORDING_FIRST_LINE.length).text();
    return head === RECORDING_FIRST_LINE;
  }

  async function useFiles(files) {
    if (files.length > MOST_DROPPED) {
      const own = `the demo's own files (${DATA_NAMES.join(', ')})`;
      say(`That is more than ${MOST_DROPPED} files; nothing was read. `
        + (status.touch ? `Choose ${own}.` : `Drop ${own} or a folder holding few besides them.`));
      return;
    }
    const chosen = new Map();
    const ignored = [];
    const notes = [];
    const recordings = [];
    for (const original of files) {
      let file = original;
      if (await isRecording(file)) {
        recordings.push(file);
        continue;
      }
      if (!DATA_NAMES.includes(file.name)) {
        // Hook for the converters (pictures into textures, ...).
        for (const convert of status.converters) {
          const made = await convert(file);
          if (made && made.note) notes.push(made.note);  // what it made, or why it made nothing
          if (made && made.bytes) file = new File([made.bytes], made.name);
          if (made) break;
        }
      }
      if (!DATA_NAMES.includes(file.name)) {
        ignored.push(original.name);
        continue;
      }
      const limit = READ_LIMITS[file.name];
      if (file.size > limit) {
        notes.push(`${file.name} is ${sizeText(file.size)}; the demo reads at most its first ${limit.toLocaleString('en')} bytes, so only those were read.`);
      }
      chosen.set(file.name, new Uint8Array(await file.slice(0, limit).arrayBuffer()));
    }
    if (recordings.length > 1) {
      say(`${status.touch ? 'Choose' : 'Drop'} one recording at a time (${recordings.map((f) => f.name).join(', ')}); nothing was read.`);
      return;
    }
    if (chosen.size === 0 && recordings.length === 0) {
      say([...notes, `Nothing to use in ${ignored.length === 1 ? ignored[0] : 'what was dropped'}: the demo reads ${DATA_NAMES.join(', ')}, and replays recordings.`].join('\n'));
      return;
    }
    if (ignored.length) notes.push(`Not used: ${ignored.join(', ')}.`);
    if (recordings.length === 1) {
      if (!canRecord(current) && status.state === 'running') {
        say('This build of the page cannot replay recordings.');
        return;
      }
      notes.unshift(`Replaying ${recordings[0].name}.`);
      restartWith(chosen.size ? chosen : userFiles, notes.join('\n'), await recordings[0].slice(0, RECORDING_LIMIT + 1).text(),
        recordings[0].name);
      return;
    }
    restartWith(chosen, notes.join('\n'));
  }

  status.useFiles = (files) => useFiles(files).catch((e) => say(`The files could not be read: ${e.message}`));

  let dragDepth = 0;
  window.addEventListener('dragenter', (e) => { e.preventDefault(); dragDepth += 1; dropCover.hidden = false; });
  window.addEventListener('dragleave', () => { dragDepth -= 1; if (dragDepth <= 0) { dragDepth = 0; dropCover.hidden = true; } });
  window.addEventListener('dragover', (e) => e.preventDefault());
  window.addEventListener('drop', async (event) => {
    event.preventDefault();
    dragDepth = 0;
    dropCover.hidden = true;
    try {
      await useFiles(await droppedFiles(event.dataTransfer));
    } catch (e) {
      say(`What was dropped could not be read: ${e.message}`);
    }
  });
  fileInput.addEventListener('change', () => {
    const files = [...fileInput.files];
    fileInput.value = '';
    useFiles(files).catch((e) => say(`The files could not be read: ${e.message}`));
  });

  if ('serviceWorker' in navigator && isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn(`No offline copy: ${e.message}`));
  }

  // An address with a recording replays it: { replay, notice }, or null
  // when it holds none.
  const LINK_NAME = "The link's recording";
  async function linkReplay() {
    const fragment = new URLSearchParams(location.hash.slice(1)).get(LINK_KEY);
    if (fragment === null) return null;
    try {
      return { replay: await recordingOfLink(fragment), notice: 'Replaying the run from the link.' };
    } catch (e) {
      return { replay: null, notice: `The link's recording could not be read (${e.message}); the demo runs without it.` };
    }
  }

  async function first() {
    const link = await linkReplay();
    if (link === null) return start();
    replayText = link.replay;
    replayName = LINK_NAME;
    return start(link.notice);
  }

  // A link pasted into this tab's address changes only the part after #, so
  // nothing loads: its recording is replayed from here.
  window.addEventListener('hashchange', async () => {
    const link = await linkReplay();
    if (link === null) return;
    if (link.replay === null) say(link.notice);
    else restartWith(userFiles, link.notice, link.replay, LINK_NAME);
  });

  first().catch((e) => {
    status.state = 'failed';
    say(`The demo could not be loaded: ${e.message}`);
  });
})();
