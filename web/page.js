// The firedemo page: runs the demo module on the canvas, types the keys into
// it as the window program does, and starts it again, after Escape or with
// data files dropped onto the page.
'use strict';

(() => {
  const DATA_NAMES = ['ball.mdl', 'chrome.uta', 'mural.uta', 'text.uta'];
  const GRAPHICS_MODE = 0x13;
  const EXTENDED = 256;  // codes from here: 0, then the scan code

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
      case 'Escape': return 27;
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

  const canvas = document.getElementById('canvas');
  const screen = document.getElementById('screen');
  const endedBox = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const filesLine = document.getElementById('files');
  const filesHint = filesLine.innerHTML;
  const messages = document.getElementById('messages');
  const dropCover = document.getElementById('drop');

  // What the page shows of the run, read by its tests too.
  const status = window.firedemo = { state: 'loading', frames: 0, refreshes: 0, starts: 0, keyCode };

  const canvasSize = [canvas.width, canvas.height];  // in device pixels, shared with the module
  let packaged = null;      // name -> bytes, fetched once
  let userFiles = new Map();  // name -> bytes, from the last drop
  let wasmBinary = null;
  let current = null;       // the running module
  let restartPending = false;
  let restartNotice = '';

  new ResizeObserver((entries) => {
    const entry = entries[entries.length - 1];
    const box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
    canvasSize[0] = box ? box.inlineSize : Math.round(entry.contentRect.width * devicePixelRatio);
    canvasSize[1] = box ? box.blockSize : Math.round(entry.contentRect.height * devicePixelRatio);
  }).observe(canvas);

  async function fetchBytes(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  function say(text) {
    messages.textContent += (messages.textContent ? '\n' : '') + text;
  }

  function showFiles() {
    if (userFiles.size === 0) {
      filesLine.innerHTML = filesHint;
      return;
    }
    const names = [...userFiles.keys()].map((n) => `<code>${n}</code>`).join(', ');
    filesLine.innerHTML = `Running with your ${names}; the other files are the page's own. `;
    const reset = document.createElement('button');
    reset.type = 'button';
    reset.className = 'quiet';
    reset.textContent = "Use the page's files";
    reset.addEventListener('mousedown', (e) => e.preventDefault());
    reset.addEventListener('click', () => restartWith(new Map()));
    filesLine.append(reset);
  }

  async function start(notice = '') {
    restartPending = false;
    endedBox.hidden = true;
    messages.textContent = notice;
    status.state = 'loading';
    showFiles();
    if (packaged === null) {
      const [binary, ...data] = await Promise.all([
        fetchBytes('firedemo.wasm'),
        ...DATA_NAMES.map((name) => fetchBytes(`data/${name}`)),
      ]);
      wasmBinary = binary;
      packaged = new Map(DATA_NAMES.map((name, i) => [name, data[i]]));
    }
    const files = new Map([...packaged, ...userFiles]);
    const module = {
      canvas,
      canvasSize,
      keys: [],
      stopRequested: false,
      wasmBinary,
      preRun: [(m) => { for (const [name, bytes] of files) m.FS.writeFile(name, bytes); }],
      print: say,
      printErr: (text) => { console.error(text); say(text); },
      onMode: (mode) => { if (mode === GRAPHICS_MODE) status.state = 'running'; },
      onStats: (frames, refreshes) => { status.frames = frames; status.refreshes = refreshes; },
      onExit: () => ended(module, 'The demo has ended.'),
      onAbort: (what) => ended(module, `The demo stopped: ${what}`),
    };
    current = module;
    status.starts += 1;
    status.frames = 0;
    status.refreshes = 0;
    createFiredemo(module);
  }

  function ended(module, text) {
    if (module !== current) return;
    current = null;
    if (restartPending) {
      setTimeout(() => start(restartNotice));
      return;
    }
    status.state = 'ended';
    endedText.textContent = text;
    endedBox.hidden = false;
  }

  // Ends the running demo as Escape would, then starts it with these files.
  function restartWith(files, notice = '') {
    userFiles = files;
    if (current !== null) {
      restartPending = true;
      restartNotice = notice;
      current.stopRequested = true;
    } else {
      start(notice);
    }
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      screen.requestFullscreen().catch((e) => say(`Fullscreen is not available here: ${e.message}`));
    }
  }

  // Keys go to the demo wherever the focus is on the page, so it never needs a click.
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && event.altKey) {
      if (!event.repeat) toggleFullscreen();
      event.preventDefault();
      return;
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
    current.keys.push(code);
  }, true);

  // Buttons act on a click but never take the focus.
  for (const button of document.querySelectorAll('button')) {
    button.addEventListener('mousedown', (e) => e.preventDefault());
  }
  document.getElementById('restart').addEventListener('click', () => start());
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);

  // Dropped files (or the files of a dropped folder) that the demo reads.
  async function droppedFiles(dataTransfer) {
    const entries = [...dataTransfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
    const found = [];
    const readFolder = (folder) => new Promise((resolve, reject) => {
      const reader = folder.createReader();
      const all = [];
      const next = () => reader.readEntries((batch) => {
        if (batch.length === 0) resolve(all);
        else { all.push(...batch); next(); }
      }, reject);
      next();
    });
    const fileOf = (entry) => new Promise((resolve, reject) => entry.file(resolve, reject));
    if (entries.length === 0) {
      found.push(...dataTransfer.files);
    } else {
      for (const entry of entries) {
        const inside = entry.isDirectory ? await readFolder(entry) : [entry];
        for (const e of inside) if (e.isFile) found.push(await fileOf(e));
      }
    }
    return found;
  }

  let dragDepth = 0;
  window.addEventListener('dragenter', (e) => { e.preventDefault(); dragDepth += 1; dropCover.hidden = false; });
  window.addEventListener('dragleave', () => { dragDepth -= 1; if (dragDepth <= 0) { dragDepth = 0; dropCover.hidden = true; } });
  window.addEventListener('dragover', (e) => e.preventDefault());
  window.addEventListener('drop', async (event) => {
    event.preventDefault();
    dragDepth = 0;
    dropCover.hidden = true;
    const files = await droppedFiles(event.dataTransfer);
    const chosen = new Map();
    const ignored = [];
    for (const file of files) {
      if (DATA_NAMES.includes(file.name)) chosen.set(file.name, new Uint8Array(await file.arrayBuffer()));
      else ignored.push(file.name);
    }
    if (chosen.size === 0) {
      say(`Nothing to use in what was dropped: the demo reads ${DATA_NAMES.join(', ')}.`);
      return;
    }
    restartWith(chosen, ignored.length ? `Not used: ${ignored.join(', ')}.` : '');
  });

  start().catch((e) => {
    status.state = 'failed';
    say(`The demo could not be loaded: ${e.message}`);
  });
})();
