// "Save video": the page makes the run again from its recording in a worker
// and saves a video that Debian's ffmpeg decodes natively: 1600x1200 at 60
// a second, one frame per refresh of the run (the cadence firedemo-capture
// --video takes at 60), each within 38 dB of the nearest-neighbour
// enlargement of the native capture's picture; Cancel stops it. It is
// offered where a run has ended, beside Start again.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

import { serve } from '../serve.mjs';
import { chromiumOptions, nativeBuild, openPage, pageDir } from './support.mjs';

const RGB = 320 * 200 * 3;
const FRAME = 1600 * 1200 * 3;

let server;
let browser;
let page;
let scratch;
const problems = [];

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'firedemo-video-'));
  server = await serve(pageDir, 0);
  browser = await chromium.launch(chromiumOptions());
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  page = await context.newPage();
  await openPage(page, server, problems, () => window.firedemo.state === 'running' && window.firedemo.frames > 10);
});

after(async () => {
  await browser?.close();
  server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// The decoded frames one by one, as RGB.
async function eachDecodedFrame(file, visit) {
  const ffmpeg = spawn('ffmpeg', ['-v', 'error', '-i', file, '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-']);
  let pending = Buffer.alloc(0);
  let count = 0;
  for await (const chunk of ffmpeg.stdout) {
    pending = Buffer.concat([pending, chunk]);
    while (pending.length >= FRAME) {
      visit(pending.subarray(0, FRAME), count);
      count += 1;
      pending = pending.subarray(FRAME);
    }
  }
  return count;
}

function psnr(frame, records, n) {
  let sum = 0;
  for (let y = 0; y < 1200; y += 1) {
    for (let x = 0; x < 1600; x += 1) {
      const s = n * RGB + ((Math.floor(y / 6) * 320) + Math.floor(x / 5)) * 3;
      const d = (y * 1600 + x) * 3;
      for (let c = 0; c < 3; c += 1) sum += (frame[d + c] - records[s + c]) ** 2;
    }
  }
  return sum === 0 ? 99 : 10 * Math.log10((255 * 255 * FRAME) / sum);
}

let recording = null;

// Saves the video of the ended run and holds it against the native capture.
async function saveAndCheck(webm) {
  await page.evaluate((w) => { window.firedemo.video.webm = w; }, webm);
  const started = Date.now();
  const [download] = await Promise.all([
    page.waitForEvent('download', { timeout: 120000 }),
    page.locator('#ended button', { hasText: 'Save video' }).click(),
  ]);
  const file = join(scratch, download.suggestedFilename());
  await download.saveAs(file);
  const seconds = (Date.now() - started) / 1000;
  assert.match(file, webm ? /firedemo-\d{8}T\d{6}\.webm$/ : /firedemo-\d{8}T\d{6}\.(mp4|webm)$/);
  assert.equal(await page.evaluate(() => window.firedemo.video.state), 'done');

  const replay = join(scratch, 'run.fdr');
  const rgb = join(scratch, 'run.rgb');
  writeFileSync(replay, recording);
  const native = spawnSync(join(nativeBuild, 'firedemo-capture'), ['--data', nativeBuild, '--replay', replay, '--rgb', rgb],
    { encoding: 'utf8' });
  assert.equal(native.status, 0, native.stderr);
  const records = readFileSync(rgb);
  const refreshes = records.length / RGB;

  const probe = spawnSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries',
    'stream=width,height,r_frame_rate', '-of', 'default=noprint_wrappers=1', file], { encoding: 'utf8' });
  assert.equal(probe.stdout, 'width=1600\nheight=1200\nr_frame_rate=60/1\n', probe.stderr);
  let worst = 99;
  const count = await eachDecodedFrame(file, (frame, k) => {
    if (k < refreshes) worst = Math.min(worst, psnr(frame, records, k));
  });
  assert.equal(count, refreshes, 'one frame per refresh');
  assert.ok(worst >= 38, `the worst frame is ${worst.toFixed(2)} dB (${file})`);
  // The export's speed, for bench/RESULTS.md: the run's own time against the time it took.
  console.log(`# ${file.slice(-4)}: ${count} frames (${(refreshes / 70.086).toFixed(1)} s of the demo) in ` +
    `${seconds.toFixed(1)} s, ${(refreshes / 70.086 / seconds).toFixed(1)} times real time, ` +
    `${(statSync(file).size / 1e6).toFixed(1)} MB, worst frame ${worst.toFixed(1)} dB`);
  assert.deepEqual(problems, []);
}

test('Save video saves the run made again, a video every frame of which is the native picture', async () => {
  for (const key of 'jjjjzzzz') await page.keyboard.press(key);
  await page.waitForFunction(() => window.firedemo.frames > 420);  // six seconds of the demo
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.firedemo.state !== 'running');
  recording = await page.evaluate(() => window.firedemo.recording());
  assert.ok(recording, 'the run has a recording');
  await saveAndCheck(false);
});

test('without H.264 the video is VP9 in WebM, alike', async () => {
  await saveAndCheck(true);
});

test('Cancel stops the video and saves nothing', async () => {
  assert.equal(await page.locator('#ended button', { hasText: 'Save video' }).isVisible(), true);
  await page.evaluate(() => window.firedemo.saveVideo());
  await page.waitForFunction(() => window.firedemo.video.state === 'making');
  let downloaded = false;
  page.once('download', () => { downloaded = true; });
  await page.locator('button', { hasText: 'Cancel' }).click();
  assert.equal(await page.evaluate(() => window.firedemo.video.state), 'cancelled');
  await page.waitForTimeout(500);
  assert.equal(downloaded, false);
  assert.match(await page.locator('.video-progress').textContent(), /cancelled/);
});
