// Pictures converted in the page: ImageMagick's logo, rose and wizard,
// chosen and then given each role in turn, give the bytes
// firedemo-convert gives, the demo runs with them at once, and Save gives
// the same file.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { nativeBuild, servePage } from './support.mjs';

const ROLES = { mural: 'mural.uta', text: 'text.uta', chrome: 'chrome.uta' };
const PICTURES = ['logo', 'rose', 'wizard'];

let dir;
let opened;
let page;
const problems = [];

function made(args) {
  const r = spawnSync(args[0], args.slice(1), { encoding: 'utf8' });
  assert.equal(r.status, 0, `${args.join(' ')}: ${r.stderr}`);
}

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'firedemo-convert-page-'));
  for (const picture of PICTURES) {
    made(['/usr/bin/convert', `${picture}:`, join(dir, `${picture}.png`)]);
    if (picture !== 'rose') {  // on a plain background
      made([join(nativeBuild, 'firedemo-convert'), 'picture', '--as', 'mural', '--see-through', 'auto',
        join(dir, `${picture}.png`), '-o', join(dir, `${picture}-see-through.uta`)]);
    }
    for (const [role, file] of Object.entries(ROLES)) {
      made([join(nativeBuild, 'firedemo-convert'), 'picture', '--as', role, join(dir, `${picture}.png`),
        '-o', join(dir, `${picture}-${file}`)]);
    }
  }
  opened = await servePage(problems, { acceptDownloads: true });
  ({ page } = opened);
});

after(async () => {
  await opened?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

async function saved() {
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#converted-save').click()]);
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

const startsNow = () => page.evaluate(() => window.firedemo.starts);
const running = (starts) => page.waitForFunction((n) => window.firedemo.starts > n && window.firedemo.state === 'running',
  starts);

for (const picture of PICTURES) {
  test(`${picture}: every role gives the command's bytes, runs at once and saves the same file`, async () => {
    let starts = await startsNow();
    await page.locator('#file-input').setInputFiles(join(dir, `${picture}.png`));
    await running(starts);
    for (const [role, file] of Object.entries(ROLES)) {
      if (role !== 'mural') {  // the name says no role: the mural first, then each other picked
        starts = await startsNow();
        await page.locator('#converted-role').selectOption(role);
        await running(starts);
      }
      const messages = await page.locator('#messages').textContent();
      assert.match(messages, new RegExp(`${picture}\\.png is now [^,]*, ${file.replace('.', '\\.')}: \\d+ x \\d+, \\d+ colours`));
      assert.match(await page.locator('#files').textContent(), new RegExp(file.replace('.', '\\.')));
      const { name, bytes } = await saved();
      assert.equal(name, file);
      assert.ok(bytes.equals(readFileSync(join(dir, `${picture}-${file}`))), `${picture} as ${role}: not the command's bytes`);
      if (process.env.FIREDEMO_SCREENSHOTS) {
        await page.waitForTimeout(500);
        await page.locator('canvas').screenshot({ path: join(process.env.FIREDEMO_SCREENSHOTS, `${picture}-${role}.png`) });
      }
    }
    // Back to the mural, its plain background made see-through; the rose
    // has none, and the demo runs on with the rose as it was.
    starts = await startsNow();
    await page.locator('#converted-role').selectOption('mural');
    await running(starts);
    starts = await startsNow();
    await page.locator('#converted-see-through').check();
    if (picture === 'rose') {
      await page.waitForFunction(() => /border is not of one colour/.test(document.getElementById('messages').textContent));
      assert.equal(await startsNow(), starts);
      assert.equal(await page.locator('#converted-see-through').isChecked(), false, 'the panel shows what runs');
    } else {
      await running(starts);
      assert.ok((await saved()).bytes.equals(readFileSync(join(dir, `${picture}-see-through.uta`))),
        `${picture} as a see-through mural: not the command's bytes`);
    }
    assert.deepEqual(problems, []);
  });
}
