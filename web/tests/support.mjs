// Shared by the page's tests: where the builds are, the capture tools, raw
// frames, the PNG screenshots and how Chromium is started.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import {
  accessSync, closeSync, constants, mkdtempSync, openSync, readFileSync, readSync, rmSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import { chromium } from 'playwright-core';

import { serve } from '../serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const webBuild = process.env.FIREDEMO_WEB_BUILD || join(root, 'build-web');
export const nativeBuild = process.env.FIREDEMO_NATIVE_BUILD || join(root, 'build-web-native');
export const pageDir = join(webBuild, 'page');
export const DATA_NAMES = ['ball.mdl', 'chrome.uta', 'mural.uta', 'text.uta'];

// The path in pageDir of one of the page's files (they are named by content).
export function pageFile(name) {
  const assets = JSON.parse(readFileSync(join(pageDir, 'assets.json'), 'utf8'));
  if (!(name in assets)) throw new Error(`the page has no ${name}`);
  return join(pageDir, assets[name]);
}

export const WIDTH = 320;
export const HEIGHT = 200;
export const PIXELS = WIDTH * HEIGHT;
export const RECORD = PIXELS + 256 * 3;  // one refresh of --raw: video memory, then the DAC

function run(command, args) {
  return new Promise((resolvePromise, reject) => {
    const child = spawn(command, args, { stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    child.on('error', reject);
    child.on('close', (code) => {
      if (code === 0) resolvePromise();
      else reject(new Error(`${command} ${args.slice(0, 4).join(' ')} ... ended with ${code}: ${stderr}`));
    });
  });
}

// --raw of the native capture tool, or of its WebAssembly build under Node.
export function captureNative({ data = nativeBuild, frames, keys = '', replay = null, raw }) {
  return run(join(nativeBuild, 'firedemo-capture'), ['--data', data, '--frames', String(frames), '--keys', keys,
    ...(replay === null ? [] : ['--replay', replay]), '--raw', raw]);
}

// The keys of a recording's text: [picture, code] for each key line.
export function recordedKeys(text) {
  return text.split('\n').filter((line) => /^\d+ \d+$/.test(line)).map((line) => line.split(' ').map(Number));
}

// The native capture's picture of this number (video memory, then the DAC)
// with the recording's keys, against one the page showed.
export async function samePictureAsNative(dir, recording, shown) {
  const replay = join(dir, `replay-${shown.number}.fdr`);
  const raw = join(dir, `replay-${shown.number}.raw`);
  writeFileSync(replay, recording);
  await captureNative({ frames: shown.number, replay, raw });
  let want = null;
  eachRecord(raw, (i, record) => { if (i === shown.number) want = Buffer.from(record); });
  return want !== null && want.subarray(0, PIXELS).equals(Buffer.from(shown.frame))
    && want.subarray(PIXELS).equals(Buffer.from(shown.dac));
}

export function captureWeb({ data = nativeBuild, frames, keys = '', raw }) {
  return run(process.execPath, [join(webBuild, 'firedemo-capture-node.js'), '--data', data, '--frames', String(frames),
    '--keys', keys, '--raw', raw]);
}

// Calls visit(index, record) for each refresh of a --raw file, in order;
// returns how many there were.
export function eachRecord(path, visit) {
  return eachRecordPair(path, null, (i, record) => visit(i, record));
}

// The same over two files side by side, which must hold as many records.
export function eachRecordPair(pathA, pathB, visit) {
  const paths = pathB === null ? [pathA] : [pathA, pathB];
  const fds = paths.map((path) => openSync(path, 'r'));
  const records = paths.map(() => Buffer.alloc(RECORD));
  try {
    for (let i = 0; ; ++i) {
      const sizes = fds.map((fd, k) => readSync(fd, records[k], 0, RECORD, null));
      if (sizes.every((n) => n === 0)) return i;
      sizes.forEach((n, k) => {
        if (n !== RECORD) throw new Error(`${paths[k]}: record ${i} has ${n} bytes`);
      });
      visit(i, ...records);
    }
  } finally {
    fds.forEach((fd) => closeSync(fd));
  }
}

// The 8-bit colour a 6-bit DAC entry shows as: round(v * 255 / 63).
export function colourOf(record, index) {
  const dac = PIXELS + index * 3;
  return [0, 1, 2].map((c) => Math.floor((record[dac + c] * 255 + 31) / 63));
}

export function findOnPath(name) {
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    const path = join(dir, name);
    try {
      accessSync(path, constants.X_OK);
      return path;
    } catch {
      // not in this folder
    }
  }
  return null;
}

// Playwright's launch options for the Chromium that setup-web.sh installed:
// headless, with its sandbox except as root (where Chromium refuses it).
// `options` adds to them; its `args` go after the common ones.
export function chromiumOptions(options = {}) {
  const executablePath = findOnPath('chromium');
  assert.ok(executablePath, 'chromium is not on PATH (scripts/setup-web.sh installs it)');
  return {
    executablePath,
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    ...options,
    args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking', ...(options.args || [])],
  };
}

// Chromium with a profile of its own in a new folder named from prefix, as a
// browser that installs pages has: { context, page, close }, where close()
// ends it and removes the folder.
export async function launchWithProfile(prefix, options = {}) {
  const profile = mkdtempSync(join(tmpdir(), prefix));
  const remove = () => rmSync(profile, { recursive: true, force: true });
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, chromiumOptions(options));
  } catch (error) {
    remove();
    throw error;
  }
  const page = context.pages()[0] || await context.newPage();
  return { context, page, close: async () => { await context.close(); remove(); } };
}

// Notes the page's console errors and uncaught errors in problems.
export function watchProblems(page, problems) {
  page.on('console', (message) => { if (message.type() === 'error') problems.push(`console: ${message.text()}`); });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
}

// Opens the page that server serves at path (an address's query, say),
// noting its errors in problems, and waits until ready holds on it (by
// default: the demo runs).
export async function openPage(page, server, problems, ready = () => window.firedemo.state === 'running', path = '/') {
  watchProblems(page, problems);
  await page.goto(`http://127.0.0.1:${server.address().port}${path}`);
  await page.waitForFunction(ready);
}

// The page served on a free port and open in a Chromium of its own profile
// (launchWithProfile's options), as openPage: { page, close, origin }.
export async function servePage(problems, { ready, path, ...options } = {}) {
  const server = await serve(pageDir, 0);
  let browser;
  try {
    browser = await launchWithProfile('firedemo-chromium-', options);
    await openPage(browser.page, server, problems, ready, path);
  } catch (error) {
    await browser?.close();
    server.close();
    throw error;
  }
  return {
    page: browser.page, origin: `http://127.0.0.1:${server.address().port}`,
    close: async () => { await browser.close(); server.close(); },
  };
}

// An 8-bit RGB or RGBA PNG as Chromium writes them, or an 8-bit indexed
// one, not interlaced: { width, height, rgb(x, y) }, and for an indexed one
// its palette indices (width * height) and palette (256 * 3 bytes).
export function decodePng(png) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  let palette = null;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('latin1', offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colourType, , , interlace] = body.subarray(8, 13);
      if (depth !== 8 || ![2, 3, 6].includes(colourType) || interlace !== 0) {
        throw new Error(`PNG kind not handled: depth ${depth}, colour type ${colourType}, interlace ${interlace}`);
      }
      channels = { 2: 3, 3: 1, 6: 4 }[colourType];
    } else if (type === 'PLTE') {
      palette = Buffer.alloc(768);
      body.copy(palette);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? pixels[y * stride + i - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? pixels[(y - 1) * stride + i - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + i] = (line[i] + predictor) & 0xff;
    }
  }
  if (channels === 1) {
    return {
      width,
      height,
      indices: pixels,
      palette,
      rgb: (x, y) => [0, 1, 2].map((k) => palette[pixels[y * stride + x] * 3 + k]),
    };
  }
  return {
    width,
    height,
    rgb: (x, y) => [0, 1, 2].map((k) => pixels[y * stride + x * channels + k]),
  };
}

// A page's init script: each paint of the 2D canvas records the refresh it
// showed (window.painted) and window.animationFrames counts the animation
// frames; with lateMs, every third short timer fires that much late, as in a
// busy tab. page.addInitScript(countPaints, lateMs)
export function countPaints(lateMs) {
  if (lateMs) {
    const setTimer = window.setTimeout;
    let count = 0;
    window.setTimeout = (callback, ms = 0, ...args) =>
      setTimer(callback, ms < 50 && ++count % 3 === 0 ? ms + lateMs : ms, ...args);
  }
  window.painted = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    window.painted.push(window.firedemo?.refreshes);
    return put.apply(this, args);
  };
  const request = window.requestAnimationFrame;
  window.animationFrames = 0;
  window.requestAnimationFrame = (callback) => request((time) => { window.animationFrames++; callback(time); });
}

// The pixels of one of the page's canvases, as RGBA bytes (passed as base64, many times quicker than an array).
export async function canvasPixels(page, selector) {
  const { width, height, base64 } = await page.evaluate((which) => {
    const source = document.querySelector(which);
    const copy = document.createElement('canvas');
    copy.width = source.width;
    copy.height = source.height;
    const context = copy.getContext('2d');
    context.drawImage(source, 0, 0);
    const data = context.getImageData(0, 0, copy.width, copy.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return { width: copy.width, height: copy.height, base64: btoa(text) };
  }, selector);
  return { width, height, data: Buffer.from(base64, 'base64') };
}
