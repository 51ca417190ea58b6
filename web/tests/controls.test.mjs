// The page's feedback and its other controls in headless Chromium: the
// toolbar, its View menu and every message in the window without scrolling
// at desktop and phone sizes, the badge beside the picture, messages that replace each
// other, gamepads, and a page that cannot load saying so on its screen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { pageDir, servePage } from './support.mjs';

// The page in a Chromium of its own with these options (a viewport, a touch
// screen), not yet waited for: { page, problems, close, origin }.
async function open(options) {
  const problems = [];
  const opened = await servePage(problems, { ...options, ready: () => true });
  return { ...opened, problems };
}

const running = (page) => page.waitForFunction(() => window.firedemo.state === 'running' && window.firedemo.frames > 10);

// Boxes in the viewport's CSS pixels, of the visible elements a selector finds.
const boxes = (page, selector) => page.evaluate((s) => [...document.querySelectorAll(s)].filter((e) => e.checkVisibility())
  .map((e) => {
    const r = e.getBoundingClientRect();
    return { name: e.getAttribute('aria-label') || e.textContent.trim() || e.id, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  }), selector);

const inView = (box, size) => box.left >= 0 && box.top >= 0 && box.right <= size.width && box.bottom <= size.height;
const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

test('the toolbar and messages are in the window at every size; the badge is beside the picture', async () => {
  const sizes = [
    [{ width: 1280, height: 800 }, false], [{ width: 1366, height: 768 }, false], [{ width: 1280, height: 720 }, false],
    [{ width: 1024, height: 600 }, false], [{ width: 390, height: 844 }, true], [{ width: 360, height: 640 }, true],
  ];
  for (const [viewport, touch] of sizes) {
    const label = `${viewport.width}x${viewport.height}`;
    const { page, problems, close } = await open({ viewport, isMobile: touch, hasTouch: touch });
    await running(page);
    // The page as wide as the window, every control of the toolbar in it (a
    // phone's is below the on-screen keys, scrolled to).
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), viewport.width, label);
    if (!touch) {
      const tools = await boxes(page, '.tools button');
      assert.ok(tools.length >= 6, `${label}: ${tools.map((b) => b.name)}`);
      for (const box of tools) assert.ok(inView(box, viewport), `${label}: ${box.name} at ${JSON.stringify(box)}`);
    }
    // The View menu opens whole in the window, over the picture rather than moving the page.
    await page.evaluate(() => document.getElementById('view').click());
    await page.evaluate(() => document.getElementById('view-menu').scrollIntoView({ block: 'nearest' }));
    const choices = await boxes(page, '#view-menu button, #view-now');
    assert.equal(choices.length, 7, label);
    for (const box of choices) assert.ok(inView(box, viewport), `${label}: ${box.name} at ${JSON.stringify(box)}`);
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), viewport.width, label);
    await page.evaluate(() => document.getElementById('view').click());
    await page.evaluate(() => document.querySelector('[data-action="pause"]').click());
    await page.waitForFunction(() => window.firedemo.viewer.paused);
    const [canvas] = await boxes(page, '#canvas');
    const [badge] = await boxes(page, '#paused-badge');
    assert.match(badge.name, /Paused at picture/, label);
    assert.ok(!overlaps(badge, canvas), `${label}: the badge covers the picture`);
    // Scrolled down as far as it goes, a message still shows in the window.
    await page.evaluate(() => scrollTo(0, document.documentElement.scrollHeight));
    await page.evaluate(() => document.querySelector('[data-action="share"]').click());
    await page.waitForFunction(() => /link/.test(document.getElementById('messages').textContent));
    const [toast] = await boxes(page, '#toast');
    assert.ok(toast && inView(toast, viewport), `${label}: the message at ${JSON.stringify(toast)}`);
    assert.deepEqual(problems, [], label);
    await close();
  }
});

test('a message replaces the one before; it goes with its close button or after a while', async () => {
  const { page, problems, close } = await open({ viewport: { width: 1280, height: 800 } });
  await running(page);
  const toast = page.locator('#toast');
  const say = async (action) => {
    await page.evaluate((a) => document.querySelector(`[data-action="${a}"]`).click(), action);
    await toast.waitFor({ state: 'visible' });
    return page.locator('#messages').textContent();
  };
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.firedemo.state === 'ended');
  await page.evaluate(() => { window.firedemo.messageMs = 300; });
  await page.keyboard.press('F12');
  await toast.waitFor({ state: 'visible' });
  assert.equal(await page.locator('#messages').textContent(), 'The demo has ended: there is no picture to save.');
  await toast.waitFor({ state: 'hidden' });
  await page.evaluate(() => { window.firedemo.messageMs = 60000; });
  await page.keyboard.press('Enter');
  await running(page);
  await say('share');
  assert.doesNotMatch(await say('share'), /\n.*link/, 'two messages piled up');
  await page.locator('#toast-close').click();
  assert.equal(await toast.isVisible(), false);
  assert.deepEqual(problems, []);
  await close();
});

test('gamepads: the d-pad and left stick move the ball, shoulders nearer and farther, Back pauses, Start ends', async () => {
  const { page, problems, close } = await open({ viewport: { width: 1280, height: 800 } });
  await running(page);
  // One gamepad in the standard layout, as the test sets it.
  await page.evaluate(() => {
    const pad = { index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
    window.testPad = pad;
    navigator.getGamepads = () => [pad, null, null, null];
    window.dispatchEvent(new Event('gamepadconnected'));
  });
  const set = (buttons, axes = [0, 0]) => page.evaluate(([b, a]) => {
    window.testPad.buttons.forEach((button, i) => { button.pressed = b.includes(i); button.value = b.includes(i) ? 1 : 0; });
    window.testPad.axes = [...a, 0, 0];
  }, [buttons, axes]);
  const typed = () => page.evaluate(() => window.firedemo.typed.map((k) => String.fromCharCode(k.code)).join(''));
  const pressOnce = async (buttons, axes) => {
    const before = (await typed()).length;
    await set(buttons, axes);
    await page.waitForFunction((n) => window.firedemo.typed.length > n, before);
    await set([]);
    await page.waitForTimeout(100);
    return (await typed()).slice(before);
  };
  await page.waitForTimeout(100);
  const cases = [
    [[12], undefined, 'i'], [[13], undefined, 'm'], [[14], undefined, 'j'], [[15], undefined, 'k'],
    [[], [0, -0.9], 'i'], [[], [0, 0.9], 'm'], [[], [-0.9, 0], 'j'], [[], [0.9, 0], 'k'], [[], [0.9, -0.9], 'ik'],
    [[4], undefined, 'z'], [[5], undefined, 'a'],
  ];
  const got = [];
  for (const [buttons, axes] of cases) got.push(await pressOnce(buttons, axes));
  assert.deepEqual(got, cases.map(([, , keys]) => keys));
  // A stick barely off the middle types nothing.
  const before = (await typed()).length;
  await set([], [0.3, -0.3]);
  await page.waitForTimeout(200);
  assert.equal((await typed()).length, before);

  await set([8]);
  await page.waitForFunction(() => window.firedemo.viewer.paused);
  await set([]);
  await page.waitForTimeout(100);
  await set([8]);
  await page.waitForFunction(() => !window.firedemo.viewer.paused);
  await set([9]);
  await page.waitForFunction(() => window.firedemo.state === 'ended');
  await set([]);
  await page.waitForTimeout(100);
  await set([9]);  // Start again
  await running(page);
  assert.deepEqual(problems, []);
  await close();
});

test('a page that cannot load says so on its screen', async () => {
  // Its program fails to come.
  const { page, origin, close } = await open({});
  await page.route(/firedemo\.[0-9a-f]{10}\.wasm$/, (route) => route.abort());
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => window.firedemo.state === 'failed');
  assert.equal(await page.locator('#ended').isVisible(), true);
  assert.match(await page.locator('#ended-text').textContent(), /^The demo could not be loaded: firedemo\.\w+\.wasm could not be fetched/);
  assert.equal(await page.locator('#restart').isVisible(), false);

  // Opened as a file.
  await page.goto(pathToFileURL(join(pageDir, 'index.html')).href);
  await page.waitForFunction(() => window.firedemo && window.firedemo.state === 'failed');
  assert.match(await page.locator('#ended-text').textContent(), /opened as a file.*bash scripts\/web\.sh serve/);
  await close();
});

test("a file under a data file's name that the demo cannot read as meant is named, with what is wrong", async () => {
  const { page, problems, close } = await open({ viewport: { width: 1280, height: 800 } });
  await running(page);
  assert.equal(await page.locator('#toast').isVisible(), false, "the page's own files gave a message");
  const starts = await page.evaluate(() => window.firedemo.starts);
  await page.evaluate(() => {
    const transfer = new DataTransfer();
    const png = new Uint8Array(64);
    png.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    transfer.items.add(new File([png], 'mural.uta'));
    transfer.items.add(new File(['v 0 0 0\nv 1 0 0\nf 1 2 3\n'], 'ball.mdl'));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction((n) => window.firedemo.starts === n + 1 && window.firedemo.state === 'running', starts);
  await page.waitForFunction(() => /mural\.uta/.test(document.getElementById('messages').textContent));
  const text = await page.locator('#messages').textContent();
  assert.match(text, /ball\.mdl: line 1 has text that is not a number after 0 of its 10 numbers/);
  assert.match(text, /mural\.uta: this is a PNG picture: the demo reads uncompressed colour-mapped TGA pictures/);
  // Console errors are the demo's own messages here.
  assert.deepEqual(problems.filter((p) => !/warning/.test(p)), []);
  await close();
});
