// The firedemo page: runs the demo module on the canvas, types the keys into
// it as the window program does (from the keyboard, or from on-screen keys
// on a touch screen), takes screenshots, and starts it again, after Escape
// or with data files dropped onto the page. What it and the web host
// (src/host/host_web.cpp) each call: docs/WEB-HOST.md.
'use strict';

(() => {
  // The build's files by the names the page asks for; the data files among
  // them (data/NAME) are the ones the demo reads, as its scene names them.
  const assets = JSON.parse(document.getElementById('assets').textContent);
  const asset = (name) => assets[name];
  const DATA_NAMES = Object.keys(assets).filter((n) => n.startsWith('data/')).map((n) => n.slice('data/'.length));
  // The most of each data file the demo can read; the rest is never looked
  // at. A texture: an 18-byte header, an identification of up to 255 bytes,
  // up to 65535 colour map entries of 3 bytes and up to 65535 pixels. The
  // model: up to 300 lines (the face table's size), each read in pieces of
  // at most 1023 characters, every piece counting as a line.
  const TEXTURE_LIMIT = 18 + 255 + 65535 * 3 + 65535;
  const MODEL_LIMIT = 300 * 1023;
  const READ_LIMITS = Object.fromEntries(DATA_NAMES.map((n) => [n, n.endsWith('.mdl') ? MODEL_LIMIT : TEXTURE_LIMIT]));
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
  };

  // The code one key press types into the demo, or -1 for a key left to the
  // browser: printable ASCII as typed, Escape, Enter and Tab as their control
  // characters, the arrows and the keys around them as extended keys. Keys
  // with Ctrl, Alt or Meta, the function keys and Backspace belong to the
  // browser (reload, find, the address bar, back, copy, full screen), but
  // for AltGr, which some browsers give as Ctrl+Alt, typing a character.
  function keyCode(event) {
    switch (event.key) {
      case 'Escape': return ESCAPE;
      case 'Enter': return 13;
      case 'Tab': return 9;
      default: break;
    }
    const altGraph = (event.getModifierState && event.getModifierState('AltGraph'))
      || (event.ctrlKey && event.altKey && !/^[a-z]$/i.test(event.key));
    if ((event.ctrlKey || event.altKey || event.metaKey) && !altGraph) return -1;
    if (event.key in SCAN_CODES) return EXTENDED + SCAN_CODES[event.key];
    if (event.key.length === 1) {
      const c = event.key.charCodeAt(0);
      if (c >= 32 && c < 127) return c;
    }
    return -1;
  }

  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const stage = document.querySelector('.stage');
  const endedBox = $('ended');
  const endedText = $('ended-text');
  const restartButton = $('restart');
  const restartHint = $('restart-hint');
  const filesLine = $('files');
  const messages = $('messages');
  const toast = $('toast');
  const dropCover = $('drop');
  const pad = $('pad');
  const padEscape = $('pad-escape');
  const fileInput = $('file-input');
  const badges = document.querySelectorAll('[data-badge]');

  // What the page shows of the run, read by its tests too.
  const status = window.firedemo = {
    state: 'loading', frames: 0, refreshes: 0, starts: 0, picture: -1, firstPictureMs: null, typed: [], touch: false,
    repeat: { delayMs: REPEAT_DELAY_MS, intervalMs: REPEAT_INTERVAL_MS }, readLimits: READ_LIMITS, keyCode,
    messageMs: 12000,
    // The hook for modules that turn a dropped file the demo cannot read
    // (a picture, say) into a data file it can: each pushes
    // async (file, files) => ({ name, bytes }) or null when the file is not
    // for it (files: all that came with it, as a model's materials),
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
  let runOwnFiles = [];     // the names of the user's files the current run has
  let runFiles = null;      // name -> bytes: every data file the current run has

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
    let response;
    try {
      response = await fetch(url);
    } catch {
      throw new Error(`${url} could not be fetched: the server or the network is not there`);
    }
    if (!response.ok) throw new Error(`the server answered ${response.status} ${response.statusText} for ${url}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  // A text over the screen (loading, a failure, the end), with the button
  // that starts the demo again where that helps.
  function showOnScreen(text, { restart = false } = {}) {
    endedText.textContent = text;
    restartButton.hidden = !restart;
    restartHint.hidden = !restart;
    endedBox.hidden = false;
  }

  // What the page says shows over the top of the window, where it is seen
  // at any size and scroll. It stays until the next thing said, its close
  // button or status.messageMs; the demo's own messages join it (a notice at
  // a start and the demo's warning belong together). A message with
  // something to copy out of it stays until closed.
  let messageTimer = 0;
  function say(text, { keep = false, join = false } = {}) {
    const joins = join && !toast.hidden && messages.textContent;
    messages.textContent = joins ? `${messages.textContent}\n${text}` : text;
    toast.hidden = false;
    clearTimeout(messageTimer);
    messageTimer = keep ? 0 : setTimeout(hush, status.messageMs);
  }
  function hush() {
    clearTimeout(messageTimer);
    toast.hidden = true;
    messages.textContent = '';
  }
  $('toast-close').addEventListener('click', hush);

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
    if (packaged === null) showOnScreen('Loading the demo…');
    else endedBox.hidden = true;
    if (notice) say(notice);
    else hush();
    status.state = 'loading';
    lastRecording = null;
    showFiles();
    showEscape();
    showViewer(AS_USUAL);
    showTools(null);
    if (packaged === null) {
      if (location.protocol === 'file:') {
        throw new Error('opened as a file, the page may read none of its own files. It runs from a web server: '
          + 'bash scripts/web.sh serve, then open http://localhost:8080/');
      }
      if (typeof createFiredemo !== 'function') throw new Error('its program (firedemo.js) did not load');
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
    const named = (text) => (replay === null ? text : otherFilesNote(text, source, userFiles) || text.split(REPLAY_FILE).join(source));
    runOwnFiles = [...userFiles.keys()];
    runFiles = files;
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
      print: (text) => say(named(text), { join: true }),
      printErr: (text) => { console.error(named(text)); say(named(text), { join: true }); },
      onMode: (mode) => {
        if (mode !== GRAPHICS_MODE) return;
        status.state = 'running';
        if (module === current) endedBox.hidden = true;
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

  // The demo's warning that a recording was made with other data files, in
  // the page's words: which files, and how to see the run as it was.
  function otherFilesNote(text, source, own) {
    const found = /the recording was made with other data files \(([^)]*)\)/.exec(text);
    if (found === null) return null;
    const names = found[1].split(', ');
    const whose = names.every((n) => own.has(n)) ? 'your own' : names.some((n) => own.has(n)) ? "partly your own" : "the page's own";
    return `${source} was made with another ${names.join(', ')} than this run has (${whose}), so its pictures may differ from `
      + `the run that was recorded. To see it as it ran, drop the ${names.length === 1 ? 'file' : 'files'} it was made with `
      + 'together with the recording.';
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
    showOnScreen(text, { restart: true });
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
    offer('[data-action="pause"], [data-action="step"], [data-action="slow"], [data-viewer]', canPause(module));
    offer('[data-action="screenshot"]', module !== null);
    offer('[data-action="download"], [data-action="share"]', canRecord(module) || (module === null && lastRecording !== null));
  }

  // The badge beside the screen says what is not as usual: paused, slowed
  // down, replaying.
  function showViewer(state) {
    viewerState = state;
    status.viewer = state;
    const notes = [];
    if (state.replaying) notes.push('Replaying');
    if (state.paused) notes.push(`Paused at picture ${state.picture}`);
    if (state.slowdown > 0) notes.push(`1/${1 << state.slowdown} speed`);
    // Which picture each refresh of this display shows, and at what pace.
    if (state.cadence) canvas.title = `Refreshes: ${state.cadence}`;
    if (window.firedemoView) firedemoView.showCadence(state.cadence);
    for (const badge of badges) {
      badge.textContent = notes.join(' · ');
      badge.hidden = notes.length === 0;
    }
    for (const button of document.querySelectorAll('[data-action="pause"]')) button.setAttribute('aria-pressed', String(state.paused));
    for (const button of document.querySelectorAll('[data-action="slow"]')) {
      button.setAttribute('aria-pressed', String(state.slowdown > 0));
      button.textContent = state.slowdown > 0 ? `1/${1 << state.slowdown}` : 'Slow';
    }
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

  // The on-screen slow-motion key: 1/2, 1/4, 1/8, then normal speed again.
  function slowerOrNormal() {
    if (canPause(current)) current.viewer.setSlowdown((current.viewer.state().slowdown + 1) % (SLOWEST + 1));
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

  // The recording a link holds; what is wrong with the link otherwise, in
  // words for whoever opened it.
  async function recordingOfLink(fragment) {
    const damaged = 'the link is cut short or changed: ask for it again, or for the saved recording';
    if (!/^[\w-]*$/.test(fragment) || fragment.length % 4 === 1) throw new Error(damaged);
    const base64 = fragment.replace(/-/g, '+').replace(/_/g, '/');
    const binary = atob(base64 + '='.repeat((4 - (base64.length % 4)) % 4));
    let text;
    try {
      text = new TextDecoder('utf-8', { fatal: true })
        .decode(await squeeze(Uint8Array.from(binary, (c) => c.charCodeAt(0)), new DecompressionStream('deflate-raw')));
    } catch {
      throw new Error(damaged);
    }
    if (!text.startsWith(RECORDING_FIRST_LINE)) throw new Error('the link holds no recording of firedemo');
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
    // A link holds the keys only, never the files: the one who shares is told.
    const own = runOwnFiles;
    const also = own.length === 0 ? ''
      : `\nThis run used your own ${own.join(', ')}; the link does not carry ${own.length === 1 ? 'it' : 'them'}: `
        + `whoever opens it sees the run with the page's own, unless you also send ${own.length === 1 ? 'it' : 'them'} `
        + 'and they drop the files with the saved recording.';
    const link = await recordingLink(text);
    if (link.length > LONGEST_LINK) {
      say(`This run is too long for a link (${link.length.toLocaleString('en')} characters); save the recording instead.`);
      return;
    }
    status.lastLink = link;
    if (status.touch && navigator.share) {
      try {
        await navigator.share({ title: 'firedemo', text: 'A run of firedemo, replayed', url: link });
        if (also) say(also.trim());
        return;
      } catch (e) {
        if (e.name === 'AbortError') return;
      }
    }
    try {
      await navigator.clipboard.writeText(link);
      say(`The link is copied: opening it replays this run from its start.${also}`);
    } catch {
      say(`The link to this run (opening it replays it):\n${link}${also}`, { keep: true });
    }
  }

  // For the tests: the recording and the picture shown.
  status.recording = () => (canRecord(current) ? current.viewer.recording() : lastRecording);
  status.shownPicture = () => (current && current.shownPicture ? current.shownPicture() : null);
  // For save_video.js: the data files the run was made with.
  status.runFiles = () => runFiles;

  const actions = {
    fullscreen: toggleFullscreen,
    screenshot: () => screenshot().catch((e) => say(`The screenshot failed: ${e.message}`)),
    pause: togglePause,
    step,
    slow: slowerOrNormal,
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
  restartButton.addEventListener('click', () => start());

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
    // Escape closes the View menu where it is open, as a menu's Escape does, rather than ending the demo.
    if (event.key === 'Escape' && window.firedemoView && firedemoView.close()) {
      event.preventDefault();
      return;
    }
    // The viewer's keys, as in the window program: never the demo's, even
    // before the module offers its viewer.
    if (!event.ctrlKey && !event.altKey && !event.metaKey) {
      const viewer = {
        p: togglePause, P: togglePause, Pause: togglePause, '.': step,
        l: () => window.firedemoLook.toggle(), L: () => window.firedemoLook.toggle(),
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

  // Keys held on the page's own controls (a finger on an on-screen key, a
  // gamepad's buttons): each types its key as it starts to be held, then
  // again after REPEAT_DELAY_MS and every REPEAT_INTERVAL_MS, as a held
  // keyboard key does, until it is let go. Each finger and gamepad holds
  // its own keys; hold(holder, codes) says which it holds now.
  const holders = new Map();  // holder -> Map(code -> timer)
  function hold(holder, codes) {
    const held = holders.get(holder) || new Map();
    for (const [code, timer] of held) {
      if (!codes.includes(code)) {
        clearTimeout(timer);
        held.delete(code);
      }
    }
    for (const code of codes) {
      if (held.has(code)) continue;
      typeKey(code);
      const first = performance.now() + REPEAT_DELAY_MS;
      let count = 0;
      const again = () => {
        typeKey(code);
        count += 1;
        held.set(code, setTimeout(again, Math.max(0, first + count * REPEAT_INTERVAL_MS - performance.now())));
      };
      held.set(code, setTimeout(again, REPEAT_DELAY_MS));
    }
    if (held.size > 0) holders.set(holder, held);
    else holders.delete(holder);
  }
  // A page out of sight hears no key being let go.
  const letGoAll = () => { for (const holder of [...holders.keys()]) hold(holder, []); };
  window.addEventListener('blur', letGoAll);
  document.addEventListener('visibilitychange', () => { if (document.hidden) letGoAll(); });

  // Escape from the page's own controls: ends the demo, or starts it again
  // once it has ended.
  function escapeOrStartAgain() {
    if (current !== null) typeKey(ESCAPE);
    else if (status.state === 'ended') start();
  }

  // The on-screen keys. A finger holds the key it is on: sliding onto
  // another key (a corner holds two) holds that one instead, sliding off
  // the keys lets go. Quit acts only where a finger comes down, and never
  // repeats.
  const codesOf = (key) => [...key.dataset.key].map((c) => c.charCodeAt(0));
  const fingers = new Map();  // pointer id -> the key it holds, or null
  function holdWith(pointerId, key) {
    const before = fingers.get(pointerId);
    if (before) before.classList.remove('held');
    if (key) key.classList.add('held');
    fingers.set(pointerId, key);
    hold(`finger ${pointerId}`, key ? codesOf(key) : []);
  }
  function padKeyAt(x, y) {
    const under = document.elementFromPoint(x, y);
    const key = under && under.closest('[data-key]');
    return key && pad.contains(key) && key.dataset.key !== 'Escape' ? key : null;
  }
  pad.addEventListener('pointerdown', (event) => {
    const key = event.target.closest('[data-key]');
    if (!key || event.button !== 0) return;
    event.preventDefault();
    if (key.dataset.key === 'Escape') {
      escapeOrStartAgain();
      return;
    }
    key.setPointerCapture(event.pointerId);
    holdWith(event.pointerId, key);
  });
  pad.addEventListener('pointermove', (event) => {
    if (!fingers.has(event.pointerId)) return;
    const key = padKeyAt(event.clientX, event.clientY);
    if (key !== fingers.get(event.pointerId)) holdWith(event.pointerId, key);
  });
  const letGo = (event) => {
    if (!fingers.has(event.pointerId)) return;
    holdWith(event.pointerId, null);
    fingers.delete(event.pointerId);
  };
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) pad.addEventListener(type, letGo);
  pad.addEventListener('contextmenu', (e) => e.preventDefault());
  for (const key of pad.querySelectorAll('[data-key]')) {
    // From the keyboard (Enter or Space on the focused key): one press.
    key.addEventListener('click', (event) => {
      if (event.detail !== 0) return;
      if (key.dataset.key === 'Escape') escapeOrStartAgain();
      else for (const code of codesOf(key)) typeKey(code);
    });
  }

  // Gamepads, in the standard layout: the d-pad and the left stick move
  // the ball (i j k m), the left shoulder brings it nearer (z) and the
  // right one farther (a), Start is Escape and Back pauses. They are read
  // at every animation frame while one is connected.
  const STICK = 0.5;  // how far the stick goes before it counts
  const BUTTON = { up: 12, down: 13, left: 14, right: 15, nearer: 4, farther: 5, back: 8, start: 9 };
  const gamepadDown = new Map();  // pad index -> { back, start } at the last look
  let readingGamepads = false;
  function readGamepads() {
    const pads = navigator.getGamepads ? [...navigator.getGamepads()].filter((p) => p && p.connected !== false) : [];
    const seen = new Set();
    for (const gamepad of pads) {
      seen.add(gamepad.index);
      const pressed = (i) => Boolean(gamepad.buttons[i] && gamepad.buttons[i].pressed);
      const [x = 0, y = 0] = gamepad.axes;
      const keys = [];
      if (pressed(BUTTON.up) || y < -STICK) keys.push('i');
      if (pressed(BUTTON.down) || y > STICK) keys.push('m');
      if (pressed(BUTTON.left) || x < -STICK) keys.push('j');
      if (pressed(BUTTON.right) || x > STICK) keys.push('k');
      if (pressed(BUTTON.nearer)) keys.push('z');
      if (pressed(BUTTON.farther)) keys.push('a');
      hold(`gamepad ${gamepad.index}`, keys.map((c) => c.charCodeAt(0)));
      const was = gamepadDown.get(gamepad.index) || { back: true, start: true };  // held as it came: not a press
      const now = { back: pressed(BUTTON.back), start: pressed(BUTTON.start) };
      if (now.back && !was.back) togglePause();
      if (now.start && !was.start) escapeOrStartAgain();
      gamepadDown.set(gamepad.index, now);
    }
    for (const index of [...gamepadDown.keys()]) {
      if (seen.has(index)) continue;
      hold(`gamepad ${index}`, []);
      gamepadDown.delete(index);
    }
    readingGamepads = pads.length > 0;
    if (readingGamepads) requestAnimationFrame(readGamepads);
  }
  window.addEventListener('gamepadconnected', () => {
    if (readingGamepads) return;
    readingGamepads = true;
    requestAnimationFrame(readGamepads);
  });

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

  // The data file a file's name gives, in any case (Mural.UTA), or null.
  const dataNameOf = (name) => DATA_NAMES.find((n) => n === name.toLowerCase()) || null;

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
      let name = dataNameOf(file.name);
      let explained = false;  // by a converter that can only tell about it
      if (name === null) {
        // Hook for the converters (pictures into textures, ...).
        for (const convert of status.converters) {
          const made = await convert(file, files);
          if (made && made.note) notes.push(made.note);  // what it made, or why it made nothing
          if (made && made.bytes) {
            file = new File([made.bytes], made.name);
            name = dataNameOf(made.name);
          } else if (made) {
            explained = true;  // by a converter that can only tell about it
          }
          if (made) break;
        }
        if (name === null) {
          if (!explained) ignored.push(original.name);
          continue;
        }
      }
      const limit = READ_LIMITS[name];
      if (file.size > limit) {
        notes.push(`${file.name} is ${sizeText(file.size)}; the demo reads at most its first ${limit.toLocaleString('en')} bytes, so only those were read.`);
      }
      chosen.set(name, new Uint8Array(await file.slice(0, limit).arrayBuffer()));
    }
    if (recordings.length > 1) {
      say(`${status.touch ? 'Choose' : 'Drop'} one recording at a time (${recordings.map((f) => f.name).join(', ')}); nothing was read.`);
      return;
    }
    if (chosen.size === 0 && recordings.length === 0) {
      const nothing = `Nothing to use in ${ignored.length === 1 ? ignored[0] : ignored.length < files.length ? ignored.join(', ') : 'what was dropped'}`
        + `: the demo reads ${DATA_NAMES.join(', ')}, and replays recordings.`;
      say([...notes, ...(ignored.length ? [nothing] : [])].join('\n'));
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
      return { replay: null, notice: `The link's recording could not be read: ${e.message}. The demo runs without it.` };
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
    showOnScreen(`The demo could not be loaded: ${e.message}.`);
  });
})();
