// The page's viewer controls and recordings in headless Chromium: pause and
// single steps, a saved recording, a share link and a dropped recording that
// replay the run, each held against the native capture's replay.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

import { serve } from '../serve.mjs';
import { chromiumOptions, pageDir, recordedKeys, samePictureAsNative, watchProblems } from './support.mjs';

let server;
let browser;
let context;
let page;
let origin;
let scratch;
const problems = [];

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'firedemo-recording-'));
  server = await serve(pageDir, 0);
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch(chromiumOptions());
  context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  page = await context.newPage();
  watchProblems(page, problems);
  await page.goto(`${origin}/`);
  await running(page);
});

after(async () => {
  await browser?.close();
  server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const running = (p, frames = 10) => p.waitForFunction((n) => window.firedemo.state === 'running' && window.firedemo.frames > n, frames);
const viewer = (p) => p.evaluate(() => window.firedemo.viewer);
const recording = (p) => p.evaluate(() => window.firedemo.recording());
const shown = (p) => p.evaluate(() => {
  const s = window.firedemo.shownPicture();
  return { number: s.number, frame: Array.from(s.frame), dac: Array.from(s.dac) };
});

async function pause(p) {
  await p.evaluate(() => { if (!window.firedemo.viewer.paused) document.querySelector('.tools [data-action="pause"]').click(); });
  await p.waitForFunction(() => window.firedemo.viewer.paused);
}

test('P pauses, "." shows the next picture only, P goes on', async () => {
  assert.equal(await page.locator('.tools [data-action="pause"]').isVisible(), true);
  await page.keyboard.press('p');
  await page.waitForFunction(() => window.firedemo.viewer.paused);
  const at = (await viewer(page)).picture;
  await page.waitForTimeout(300);
  assert.equal((await shown(page)).number, at, 'the picture changed while paused');
  assert.match(await page.locator('#paused-badge').textContent(), new RegExp(`Paused at picture ${at}`));
  assert.equal(await page.locator('.tools [data-action="pause"]').getAttribute('aria-pressed'), 'true');
  for (const step of [1, 2]) {
    await page.keyboard.press('.');
    await page.waitForFunction((n) => window.firedemo.viewer.picture === n && window.firedemo.viewer.paused, at + step);
  }
  await page.waitForTimeout(200);
  assert.equal((await shown(page)).number, at + 2);
  // Resized while paused, the picture is painted again at the new size, crisp.
  await page.setViewportSize({ width: 700, height: 600 });
  await page.waitForFunction(() => {
    const canvas = document.querySelector('canvas.webgl:not([hidden])') || document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    return canvas.width === Math.round(box.width) && canvas.height === Math.round(box.height);
  }, null, { timeout: 2000 });
  await page.setViewportSize({ width: 1280, height: 800 });
  assert.equal((await viewer(page)).paused, true);
  await page.keyboard.press('p');
  await page.waitForFunction((n) => !window.firedemo.viewer.paused && window.firedemo.picture > n + 10, at);
  assert.equal(await page.locator('#paused-badge').isVisible(), false);
});

let session;  // the recording of a run with keys, and a picture it showed

test('Save recording downloads the run so far, and its replay shows the same pictures', async () => {
  for (const key of ['j', 'j', 'i', 'z']) {
    await page.keyboard.press(key);
    await page.waitForTimeout(60);
  }
  await running(page, (await page.evaluate(() => window.firedemo.frames)) + 20);
  await pause(page);
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('[data-action="download"]').click()]);
  assert.match(download.suggestedFilename(), /^firedemo-[\d-]+\.fdr$/);
  const text = readFileSync(await download.path(), 'utf8');
  assert.match(text, /^firedemo-recording 1\n/);
  assert.deepEqual(recordedKeys(text).map(([, code]) => code).slice(-4), [106, 106, 105, 122]);
  const picture = await shown(page);
  assert.ok(await samePictureAsNative(scratch, text, picture), `picture ${picture.number} differs from the native replay's`);
  session = { text, picture };
  await pause(page);
  await page.keyboard.press('p');
});

test('a share link replays the run, in another tab, and in a tab that shows the page already', async () => {
  await page.locator('[data-action="share"]').click();
  await page.waitForFunction(() => window.firedemo.lastLink);
  const link = await page.evaluate(() => window.firedemo.lastLink);
  assert.match(link, new RegExp(`^${origin}/#r=[\\w-]+$`));
  const other = await context.newPage();
  watchProblems(other, problems);
  await other.goto(link);
  await running(other);
  assert.match(await other.locator('#messages').textContent(), /Replaying the run from the link/);
  const keys = recordedKeys(await recording(page));
  const last = keys[keys.length - 1][0];
  await other.waitForFunction((n) => !window.firedemo.viewer.replaying && window.firedemo.picture > n, last);
  assert.deepEqual(recordedKeys(await recording(other)).slice(0, keys.length), keys);
  await pause(other);
  const picture = await shown(other);
  assert.ok(await samePictureAsNative(scratch, await recording(page), picture), `picture ${picture.number} differs`);

  // Pasted into the address of a tab on the page, only the part after # changes: nothing loads.
  await other.goto(`${origin}/`);
  await running(other);
  const starts = await other.evaluate(() => window.firedemo.starts);
  await other.evaluate((address) => { location.href = address; }, link);
  await other.waitForFunction((n) => window.firedemo.starts === n + 1 && window.firedemo.viewer.replaying, starts);
  assert.match(await other.locator('#messages').textContent(), /Replaying the run from the link/);
  await other.close();
});

test('a dropped recording replays it; a malformed one or a bad link says so', async () => {
  const starts = await page.evaluate(() => window.firedemo.starts);
  await page.evaluate((text) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([text], 'session.fdr'));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, session.text);
  await page.waitForFunction((n) => window.firedemo.starts === n && window.firedemo.state === 'running', starts + 1);
  assert.match(await page.locator('#messages').textContent(), /Replaying session\.fdr/);
  // Wherever it stands, the replay shows the native replay's picture.
  await running(page, 40);
  await pause(page);
  const picture = await shown(page);
  assert.ok(await samePictureAsNative(scratch, session.text, picture), `picture ${picture.number} differs from the native replay's`);
  await page.keyboard.press('p');

  const other = await context.newPage();
  await other.goto(`${origin}/#r=notarecording`);
  await running(other);
  assert.match(await other.locator('#messages').textContent(), /The link's recording could not be read/);
  // Links broken as they are met: cut short, changed, not a recording. Each
  // is told in words, never as the browser's errors.
  await page.locator('[data-action="share"]').click();
  await page.waitForFunction(() => window.firedemo.lastLink);
  const good = await page.evaluate(() => window.firedemo.lastLink.split('#r=')[1]);
  const hello = await other.evaluate(async () => {
    const packed = new Uint8Array(await new Response(new Blob(['hello']).stream().pipeThrough(new CompressionStream('deflate-raw'))).arrayBuffer());
    return btoa(String.fromCharCode(...packed)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  });
  const links = [
    [good.slice(0, good.length - 9), /cut short or changed/], [`${good.slice(0, 20)}@@${good.slice(22)}`, /cut short or changed/],
    ['AAAAAAAA', /cut short or changed/], [hello, /holds no recording/],
  ];
  for (const [fragment, reason] of links) {
    await other.evaluate(() => { document.getElementById('messages').textContent = ''; });
    await other.evaluate((f) => { location.hash = `r=${f}`; }, fragment);
    await other.waitForFunction(() => /could not be read/.test(document.getElementById('messages').textContent));
    const text = await other.locator('#messages').textContent();
    assert.match(text, reason, fragment);
    assert.doesNotMatch(text, /atob|fetch|Error/, fragment);
  }
  await other.close();
  assert.deepEqual(problems, []);

  // A recording the demo refuses: its message, under the dropped file's name.
  await page.evaluate(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File(['firedemo-recording 1\n4 106\n3 27\n'], 'bad.fdr'));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => window.firedemo.state === 'ended');
  assert.match(await page.locator('#messages').textContent(), /bad\.fdr:3: FRAME 3 is before the previous line's 4/);
  assert.equal(await page.locator('#ended-text').textContent(), 'bad.fdr could not be replayed.');
  await page.locator('#restart').click();
  await running(page);
  assert.equal(await viewer(page).then((v) => v.replaying), false);

  // One larger than the reader takes is refused as the native tools refuse it,
  // not cut short at the limit and replayed.
  await page.evaluate(() => {
    const transfer = new DataTransfer();
    const keys = '1 106\n'.repeat(((64 << 20) + 1000) / 6);
    transfer.items.add(new File([`firedemo-recording 1\n${keys}`], 'huge.fdr'));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => window.firedemo.state === 'ended');
  assert.match(await page.locator('#messages').textContent(), /huge\.fdr: larger than 64 MiB; not a recording/);
  await page.locator('#restart').click();
  await running(page);
});

test('Escape while paused or in a step ends the run as it does running; its recording stays offered', async () => {
  const tools = async () => ({
    pause: await page.locator('.tools [data-action="pause"]').isEnabled(),
    save: await page.locator('[data-action="download"]').isEnabled(),
  });
  const endsOnEscape = async () => {
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.firedemo.state === 'ended');
    const text = await recording(page);
    assert.match(text, /# ended at picture \d+: Escape read\n$/);
    assert.equal(recordedKeys(text).pop()[1], 27);
    assert.deepEqual(await tools(), { pause: false, save: true });
    await page.locator('#restart').click();
    await running(page);
    assert.deepEqual(await tools(), { pause: true, save: true });
  };
  await pause(page);
  await endsOnEscape();
  // At 1/8 speed a step takes several refreshes' time: Escape comes in it.
  for (let i = 0; i < 3; ++i) await page.keyboard.press('-');
  await pause(page);
  await page.keyboard.press('.');
  await endsOnEscape();
});

test("the viewer's keys never reach the demo, even while it starts", async () => {
  const starting = await context.newPage();
  watchProblems(starting, problems);
  // The module is made a second after the page asks for it: the page runs,
  // the viewer is not there yet.
  await starting.addInitScript(() => {
    let make = null;
    Object.defineProperty(window, 'createFiredemo', {
      configurable: true,
      get: () => (module) => setTimeout(() => make(module), 1000),
      set: (f) => { make = f; },
    });
  });
  await starting.goto(`${origin}/`);
  await starting.waitForFunction(() => window.firedemo.starts === 1);
  for (const key of ['p', '.', '-', '+']) await starting.keyboard.press(key);
  await running(starting);
  assert.deepEqual(recordedKeys(await recording(starting)), []);
  await starting.close();
});
