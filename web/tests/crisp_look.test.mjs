// The crisp look through WebGL (here Chromium's software WebGL, taken with ?gpu=1): the same pixels as the module's
// scaler on the 2D canvas at 1x and 2x, blend mixing the two pictures around each refresh, the 2D canvas taking
// over while WebGL is lost and WebGL again once it is restored, and the 2D canvas where WebGL is a software
// rasteriser or is not asked for.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { canvasPixels, servePage } from './support.mjs';

// Per channel, the shader against the module's scaler: both make the same taps and round alike; 1 allows a GPU
// whose float to 8-bit conversion rounds otherwise (Chromium's software WebGL gives 0).
const LARGEST = 1;

const WEBGL_ARGS = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];

function open(query, { scale = 1, viewport = { width: 1280, height: 1100 } } = {}) {
  const problems = [];
  const ready = () => window.firedemo.frames > 30 && window.firedemoLook.drawnBy !== '';
  return servePage(problems, { args: WEBGL_ARGS, viewport, deviceScaleFactor: scale, ready, path: `/${query}` })
    .then((opened) => ({ ...opened, problems }));
}

// The largest difference per channel between two canvases' pixels, after checking their sizes and that the picture
// is there (not black).
function largestDifference(a, b) {
  assert.deepEqual([a.width, a.height], [b.width, b.height]);
  let largest = 0;
  let lit = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    for (let c = 0; c < 3; ++c) largest = Math.max(largest, Math.abs(a.data[i + c] - b.data[i + c]));
    lit += b.data[i] + b.data[i + 1] + b.data[i + 2] > 120 ? 1 : 0;
  }
  assert.ok(lit > a.data.length / 4 * 0.05, `only ${lit} lit pixels`);
  return largest;
}

const paused = async (page) => {
  await page.keyboard.press('p');
  await page.waitForFunction(() => window.firedemo.viewer?.paused);
  await page.waitForTimeout(100);
};

// Canvases of 960x720 (3 x 3.6 a pixel), 1920x1440 (6 x 7.2) and 640x480 (2 x 2.4) device pixels.
for (const [scale, viewport] of [[1, undefined], [2, undefined], [1, { width: 700, height: 700 }]]) {
  test(`the shader draws the scaler's pixels (${scale}x, ${viewport ? viewport.width : 1280} wide)`, async (t) => {
    const { page, close, problems } = await open('?gpu=1', { scale, viewport });
    try {
      assert.equal(await page.evaluate(() => window.firedemoLook.drawnBy), 'webgl');
      await paused(page);
      const webgl = await canvasPixels(page, 'canvas.webgl');
      if (process.env.FIREDEMO_SCREENSHOTS) await page.screenshot({ path: `${process.env.FIREDEMO_SCREENSHOTS}/crisp-${scale}x-${webgl.width}.png` });
      await page.evaluate(() => { window.firedemoWebGL.gpu = '0'; });
      await page.waitForFunction(() => window.firedemoLook.drawnBy === 'software');
      await page.waitForTimeout(100);
      const software = await canvasPixels(page, '#canvas');
      assert.equal(await page.locator('canvas.webgl').isHidden(), true);
      const largest = largestDifference(webgl, software);
      t.diagnostic(`${webgl.width}x${webgl.height}: largest difference ${largest}`);
      assert.ok(largest <= LARGEST, `largest difference ${largest}`);
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });
}

test('the shader mixes the earlier picture in by its share, in the box, black around it', async () => {
  const { page, close, problems } = await open('?gpu=1');
  try {
    await paused(page);  // the module then draws nothing more
    const drawn = await page.evaluate(() => {
      const picture = new Uint8Array(320 * 200).fill(1);
      const earlier = new Uint8Array(320 * 200).fill(2);
      const colours = new Uint8Array(256 * 2 * 4);
      colours.set([200, 100, 0, 255], 1 * 4);  // the picture's colour 1
      colours.set([0, 100, 200, 255], (256 + 2) * 4);  // the earlier picture's colour 2
      window.firedemoCrisp.draw(picture, earlier, colours, 0.25, 400, 300, 40, 30, 320, 240);
      return window.firedemoCrisp.mixed;
    });
    assert.ok(drawn > 0);
    const shown = await canvasPixels(page, 'canvas.webgl');
    const at = (x, y) => [...shown.data.subarray((y * shown.width + x) * 4, (y * shown.width + x) * 4 + 3)];
    for (const [x, y] of [[40, 30], [200, 150], [359, 269]]) {
      const [r, g, b] = at(x, y);
      assert.ok(Math.abs(r - 150) <= 1 && g === 100 && Math.abs(b - 50) <= 1, `(${x}, ${y}): ${r}, ${g}, ${b}`);
    }
    for (const [x, y] of [[39, 30], [40, 29], [360, 150], [200, 270]]) assert.deepEqual(at(x, y), [0, 0, 0], `(${x}, ${y})`);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test('blend mixes the two pictures around most refreshes, and says it runs', async () => {
  const { page, close, problems } = await open('?sync=blend&refresh=60&gpu=1');
  try {
    await page.waitForFunction(() => window.firedemo.viewer?.cadence);
    assert.equal(await page.evaluate(() => window.firedemo.viewer.cadence), 'blend at 60 Hz');
    const before = await page.evaluate(() => ({ ...window.firedemoCrisp }));
    await page.waitForFunction((n) => window.firedemoCrisp.drawn > n + 60, before.drawn);
    const after = await page.evaluate(() => ({ ...window.firedemoCrisp }));
    // A refresh falls between two pictures but where the demo ran late; a loaded machine makes more of those.
    const mixed = after.mixed - before.mixed;
    assert.ok(mixed > (after.drawn - before.drawn) / 4, `${mixed} of ${after.drawn - before.drawn} mixed`);
    if (process.env.FIREDEMO_SCREENSHOTS) await page.screenshot({ path: `${process.env.FIREDEMO_SCREENSHOTS}/crisp-blend.png` });
    // Paused, the picture alone.
    await paused(page);
    const mixedPaused = await page.evaluate(() => window.firedemoCrisp.mixed);
    await page.waitForTimeout(200);
    assert.equal(await page.evaluate(() => window.firedemoCrisp.mixed), mixedPaused);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

// Each look's shader against its software form: the crt look's allows 2 (see crt_look.test.mjs).
for (const [query, look, largest, cadence] of [['?sync=blend&refresh=60&gpu=1', 'crisp', LARGEST, 'blend at 60 Hz'],
  ['?look=crt&refresh=60&sync=exact&gpu=1', 'crt', 2, 'exact at 60 Hz']]) {
  test(`a lost WebGL context leaves the 2D canvas until it comes back, then WebGL again (${look})`, async (t) => {
    const { page, close, problems } = await open(query);
    const shot = async (name) => {
      if (process.env.FIREDEMO_SCREENSHOTS) await page.screenshot({ path: `${process.env.FIREDEMO_SCREENSHOTS}/lost-${look}-${name}.png` });
    };
    try {
      assert.equal(await page.evaluate(() => window.firedemoLook.drawnBy), 'webgl');
      await paused(page);
      const before = await canvasPixels(page, 'canvas.webgl');
      await shot('before');
      await page.evaluate(() => {
        window.losing = document.querySelector('canvas.webgl').getContext('webgl').getExtension('WEBGL_lose_context');
        window.losing.loseContext();
      });
      await page.waitForFunction(() => window.firedemoLook.drawnBy === 'software');
      await page.waitForTimeout(100);
      const during = await canvasPixels(page, '#canvas');
      await shot('during');
      assert.equal(await page.locator('canvas.webgl').isHidden(), true);
      if (look === 'crisp') assert.equal(await page.evaluate(() => window.firedemo.viewer.cadence), 'exact at 60 Hz');  // blend needs WebGL
      const lostAgainst = largestDifference(before, during);
      await page.evaluate(() => window.losing.restoreContext());
      await page.waitForFunction(() => window.firedemoLook.drawnBy === 'webgl');
      await page.waitForTimeout(100);
      const restored = await canvasPixels(page, 'canvas.webgl');
      await shot('after');
      const restoredAgainst = largestDifference(restored, during);
      t.diagnostic(`largest difference: before the loss ${lostAgainst}, after it ${restoredAgainst}`);
      assert.ok(lostAgainst <= largest && restoredAgainst <= largest, `${lostAgainst}, ${restoredAgainst}`);
      assert.equal(await page.evaluate(() => window.firedemo.viewer.cadence), cadence);
      // Going on, the pictures move on through WebGL.
      const drawn = await page.evaluate(() => window.firedemoCrisp.drawn);
      await page.keyboard.press('p');
      const frames = await page.evaluate(() => window.firedemo.frames);
      await page.waitForFunction((n) => window.firedemo.frames > n + 10, frames);
      assert.equal(await page.evaluate(() => window.firedemoLook.drawnBy), 'webgl');
      if (look === 'crisp') assert.ok(await page.evaluate(() => window.firedemoCrisp.drawn) > drawn + 5);
      const moved = await canvasPixels(page, 'canvas.webgl');
      assert.ok(moved.data.some((v, i) => v !== restored.data[i]), 'the picture stood still');
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });
}

test('the 2D canvas draws where WebGL is not asked for or a software rasteriser', async () => {
  for (const query of ['?gpu=0', '']) {
    const plain = await open(query);
    try {
      assert.equal(await plain.page.evaluate(() => window.firedemoLook.drawnBy), 'software', query);
      assert.equal(await plain.page.locator('canvas.webgl:not([hidden])').count(), 0, query);
      if (query === '') assert.match(await plain.page.evaluate(() => window.firedemoWebGL.renderer), /SwiftShader/i);
    } finally {
      await plain.close();
    }
  }
});
