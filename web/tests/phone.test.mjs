// The page on a phone (390 x 844 CSS pixels, touch, emulated in headless
// Chromium): the on-screen keys show and fit, upright and on its side; a
// tap types one key press as the keyboard does, a held key repeats.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

import { serve } from '../serve.mjs';
import { chromiumOptions, openPage, recordedKeys, samePictureAsNative } from './support.mjs';

const PORTRAIT = { width: 390, height: 844 };
const LANDSCAPE = { width: 844, height: 390 };
const SCALE = 3;
const KEYS = ['Up (i)', 'Left (j)', 'Right (k)', 'Down (m)', 'Nearer (z)', 'Farther (a)', 'Quit (Esc)', 'Pause', 'Step one picture',
  'Slow motion'];
const SMALLEST_KEY = 40;  // CSS pixels each way, for a thumb

let server;
let browser;
let page;
const problems = [];

before(async () => {
  const { pageDir } = await import('./support.mjs');
  server = await serve(pageDir, 0);
  browser = await chromium.launch(chromiumOptions());
  const context = await browser.newContext({ viewport: PORTRAIT, deviceScaleFactor: SCALE, isMobile: true, hasTouch: true });
  page = await context.newPage();
  await openPage(page, server, problems, () => window.firedemo.state === 'running' && window.firedemo.frames > 10);
});

after(async () => {
  await browser?.close();
  server?.close();
});

const status = () => page.evaluate(() => window.firedemo);

// Where everything is, in CSS pixels of the page (not of the viewport).
function layout() {
  return page.evaluate((names) => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return { x: r.left + scrollX, y: r.top + scrollY, width: r.width, height: r.height, visible: e.checkVisibility() };
    };
    const canvas = document.getElementById('canvas');
    const drawn = document.querySelector('canvas.webgl:not([hidden])') || canvas;  // the one that shows
    return {
      scrollWidth: document.documentElement.scrollWidth,
      canvas: { ...box(canvas), pixels: [drawn.width, drawn.height] },
      keys: names.map((name) => ({ name, ...box(document.querySelector(`[aria-label="${name}"]`)) })),
      hints: [...document.querySelectorAll('.keys, .files')].filter((e) => e.checkVisibility()).map((e) => e.textContent),
    };
  }, KEYS);
}

function checkFits(shown, viewport) {
  assert.ok(shown.scrollWidth <= viewport.width, `the page is ${shown.scrollWidth} pixels wide`);
  const { canvas } = shown;
  assert.ok(Math.abs(canvas.width * 3 - canvas.height * 4) <= 4, `canvas ${canvas.width} x ${canvas.height}`);
  // Crisp: a canvas pixel for every device pixel.
  assert.deepEqual(canvas.pixels, [Math.round(canvas.width * SCALE), Math.round(canvas.height * SCALE)]);
  for (const key of shown.keys) {
    assert.ok(key.visible, `${key.name} hidden`);
    assert.ok(key.x >= 0 && key.x + key.width <= viewport.width, `${key.name} at x ${key.x}`);
    assert.ok(key.width >= SMALLEST_KEY && key.height >= SMALLEST_KEY, `${key.name} ${key.width} x ${key.height}`);
  }
}

test('upright: the screen the full width, the on-screen keys below it, texts for touch', async () => {
  const shown = await layout();
  checkFits(shown, PORTRAIT);
  assert.equal(shown.canvas.x, 0);
  assert.equal(shown.canvas.width, PORTRAIT.width);
  for (const key of shown.keys) assert.ok(key.y >= shown.canvas.y + shown.canvas.height, `${key.name} over the screen`);
  const text = shown.hints.join(' ');
  assert.match(text, /Tap the keys/);
  assert.match(text, /Choose your own/);
  assert.doesNotMatch(text, /press|Drop/i);

  // Fullscreen upright: the same, on black.
  await page.tap('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
  await page.waitForTimeout(200);
  const full = await layout();
  checkFits(full, PORTRAIT);
  assert.equal(full.canvas.width, PORTRAIT.width);
  for (const key of full.keys) assert.ok(key.y >= full.canvas.y + full.canvas.height, `${key.name} over the screen`);
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => document.fullscreenElement === null);
});

test('on its side: the keys either side of the screen, all of it in the window', async () => {
  await page.setViewportSize(LANDSCAPE);
  await page.waitForFunction(() => window.firedemo.frames > 0);
  await page.waitForTimeout(200);  // the canvas takes its new size
  const shown = await layout();
  checkFits(shown, LANDSCAPE);
  assert.ok(shown.canvas.y + shown.canvas.height <= LANDSCAPE.height, `canvas to y ${shown.canvas.y + shown.canvas.height}`);
  const right = shown.canvas.x + shown.canvas.width;
  const left = shown.keys.filter((k) => k.x + k.width <= shown.canvas.x).map((k) => k.name);
  const rightSide = shown.keys.filter((k) => k.x >= right).map((k) => k.name);
  assert.deepEqual(left, KEYS.slice(0, 4));
  assert.deepEqual(rightSide, KEYS.slice(4));

  // Fullscreen: the screen as high as the phone's, the keys still beside it.
  await page.tap('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
  await page.waitForTimeout(200);
  const full = await layout();
  checkFits(full, LANDSCAPE);
  assert.equal(full.canvas.height, LANDSCAPE.height);
  assert.ok(full.keys.every((k) => k.x + k.width <= full.canvas.x || k.x >= full.canvas.x + full.canvas.width), 'a key over the screen');
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.setViewportSize(PORTRAIT);
  await page.waitForTimeout(200);
});

test("what the page says of chosen files speaks of choosing them, as a phone has no drop", async () => {
  const starts = (await status()).starts;
  const said = async (files, pattern) => {
    await page.evaluate(() => { document.getElementById('messages').textContent = ''; });
    await page.locator('#file-input').setInputFiles(files.map(([name, text]) => ({ name, mimeType: 'text/plain', buffer: Buffer.from(text) })));
    await page.waitForFunction((p) => new RegExp(p).test(document.getElementById('messages').textContent), pattern);
    return page.locator('#messages').textContent();
  };
  const recording = 'firedemo-recording 1\n';
  const cases = [
    [[['a.fdr', recording], ['b.fdr', recording]], 'one recording at a time'],
    [Array.from({ length: 101 }, (_, i) => [`f${i}.txt`, '']), 'more than 100 files'],
    [[['logo.png', '']], 'logo\\.png: the file is empty'],
    [[['teapot.obj', '']], 'teapot\\.obj: '],
  ];
  for (const [files, pattern] of cases) assert.doesNotMatch(await said(files, pattern), /drop/i);
  assert.equal((await status()).starts, starts);
});

test('a tap types one key press into the keyboard path', async () => {
  const before = (await status()).typed.length;
  for (let i = 0; i < 3; ++i) await page.tap('[aria-label="Right (k)"]');
  await page.waitForTimeout(REPEAT_MARGIN_MS);
  assert.deepEqual((await status()).typed.slice(before).map((k) => k.code), [107, 107, 107]);
});

const REPEAT_MARGIN_MS = 600;  // longer than the repeat delay: no repeat came after a tap

test('a held key repeats after the delay, at the stated rate', async () => {
  const { repeat } = await status();
  const box = await page.locator('[aria-label="Left (j)"]').boundingBox();
  const touch = await page.context().newCDPSession(page);
  const point = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  const before = (await status()).typed.length;
  const HELD_MS = 1500;
  await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
  await page.waitForTimeout(HELD_MS);
  await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForTimeout(REPEAT_MARGIN_MS);
  const typed = (await status()).typed.slice(before);
  assert.ok(typed.every((k) => k.code === 106), typed.map((k) => k.code).join(' '));
  const gaps = typed.slice(1).map((k, i) => k.at - typed[i].at);
  // First the delay, then one press per interval (timers can be a little late).
  assert.ok(Math.abs(gaps[0] - repeat.delayMs) < 60, `first repeat after ${gaps[0]} ms`);
  const steady = gaps.slice(1);
  const mean = steady.reduce((a, b) => a + b, 0) / steady.length;
  assert.ok(Math.abs(mean - repeat.intervalMs) < 5, `repeats every ${mean.toFixed(1)} ms`);
  const expected = 1 + Math.floor((HELD_MS - repeat.delayMs) / repeat.intervalMs) + 1;
  assert.ok(Math.abs(typed.length - expected) <= 2, `${typed.length} presses for ${expected}`);
});

test('a finger slides from key to key and onto the corners; off the keys it lets go', async () => {
  const touch = await page.context().newCDPSession(page);
  const centre = async (name) => {
    const box = await page.locator(`[aria-label="${name}"]`).boundingBox();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  };
  const canvas = await page.locator('#canvas').boundingBox();
  const before = (await status()).typed.length;
  const typedSince = async () => (await status()).typed.slice(before).map((k) => String.fromCharCode(k.code)).join('');
  await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [await centre('Left (j)')] });
  await page.waitForTimeout(100);
  await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [await centre('Up and left (i j)')] });
  await page.waitForTimeout(100);
  await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [await centre('Up (i)')] });
  await page.waitForTimeout(100);
  assert.equal(await typedSince(), 'ji', 'j, then i joins it, then j is let go');
  // Off the keys (over the screen): nothing repeats however long the finger stays.
  await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: canvas.x + 50, y: canvas.y + 50 }] });
  await page.waitForTimeout(REPEAT_MARGIN_MS);
  assert.equal(await typedSince(), 'ji');
  // Held on a corner, both keys repeat.
  await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [await centre('Down and right (m k)')] });
  await page.waitForTimeout(REPEAT_MARGIN_MS);
  await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  // Pressed together, then repeating each on its own clock: a busy machine
  // may type one key's repeat before the other's.
  const corner = (await typedSince()).slice(2);
  assert.match(corner, /^mk[mk]+$/);
  const count = (c) => corner.split(c).length - 1;
  assert.ok(count('m') >= 2 && Math.abs(count('m') - count('k')) <= 1, corner);
  await page.waitForTimeout(200);
  assert.equal((await typedSince()).slice(2), corner, 'a key repeated after the finger was lifted');
});

test('the slow-motion key goes 1/2, 1/4, 1/8 and back to normal speed', async () => {
  const slow = page.locator('.pad [data-action="slow"]');
  const seen = [];
  for (let i = 0; i < 4; ++i) {
    await slow.tap();
    await page.waitForFunction((n) => window.firedemo.viewer.slowdown === n, (i + 1) % 4);
    seen.push(await slow.textContent());
  }
  assert.deepEqual(seen, ['1/2', '1/4', '1/8', 'Slow']);
});

test('the quit key ends the demo and then starts it again', async () => {
  const starts = (await status()).starts;
  await page.tap('[aria-label="Quit (Esc)"]');
  await page.waitForFunction(() => window.firedemo.state === 'ended');
  await page.tap('#pad-escape');
  await page.waitForFunction((n) => window.firedemo.starts === n && window.firedemo.state === 'running', starts + 1);
});

test('three taps on "right" move the ball as three k key presses: the same pictures', async () => {
  // The run started again above, untouched since.
  for (let i = 0; i < 3; ++i) {
    await page.tap('[aria-label="Right (k)"]');
    await page.waitForTimeout(100);
  }
  await page.waitForFunction(() => window.firedemo.frames > 60);
  await page.tap('.pad [data-action="pause"]');
  await page.waitForFunction(() => window.firedemo.viewer.paused);
  const text = await page.evaluate(() => window.firedemo.recording());
  assert.deepEqual(recordedKeys(text).map(([, code]) => code), [107, 107, 107]);
  const picture = await page.evaluate(() => {
    const s = window.firedemo.shownPicture();
    return { number: s.number, frame: Array.from(s.frame), dac: Array.from(s.dac) };
  });
  const dir = mkdtempSync(join(tmpdir(), 'firedemo-phone-'));
  try {
    assert.ok(await samePictureAsNative(dir, text, picture), `picture ${picture.number} differs from the native replay's`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  await page.tap('.pad [data-action="pause"]');
  await page.waitForFunction(() => !window.firedemo.viewer.paused);
  assert.deepEqual(problems, []);
});
