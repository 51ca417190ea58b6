// Pictures and models the page cannot convert, dropped or picked with its
// file button: the page names the reason (or, without its converters, the
// command) and runs on.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { explanation } from '../make_your_own.mjs';
import { servePage } from './support.mjs';

const PNG = [0x89, 0x50, 0x4e, 0x47];
const JPEG = [0xff, 0xd8, 0xff, 0xe0];

test('pictures are known by their first bytes or their extension, models by their extension', () => {
  const cases = [
    ['logo.png', PNG, /"firedemo-convert picture --as mural logo\.png", then drop the mural\.uta/],
    ['IMG_0042', JPEG, /--as mural IMG_0042" \(--as text for the caption, --as chrome/],
    ['my caption.TGA', [0, 0, 2, 0], /--as text 'my caption\.TGA'", then drop the text\.uta/],
    ['sky.jpeg', [0, 0, 0, 0], /--as chrome sky\.jpeg", then drop the chrome\.uta/],
    ['teapot.OBJ', [0x76, 0x20, 0x30, 0x20], /is a model: .* "firedemo-convert model teapot\.OBJ", then drop the ball\.mdl/],
    ['engine.glb', [0x67, 0x6c, 0x54, 0x46], /"firedemo-convert model engine\.glb"/],
  ];
  for (const [name, head, expected] of cases) assert.match(explanation(name, head), expected, name);
  for (const [name, head] of [['notes.txt', [0x68, 0x69, 0, 0]], ['ball.mdl.bak', [0x31, 0x20, 0x32, 0x20]]]) {
    assert.equal(explanation(name, head), null, name);
  }
});

let opened;
let page;
const problems = [];

before(async () => {
  opened = await servePage(problems, {
    ready: () => window.firedemo.state === 'running' && window.firedemo.converters.length > 0,
  });
  ({ page } = opened);
});

after(async () => {
  await opened?.close();
});

const messages = () => page.locator('#messages').textContent();

test('a dropped picture the converter refuses is answered with the reason, and the demo runs on', async () => {
  const starts = await page.evaluate(() => window.firedemo.starts);
  await page.evaluate((head) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array([...head, ...new Array(60).fill(0)])], 'logo.png'));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, PNG);
  await page.waitForFunction(() => /logo\.png: not a PNG/.test(document.getElementById('messages').textContent));
  assert.match(await messages(), /logo\.png: not a PNG, JPEG, TGA or BMP picture/);
  assert.doesNotMatch(await messages(), /Nothing to use/, 'a contradicting answer');
  const { state, starts: after } = await page.evaluate(() => window.firedemo);
  assert.equal(state, 'running');
  assert.equal(after, starts, 'the demo was started again');
  assert.deepEqual(problems, []);
});

test('a model the converter refuses, picked with the file button, is answered with the reason next to a data file it does use', async () => {
  const starts = await page.evaluate(() => window.firedemo.starts);
  await page.locator('#file-input').setInputFiles([
    { name: 'teapot.obj', mimeType: 'text/plain', buffer: Buffer.from('v 0 0 0\n') },
    { name: 'ball.mdl', mimeType: 'text/plain', buffer: Buffer.from('0 0 0 10 0 0 0 10 0 4\n') },
  ]);
  await page.waitForFunction((n) => window.firedemo.starts === n, starts + 1);
  assert.match(await messages(), /teapot\.obj: OBJ-file is too small/);
  assert.deepEqual(problems, []);
});
