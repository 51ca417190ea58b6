// Models converted in the page: assimp's test models of several formats,
// one with its materials beside it, give the ball.mdl firedemo-convert
// gives, the demo runs with it at once, and Save gives the same file.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';

import { nativeBuild, servePage } from './support.mjs';

const MODELS = '/usr/share/assimp/models';
const CASES = [
  [`${MODELS}/OBJ/spider.obj`, `${MODELS}/OBJ/spider.mtl`],
  [`${MODELS}/STL/Spider_ascii.stl`],
  [`${MODELS}/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb`],
  [`${MODELS}/FBX/box.fbx`],
];

let dir;
let opened;
let page;
const problems = [];

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'firedemo-convert-model-page-'));
  opened = await servePage(problems, { acceptDownloads: true });
  ({ page } = opened);
});

after(async () => {
  await opened?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

for (const files of CASES) {
  const model = files[0];
  test(`${basename(model)}: the command's ball.mdl, run at once and saved`, async () => {
    const expected = join(dir, `${basename(model)}.mdl`);
    const r = spawnSync(join(nativeBuild, 'firedemo-convert'), ['model', model, '-o', expected], { encoding: 'utf8' });
    assert.equal(r.status, 0, r.stderr);
    const starts = await page.evaluate(() => window.firedemo.starts);
    await page.locator('#file-input').setInputFiles(files);
    await page.waitForFunction((n) => window.firedemo.starts > n && window.firedemo.state === 'running', starts);
    const messages = await page.locator('#messages').textContent();
    assert.match(messages, new RegExp(`${basename(model).replace('.', '\\.')} is now the ball, ball\\.mdl: \\d+ triangles`));
    assert.match(await page.locator('#files').textContent(), /ball\.mdl/);
    const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#converted-save').click()]);
    assert.equal(download.suggestedFilename(), 'ball.mdl');
    assert.ok(readFileSync(await download.path()).equals(readFileSync(expected)), `${basename(model)}: not the command's bytes`);
    if (process.env.FIREDEMO_SCREENSHOTS) {
      await page.waitForTimeout(500);
      await page.locator('canvas').screenshot({ path: join(process.env.FIREDEMO_SCREENSHOTS, `${basename(model)}.png`) });
    }
    assert.deepEqual(problems, []);
  });
}
