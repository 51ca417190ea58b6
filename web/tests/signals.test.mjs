// The WebAssembly capture under Node ends on a signal as the native one
// does: the raw file finished under its name with the frames so far, and
// status 128 + the signal.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { RECORD, captureNative, nativeBuild, webBuild } from './support.mjs';

test('SIGTERM ends a web capture with whole records under the asked-for name and status 143', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'firedemo-signal-'));
  try {
    const raw = join(dir, 'web.raw');
    const child = spawn(process.execPath, [join(webBuild, 'firedemo-capture-node.js'), '--data', nativeBuild,
      '--frames', '100000000', '--raw', raw], { stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    const ended = new Promise((resolve) => child.on('close', (code, signal) => resolve({ code, signal })));
    // Mid-run: once some pictures are written.
    while (!existsSync(`${raw}.partial`) || statSync(`${raw}.partial`).size < 10 * RECORD) await sleep(5);
    child.kill('SIGTERM');
    const { code, signal } = await ended;
    assert.deepEqual({ code, signal, stderr }, { code: 143, signal: null, stderr: '' });
    assert.ok(!existsSync(`${raw}.partial`));

    const web = readFileSync(raw);
    assert.equal(web.length % RECORD, 0, `${web.length / RECORD} records`);
    const native = join(dir, 'native.raw');
    await captureNative({ frames: web.length / RECORD - 1, raw: native });
    assert.ok(web.equals(readFileSync(native)), 'the records are not the native capture\'s first ones');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
