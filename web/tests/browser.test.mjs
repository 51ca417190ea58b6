// The page in headless Chromium: it runs the demo at the VGA's rate, takes
// keys without a click, shows what the capture tool shows, ends on Escape
// and starts again, with dropped data files too.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { serve } from '../serve.mjs';
import {
  DATA_NAMES, HEIGHT, PIXELS, WIDTH, captureNative, colourOf, decodePng, eachRecord, launchWithProfile, nativeBuild,
  pageDir, watchProblems,
} from './support.mjs';

const CHROME_FIRST = 219;  // the ball's texture colours
const CHROME_LAST = 238;
const CAPTION_COLOURS = [252, 253];  // the key caption's opaque colours
const ROWS_ABOVE_FIRE = 20;

let server;
let browser;
let page;
let origin;
let scratch;
let reference;  // a refresh from the native capture tool
const problems = [];  // console errors, page errors, requests elsewhere

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'firedemo-browser-'));
  const raw = join(scratch, 'frames.raw');
  await captureNative({ frames: 2, raw });
  eachRecord(raw, (i, record) => { reference = Buffer.from(record); });

  server = await serve(pageDir, 0);
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await launchWithProfile('firedemo-chromium-', {
    args: ['--disable-quic', '--disable-component-update', '--disable-sync'],
    viewport: { width: 1280, height: 1000 },
    deviceScaleFactor: 1,
  });
  ({ page } = browser);
  watchProblems(page, problems);
  page.on('request', (request) => {
    if (!request.url().startsWith(`${origin}/`)) problems.push(`request: ${request.url()}`);
  });
  page.on('requestfailed', (request) => problems.push(`failed: ${request.url()}`));
  await page.goto(`${origin}/`);
});

after(async () => {
  await browser?.close();
  server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const status = () => page.evaluate(() => ({ ...window.firedemo, now: performance.now() }));

async function framesAfter(count) {
  const start = (await status()).frames;
  await page.waitForFunction((n) => window.firedemo.state === 'running' && window.firedemo.frames >= n, start + count);
}

// A picture of the 320 x 200 frame shown in the box (x, y, width, height)
// of a screenshot, one colour per source pixel, sampled at each source
// pixel's centre: with the box at least twice the frame's size each way,
// the centre shows that source pixel alone.
function sampler(shot, box = { x: 0, y: 0, width: shot.width, height: shot.height }) {
  assert.ok(box.width >= 2 * WIDTH && box.height >= 2 * HEIGHT, `box ${box.width} x ${box.height}`);
  return (x, y) => shot.rgb(box.x + Math.floor(((x + 0.5) * box.width) / WIDTH),
    box.y + Math.floor(((y + 0.5) * box.height) / HEIGHT));
}

// The canvas on the page is 4:3, so the box is all of it.
async function screenPixels() {
  return sampler(decodePng(await page.locator('#canvas').screenshot()));
}

const key = (rgb) => rgb.join(',');

// Where the ball is: the mean column of the pixels in its texture's own
// colours (those no other colour table entry has).
function ballColumn(pixel) {
  const others = new Set();
  for (let index = 0; index < 256; ++index) {
    if (index < CHROME_FIRST || index > CHROME_LAST) others.add(key(colourOf(reference, index)));
  }
  const chrome = new Set();
  for (let index = CHROME_FIRST; index <= CHROME_LAST; ++index) {
    const colour = key(colourOf(reference, index));
    if (!others.has(colour)) chrome.add(colour);
  }
  let sum = 0;
  let count = 0;
  for (let y = 0; y < HEIGHT; ++y) {
    for (let x = 0; x < WIDTH; ++x) {
      if (chrome.has(key(pixel(x, y)))) {
        sum += x;
        count += 1;
      }
    }
  }
  return { count, column: count ? sum / count : NaN };
}

// The caption's pixels that the screen shows in other colours than the
// capture tool's frame.
function wrongCaption(pixel) {
  const wrong = [];
  for (let i = 0; i < PIXELS; ++i) {
    if (!CAPTION_COLOURS.includes(reference[i])) continue;
    const [x, y] = [i % WIDTH, Math.floor(i / WIDTH)];
    const want = key(colourOf(reference, reference[i]));
    const got = key(pixel(x, y));
    if (got !== want) wrong.push(`(${x}, ${y}) ${got} for ${want}`);
  }
  return wrong;
}

test('the page starts the demo with no console error', async () => {
  await framesAfter(30);
  assert.equal((await status()).state, 'running');
  assert.deepEqual(problems, []);
});

test('frames advance at about 70 a second, or one a refresh when the cadence says every', async (t) => {
  await framesAfter(5);
  // The page's own animation frames, counted beside the demo's: a loaded
  // machine misses some, so "every" is judged against those it had.
  await page.evaluate(() => {
    window.animationFrames = 0;
    const count = () => {
      ++window.animationFrames;
      requestAnimationFrame(count);
    };
    requestAnimationFrame(count);
  });
  const first = await status();
  const firstAnimationFrames = await page.evaluate(() => window.animationFrames);
  await page.waitForTimeout(3000);
  const last = await status();
  const animationFrames = (await page.evaluate(() => window.animationFrames)) - firstAnimationFrames;
  const cadence = last.viewer.cadence;
  assert.match(cadence, /^(exact|every) at [\d.]+ Hz/);
  const seconds = (last.now - first.now) / 1000;
  const frames = last.frames - first.frames;
  const refreshes = last.refreshes - first.refreshes;
  t.diagnostic(`${cadence}: ${frames} frames, ${refreshes} refreshes and ${animationFrames} animation frames in ${seconds.toFixed(2)} s`);
  if (cadence.startsWith('every')) {
    const perAnimationFrame = frames / animationFrames;
    assert.ok(perAnimationFrame > 0.9 && perAnimationFrame < 1.1, `${perAnimationFrame.toFixed(3)} frames an animation frame`);
  } else {
    const frameRate = frames / seconds;
    assert.ok(frameRate > 63 && frameRate < 72.5, `${frameRate.toFixed(2)} frames a second`);
  }
  // One picture a retrace of the emulated VGA, fewer when the demo runs late.
  const perFrame = refreshes / frames;
  assert.ok(perFrame > 0.97 && perFrame < 1.15, `${perFrame.toFixed(3)} refreshes a frame`);
});

test("the canvas shows the capture tool's overlay pictures", async () => {
  const pixel = await screenPixels();
  const wrong = [];
  const compare = (x, y) => {
    const want = key(colourOf(reference, reference[y * WIDTH + x]));
    const got = key(pixel(x, y));
    if (got !== want) wrong.push(`(${x}, ${y}) ${got} for ${want}`);
  };
  // Above the fire: the title picture on black.
  for (let y = 0; y < ROWS_ABOVE_FIRE; ++y) for (let x = 0; x < WIDTH; ++x) compare(x, y);
  // Over the fire: the caption's letters.
  const caption = reference.subarray(0, PIXELS).filter((index) => CAPTION_COLOURS.includes(index)).length;
  assert.ok(caption > 100, `${caption} caption pixels in the reference`);
  wrong.push(...wrongCaption(pixel));
  assert.deepEqual(wrong.slice(0, 10), []);
});

test('a movement key moves the model', async () => {
  const before = ballColumn(await screenPixels());
  assert.ok(before.count > 500, `${before.count} ball pixels`);
  for (let i = 0; i < 10; ++i) await page.keyboard.press('j');  // 10 units left each
  await framesAfter(20);
  const moved = ballColumn(await screenPixels());
  assert.ok(moved.count > 500, `${moved.count} ball pixels`);
  // The capture tool puts it 57 columns further left.
  assert.ok(before.column - moved.column > 40, `ball from column ${before.column} to ${moved.column}`);
});

test('keys type what they type in the window program; the browser keeps its own', async () => {
  const cases = [
    [{ key: 'j' }, 106], [{ key: 'J', shiftKey: true }, 74], [{ key: ' ' }, 32], [{ key: '~' }, 126],
    [{ key: 'Escape' }, 27], [{ key: 'Enter' }, 13], [{ key: 'Enter', code: 'NumpadEnter' }, 13], [{ key: 'Tab' }, 9],
    [{ key: 'ArrowUp' }, 256 + 72], [{ key: 'ArrowLeft' }, 256 + 75], [{ key: 'ArrowRight' }, 256 + 77],
    [{ key: 'ArrowDown' }, 256 + 80], [{ key: 'Home' }, 256 + 71], [{ key: 'End' }, 256 + 79],
    [{ key: 'PageUp' }, 256 + 73], [{ key: 'PageDown' }, 256 + 81], [{ key: 'Insert' }, 256 + 82],
    [{ key: 'Delete' }, 256 + 83],
    [{ key: '@', ctrlKey: true, altKey: true }, 64],  // AltGr as some browsers give it
    [{ key: '@', modifierState: 'AltGraph' }, 64],
    // The browser's: reload, find, the address bar, print, save, bookmark, full screen, back, copy.
    [{ key: 'F5' }, -1], [{ key: 'r', ctrlKey: true }, -1], [{ key: 'f', ctrlKey: true }, -1], [{ key: 'l', ctrlKey: true }, -1],
    [{ key: 'p', ctrlKey: true }, -1], [{ key: 's', ctrlKey: true }, -1], [{ key: 'd', ctrlKey: true }, -1],
    [{ key: 'F11' }, -1], [{ key: 'ArrowLeft', altKey: true }, -1], [{ key: 'ArrowRight', altKey: true }, -1],
    [{ key: 'c', ctrlKey: true }, -1], [{ key: 'Backspace' }, -1], [{ key: 'F1' }, -1],
    [{ key: 'Z', ctrlKey: true, shiftKey: true }, -1], [{ key: 't', ctrlKey: true, altKey: true }, -1],
    [{ key: 'j', altKey: true }, -1], [{ key: 'j', metaKey: true }, -1], [{ key: '1', ctrlKey: true }, -1],
    [{ key: 'é' }, -1], [{ key: 'Shift', shiftKey: true }, -1], [{ key: 'F13' }, -1],
  ];
  const got = await page.evaluate((list) => list.map(([{ modifierState, ...init }]) => {
    const event = new KeyboardEvent('keydown', init);
    if (modifierState) event.getModifierState = (name) => name === modifierState;
    return window.firedemo.keyCode(event);
  }), cases);
  assert.deepEqual(got, cases.map(([, code]) => code));

  // Those keys reach the browser as they came: nothing cancels them, the demo gets none.
  const typed = (await status()).typed.length;
  const prevented = await page.evaluate((list) => list.map(([init]) => {
    const event = new KeyboardEvent('keydown', { ...init, bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    return event.defaultPrevented;
  }), cases.filter(([init, code]) => code < 0 && init.key !== 'Shift'));
  assert.ok(prevented.every((p) => !p), JSON.stringify(prevented));
  assert.equal((await status()).typed.length, typed);
});

test('the fullscreen button shows the picture at 4:3 on the whole screen', async () => {
  await page.locator('#fullscreen').click();
  await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
  assert.equal(await page.evaluate(() => document.activeElement === document.body), true, 'the button took the focus');
  await framesAfter(5);
  const shot = decodePng(await page.screenshot());
  // The largest 4:3 box, centred, black bars around.
  const width = Math.min(shot.width, Math.floor((shot.height * 4) / 3));
  const height = Math.min(shot.height, Math.floor((width * 3) / 4));
  const box = { x: (shot.width - width) >> 1, y: (shot.height - height) >> 1, width, height };
  assert.ok(box.x > 0 || box.y > 0, `the test's screen ${shot.width} x ${shot.height} is 4:3 already`);
  for (let y = 0; y < shot.height; ++y) {
    for (let x = 0; x < shot.width; ++x) {
      const inside = x >= box.x && x < box.x + width && y >= box.y && y < box.y + height;
      if (!inside) assert.equal(key(shot.rgb(x, y)), '0,0,0', `bar pixel (${x}, ${y})`);
    }
  }
  const pixel = sampler(shot, box);
  assert.deepEqual(wrongCaption(pixel).slice(0, 10), []);

  const before = ballColumn(pixel);
  for (let i = 0; i < 5; ++i) await page.keyboard.press('k');  // the keys still reach the demo
  await framesAfter(20);
  const moved = ballColumn(sampler(decodePng(await page.screenshot()), box));
  assert.ok(moved.column - before.column > 15, `ball from column ${before.column} to ${moved.column}`);

  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => document.fullscreenElement === null);
});

test('Escape ends the program, and the page offers to start it again', async () => {
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.firedemo.state === 'ended');
  assert.equal(await page.locator('#ended').isVisible(), true);
  assert.match(await page.locator('#ended-text').textContent(), /has ended/);
  assert.equal(await page.locator('[data-action="screenshot"]').isDisabled(), true, 'Screenshot offered with no picture');
  const starts = (await status()).starts;
  await page.locator('#restart').click();
  await framesAfter(10);
  assert.equal((await status()).starts, starts + 1);
  assert.equal(await page.locator('#ended').isVisible(), false);
  // The fresh run has its ball back at the start.
  assert.ok(ballColumn(await screenPixels()).column > 180);
});

test('F12 saves the picture shown as firedemo-NNNNNN.png, the capture tool\'s picture of that number', async () => {
  // The run started again above, and no key has been typed into it since.
  await framesAfter(20);
  const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('F12')]);
  const name = download.suggestedFilename();
  assert.match(name, /^firedemo-\d{6}\.png$/);
  const number = Number(name.slice(9, 15));
  assert.ok(number > 20, name);
  const png = decodePng(readFileSync(await download.path()));
  assert.equal(`${png.width}x${png.height}`, `${WIDTH}x${HEIGHT}`);

  const raw = join(scratch, 'screenshot.raw');
  await captureNative({ frames: number, raw });
  let want = null;
  eachRecord(raw, (i, record) => { if (i === number) want = Buffer.from(record); });
  assert.ok(png.indices.equals(want.subarray(0, PIXELS)), 'the pixels are video memory');
  const palette = Buffer.from(Array.from({ length: 256 }, (_, i) => colourOf(want, i)).flat());
  assert.ok(png.palette.equals(palette), 'the palette is the colour table');
  // The button does the same.
  const [again] = await Promise.all([page.waitForEvent('download'), page.locator('[data-action="screenshot"]').click()]);
  assert.match(again.suggestedFilename(), /^firedemo-\d{6}\.png$/);
  assert.ok(Number(again.suggestedFilename().slice(9, 15)) > number);
  assert.deepEqual(problems, []);
});

test('Tab reaches every control while the demo runs, focus shows, and keys still reach the demo', async () => {
  await page.mouse.click(2, 2);  // Tab goes on from the top of the page
  await page.evaluate(() => document.activeElement.blur());
  const visible = await page.evaluate(() => [...document.querySelectorAll('button')]
    .filter((b) => b.checkVisibility()).map((b) => b.getAttribute('aria-label') || b.textContent.trim()));
  assert.ok(visible.includes('Screenshot') && visible.includes('Fullscreen'), visible.join(', '));
  assert.equal(await page.locator('#pad').isVisible(), false, 'no on-screen keys on a desktop');
  const typed = (await status()).typed.length;
  const reached = [];
  for (let i = 0; i < visible.length; ++i) {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => {
      const e = document.activeElement;
      const style = getComputedStyle(e);
      return { name: e.getAttribute('aria-label') || e.textContent.trim(), outline: style.outlineStyle !== 'none' && style.outlineWidth !== '0px' };
    }));
  }
  assert.deepEqual(reached.map((r) => r.name).sort(), [...visible].sort());
  assert.ok(reached.every((r) => r.outline), 'the focused control has an outline');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement.textContent.trim()), reached[reached.length - 2].name);
  assert.equal((await status()).typed.length, typed, 'Tab went to the demo');
  await page.keyboard.press('k');
  assert.deepEqual((await status()).typed.slice(typed).map((k) => k.code), [107]);
  assert.equal((await status()).state, 'running');
  await page.evaluate(() => document.activeElement.blur());
});

test('dropped files: only what the demo reads is read; many files or none of its own change nothing', async () => {
  const starts = (await status()).starts;
  const drop = (files) => page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const [name, size] of list) transfer.items.add(new File([new Uint8Array(size)], name));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, files);
  const lastLine = async () => (await page.locator('#messages').textContent()).split('\n').pop();
  await drop([['photo.jpg', 1000]]);
  await page.waitForFunction(() => /photo\.jpg/.test(document.getElementById('messages').textContent));
  assert.match(await lastLine(), /^photo\.jpg: not a PNG, JPEG, TGA or BMP picture/);  // converted in the page: refused
  assert.doesNotMatch(await page.locator('#messages').textContent(), /Nothing to use/, 'a contradicting answer');
  await drop([['notes.txt', 10]]);
  await page.waitForFunction(() => /notes\.txt/.test(document.getElementById('messages').textContent));
  assert.equal(await page.locator('#messages').textContent(), 'Nothing to use in notes.txt: the demo reads ball.mdl, chrome.uta, mural.uta, text.uta, and replays recordings.', 'the messages pile up');
  await drop(Array.from({ length: 150 }, (_, i) => [`file${i}.txt`, 1]));
  await page.waitForFunction(() => /more than 100 files/.test(document.getElementById('messages').textContent));
  assert.match(await lastLine(), /^That is more than 100 files; nothing was read/);
  await framesAfter(5);
  assert.equal((await status()).starts, starts, 'the demo was started again');
  assert.equal((await status()).state, 'running');
});

// Files at the page's read limits, the most the demo's loaders can take in:
// cut there they give the same pictures as whole (with more after them),
// cut one byte shorter they do not.
test("the page's read limits are where the demo stops reading", async () => {
  const { readLimits } = await status();
  const texture = (limit) => {
    // Identification of 255 bytes, 65535 colour map entries, 255 x 257 pixels.
    const file = Buffer.alloc(limit);
    file.set([255, 1, 1, 0, 0, 0xff, 0xff, 24, 0, 0, 0, 0, 255, 0, 1, 1, 8, 0x20]);
    for (let i = 18; i < limit; ++i) file[i] = (i * 7919) % 251;
    return file;
  };
  // 300 pieces of 1023 characters (the model's line buffer), the ball's
  // faces over again, the last one's final digit its very last byte.
  const model = (limit) => {
    const faces = readFileSync(join(nativeBuild, 'ball.mdl'), 'latin1').trim().split('\n');
    const pieces = Array.from({ length: limit / 1023 }, (_, i) => `${faces[i % faces.length]}\n`.padStart(1023));
    pieces[pieces.length - 1] = faces[(pieces.length - 1) % faces.length].padStart(1023);
    return Buffer.from(pieces.join(''), 'latin1');
  };
  const cases = [['mural.uta', texture], ['chrome.uta', texture], ['ball.mdl', model]];
  for (const [name, make] of cases) {
    const limit = readLimits[name];
    const whole = make(limit);
    assert.equal(whole.length, limit);
    const frames = async (bytes, label) => {
      const data = join(scratch, `${name}-${label}`);
      mkdirSync(data);
      for (const other of DATA_NAMES) copyFileSync(join(nativeBuild, other), join(data, other));
      writeFileSync(join(data, name), bytes);
      const raw = join(data, 'frames.raw');
      await captureNative({ data, frames: 72, raw });
      return readFileSync(raw);
    };
    const longer = await frames(Buffer.concat([whole, Buffer.alloc(5000, 7)]), 'longer');
    assert.ok(longer.equals(await frames(whole, 'at-limit')), `${name} cut at ${limit}`);
    assert.ok(!longer.equals(await frames(whole.subarray(0, limit - 1), 'short')), `${name} cut at ${limit - 1}`);
  }
});

test('dropped data files restart the demo with them', async () => {
  const starts = (await status()).starts;
  // An empty model: the ball is gone, the pictures stay.
  // And the page's own mural with a megabyte after it, which the demo never reads.
  await page.evaluate(async () => {
    const assets = JSON.parse(document.getElementById('assets').textContent);
    const mural = new Uint8Array(await (await fetch(assets['data/mural.uta'])).arrayBuffer());
    const padded = new Uint8Array(1000000);
    padded.set(mural);
    const transfer = new DataTransfer();
    transfer.items.add(new File([''], 'ball.mdl'));
    transfer.items.add(new File(['hello'], 'notes.txt'));
    transfer.items.add(new File([padded], 'Mural.UTA'));  // any case
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction((n) => window.firedemo.starts === n, starts + 1);
  await framesAfter(10);
  assert.match(await page.locator('#files').textContent(), /your ball\.mdl, mural\.uta/);
  const text = await page.locator('#messages').textContent();
  assert.match(text, /Not used: notes\.txt/);
  assert.match(text, /Mural\.UTA is 1\.0 MB; the demo reads at most its first 262,413 bytes, so only those were read/);
  const { files, readLimits } = await status();
  assert.equal(files['mural.uta'], readLimits['mural.uta']);
  const pixel = await screenPixels();
  assert.equal(ballColumn(pixel).count, 0);
  assert.deepEqual(wrongCaption(pixel).slice(0, 10), []);

  // Its link carries the keys, not the files: the sender is told, and so is whoever opens it.
  await page.locator('[data-action="share"]').click();
  await page.waitForFunction(() => /This run used your own/.test(document.getElementById('messages').textContent));
  assert.match(await page.locator('#messages').textContent(), /This run used your own ball\.mdl, mural\.uta; the link does not carry them/);
  const other = await browser.context.newPage();
  await other.goto(await page.evaluate(() => window.firedemo.lastLink));
  await other.waitForFunction(() => /was made with/.test(document.getElementById('messages').textContent));
  assert.match(await other.locator('#messages').textContent(),
    /The link's recording was made with another ball\.mdl, mural\.uta than this run has \(the page's own\)/);
  await other.close();

  await page.getByRole('button', { name: "Use the page's files" }).click();
  await page.waitForFunction((n) => window.firedemo.starts === n, starts + 2);
  await framesAfter(10);
  assert.ok(ballColumn(await screenPixels()).count > 500);
});

test('nothing went wrong on the way', () => {
  assert.deepEqual(problems, []);
});
