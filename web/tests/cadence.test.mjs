// The page's cadence: ?sync and ?refresh choose it, its status says it, and
// the demo runs at the pace it gives (every at 60 Hz: 86% speed); every
// shows each picture once, locked to the animation frames.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { serve } from '../serve.mjs';
import { launchWithProfile, pageDir } from './support.mjs';

let server;
let browser;
let origin;

before(async () => {
  server = await serve(pageDir, 0);
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await launchWithProfile('firedemo-cadence-', { viewport: { width: 800, height: 700 } });
});

after(async () => {
  await browser?.close();
  server?.close();
});

test('?sync and ?refresh choose the cadence, and the demo runs at its pace', async () => {
  const { page } = browser;
  for (const [query, cadence, speed] of [['?sync=exact&refresh=144', 'exact at 144 Hz', 1],
    ['?sync=every&refresh=60', 'every at 60 Hz: 86% speed', 60 / 70.0863],
    ['?sync=blend&refresh=60', 'exact at 60 Hz', 1], ['?refresh=140.17', 'exact at 140.2 Hz', 1]]) {
    await page.goto(`${origin}/${query}`);
    await page.waitForFunction(() => window.firedemo?.viewer?.cadence && window.firedemo.refreshes > 10);
    const first = await page.evaluate(() => ({ ...window.firedemo, now: performance.now() }));
    assert.equal(first.viewer.cadence, cadence, query);
    await page.waitForTimeout(2000);
    const last = await page.evaluate(() => ({ ...window.firedemo, now: performance.now() }));
    const rate = (last.refreshes - first.refreshes) / ((last.now - first.now) / 1000);
    assert.ok(Math.abs(rate / (70.0863 * speed) - 1) < 0.08, `${query}: ${rate.toFixed(2)} refreshes a second`);
  }
});

test('every shows each picture on one animation frame, also with the rate given 2% off', async () => {
  const page = await browser.page.context().newPage();
  // Which picture each paint of the canvas showed, and how many animation frames came.
  await page.addInitScript(() => {
    window.painted = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      window.painted.push(window.firedemo?.refreshes);
      return put.apply(this, args);
    };
    const request = window.requestAnimationFrame;
    window.frames = 0;
    window.requestAnimationFrame = (callback) => request((time) => { window.frames++; callback(time); });
  });
  for (const query of ['?sync=every&refresh=60', '?sync=every&refresh=58.8']) {
    await page.goto(`${origin}/${query}`);
    await page.waitForFunction(() => window.firedemo?.refreshes > 100);
    await page.evaluate(() => { window.painted = []; window.frames = 0; });
    await page.waitForTimeout(3000);
    const { painted, frames } = await page.evaluate(() => ({ painted: window.painted, frames: window.frames }));
    const passedOver = painted.filter((p, i) => i > 0 && p !== painted[i - 1] + 1).length;
    assert.equal(passedOver, 0, `${query}: ${passedOver} of ${painted.length} paints not the next picture`);
    // A frame that paints nothing shows the last picture again: the lock leaves at most a rare one.
    assert.ok(painted.length >= frames * 0.99, `${query}: ${painted.length} pictures on ${frames} frames`);
  }
  await page.close();
});
