// The crt look in the page: ?look=crt&gpu=1 draws it through WebGL with the shader (here Chromium's software
// WebGL), and the same picture drawn by the module's software form (?gpu=0, without WebGL, or where WebGL is a
// software rasteriser) matches it within the stated tolerance, on a 1x and a 2x screen; the View menu and L
// switch looks.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { serve } from '../serve.mjs';
import { canvasPixels, launchWithProfile, pageDir, watchProblems } from './support.mjs';

// Per channel, the shader against the software form: float rounding on either side, and a GPU's own exp()
// (Chromium's software WebGL gives at most 1, a mean of 0.000).
const LARGEST = 2;
const MEAN = 0.05;

let server;
let origin;
before(async () => {
  server = await serve(pageDir, 0);
  origin = `http://127.0.0.1:${server.address().port}`;
});
after(() => server?.close());

// Chromium's software WebGL, as on a machine without a GPU.
const WEBGL_ARGS = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];

async function open(scale, query) {
  const browser = await launchWithProfile('firedemo-crt-', {
    args: WEBGL_ARGS, viewport: { width: 1280, height: 1100 }, deviceScaleFactor: scale,
  });
  const problems = [];
  watchProblems(browser.page, problems);
  await browser.page.goto(`${origin}/${query}`);
  await browser.page.waitForFunction(() => window.firedemo.frames > 30);
  return { ...browser, problems };
}

for (const scale of [1, 2]) {
  test(`the shader and the software form give the same picture on a ${scale}x screen`, async (t) => {
    const { page, close, problems } = await open(scale, '?look=crt&gpu=1');
    try {
      await page.waitForFunction(() => window.firedemoLook.drawnBy === 'webgl');
      await page.keyboard.press('p');
      await page.waitForFunction(() => window.firedemo.viewer?.paused);
      await page.waitForTimeout(200);
      const webgl = await canvasPixels(page, 'canvas.webgl');
      if (process.env.FIREDEMO_CRT_SCREENSHOT) await page.screenshot({ path: `${process.env.FIREDEMO_CRT_SCREENSHOT}-${scale}x.png` });
      await page.evaluate(() => { window.firedemoWebGL.gpu = '0'; });
      await page.waitForFunction(() => window.firedemoLook.drawnBy === 'software');
      await page.waitForTimeout(200);
      const software = await canvasPixels(page, '#canvas');
      assert.equal(await page.locator('canvas.webgl').isHidden(), true);
      assert.deepEqual([webgl.width, webgl.height], [software.width, software.height]);
      let largest = 0;
      let sum = 0;
      let lit = 0;
      for (let i = 0; i < webgl.data.length; i += 4) {
        for (let c = 0; c < 3; ++c) {
          const difference = Math.abs(webgl.data[i + c] - software.data[i + c]);
          largest = Math.max(largest, difference);
          sum += difference;
          lit += software.data[i + c] > 40 ? 1 : 0;
        }
      }
      const mean = sum / (webgl.data.length * 0.75);
      assert.ok(lit > webgl.data.length * 0.05, `only ${lit} lit channels`);
      t.diagnostic(`${webgl.width}x${webgl.height}: largest difference ${largest}, mean ${mean.toFixed(3)}`);
      assert.ok(largest <= LARGEST && mean <= MEAN, `largest difference ${largest}, mean ${mean.toFixed(3)}`);
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });
}

test('the View menu and L switch between the crisp and the crt look', async () => {
  const { page, close, problems } = await open(1, '?gpu=1');
  try {
    await page.getByRole('button', { name: 'View' }).click();
    const button = page.getByRole('button', { name: 'CRT' });
    assert.equal(await button.getAttribute('aria-pressed'), 'false');
    await button.click();
    await page.waitForFunction(() => window.firedemoLook.drawnBy === 'webgl');
    assert.equal(await page.locator('canvas.webgl').isVisible(), true);
    assert.equal(await button.getAttribute('aria-pressed'), 'true');
    await page.keyboard.press('l');
    await page.waitForFunction(() => window.firedemoLook.look === 'crisp');
    assert.equal(await button.getAttribute('aria-pressed'), 'false');
    await page.waitForFunction(() => window.firedemoLook.drawnBy === 'webgl' && window.firedemoCrisp.drawn > 0);
    assert.deepEqual(await page.evaluate(() => window.firedemo.typed), [], 'L reached the demo');
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test('on a software rasteriser the page draws the crt look in software', async () => {
  const { page, close, problems } = await open(1, '?look=crt');
  try {
    await page.waitForFunction(() => window.firedemoLook.drawnBy !== '');
    assert.match(await page.evaluate(() => window.firedemoWebGL.renderer), /SwiftShader/i);
    assert.equal(await page.evaluate(() => window.firedemoLook.drawnBy), 'software');
    assert.equal(await page.locator('canvas.webgl').isHidden(), true);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});
