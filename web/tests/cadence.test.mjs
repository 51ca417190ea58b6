// The page's cadence: ?sync and ?refresh choose it, its status says it, and
// the demo runs at the pace it gives (every at 60 Hz: 86% speed); every
// shows each picture once, locked to the animation frames.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { countPaints, servePage } from './support.mjs';

let opened;
const problems = [];

before(async () => {
  opened = await servePage(problems, { viewport: { width: 800, height: 700 } });
});

after(() => opened?.close());

test('?sync and ?refresh choose the cadence, and the demo runs at its pace', async () => {
  const { page, origin } = opened;
  for (const [query, cadence, speed] of [['?sync=exact&refresh=144', 'exact at 144 Hz', 1],
    ['?sync=every&refresh=60', 'every at 60 Hz: 86% speed', 60 / 70.0863],
    ['?sync=blend&refresh=60&gpu=1', 'blend at 60 Hz', 1], ['?sync=blend&refresh=60', 'exact at 60 Hz', 1],
    ['?refresh=140.17', 'exact at 140.2 Hz', 1]]) {
    await page.goto(`${origin}/${query}`);
    await page.waitForFunction(() => window.firedemo?.viewer?.cadence && window.firedemo.refreshes > 10);
    const first = await page.evaluate(() => ({ ...window.firedemo, now: performance.now() }));
    assert.equal(first.viewer.cadence, cadence, query);
    await page.waitForTimeout(2000);
    const last = await page.evaluate(() => ({ ...window.firedemo, now: performance.now() }));
    const rate = (last.refreshes - first.refreshes) / ((last.now - first.now) / 1000);
    assert.ok(Math.abs(rate / (70.0863 * speed) - 1) < 0.08, `${query}: ${rate.toFixed(2)} refreshes a second`);
  }
  assert.deepEqual(problems, []);
});

test("the View menu's Sync buttons change the mode at once and say what runs, from the keyboard too", async () => {
  const { page, origin } = opened;
  await page.goto(`${origin}/?refresh=60&gpu=1`);
  await page.waitForFunction(() => window.firedemo?.viewer?.cadence === 'every at 60 Hz: 86% speed');
  await page.focus('#view');
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('#view').getAttribute('aria-expanded'), 'true');
  assert.equal(await page.getByRole('button', { name: 'Auto' }).getAttribute('aria-pressed'), 'true');
  for (const [name, cadence] of [['Exact', 'exact at 60 Hz'], ['Blend', 'blend at 60 Hz'],
    ['Every', 'every at 60 Hz: 86% speed']]) {
    await page.getByRole('button', { name }).focus();
    await page.keyboard.press(' ');
    await page.waitForFunction((text) => window.firedemo.viewer.cadence === text, cadence);
    assert.equal(await page.locator('#view-now').textContent(), `Runs: ${cadence}`, name);
    assert.equal(await page.getByRole('button', { name }).getAttribute('aria-pressed'), 'true', name);
  }
  // Escape closes the menu and leaves the demo running; the next one ends it.
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('#view-menu').isHidden(), true);
  assert.deepEqual(await page.evaluate(() => window.firedemo.typed), [], 'a key reached the demo');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.firedemo.state === 'ended');
  assert.deepEqual(problems, []);
});

// lateMs: every third of the page's short timers (the demo's sleeps among them) fires so much late, as a busy tab's
// do now and then: an animation frame then finds the demo asleep past its deadline, and wakes it to show the next
// picture rather than the last one again.
for (const lateMs of [0, 12]) {
  test(`every shows each picture on one animation frame, also with the rate given 2% off${lateMs ? ' and late timers' : ''}`, async (t) => {
    const { origin } = opened;
    const page = await opened.page.context().newPage();
    // Which picture each paint of the canvas showed, and how many animation frames came.
    await page.addInitScript(countPaints, lateMs);
    for (const query of ['?sync=every&refresh=60', '?sync=every&refresh=58.8']) {
      await page.goto(`${origin}/${query}`);
      await page.waitForFunction(() => window.firedemo?.refreshes > 100);
      await page.evaluate(() => { window.painted = []; window.animationFrames = 0; });
      await page.waitForTimeout(3000);
      const { painted, frames } = await page.evaluate(() => ({ painted: window.painted, frames: window.animationFrames }));
      t.diagnostic(`${query}: ${painted.length} pictures on ${frames} animation frames`);
      const passedOver = painted.filter((p, i) => i > 0 && p !== painted[i - 1] + 1).length;
      assert.equal(passedOver, 0, `${query}: ${passedOver} of ${painted.length} paints not the next picture`);
      // A frame that paints nothing shows the last picture again: the lock leaves at most a rare one.
      assert.ok(painted.length >= frames * 0.99, `${query}: ${painted.length} pictures on ${frames} frames`);
    }
    await page.close();
  });
}
