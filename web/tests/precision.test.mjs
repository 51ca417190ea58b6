// The WebAssembly build computes the engine's extended-precision work in
// double precision. Over a long run with keys its frames are held against
// the native build's, refresh by refresh; docs/PRECISION.md has the figure.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { DATA_NAMES, captureNative, captureWeb, eachRecordPair, nativeBuild, pageFile } from './support.mjs';

const FRAMES = 5000;
const ALLOWED_DIFFERING = 0;  // as measured: no refresh has differed yet

// A fixed walk over every movement key: runs of one key, pauses, and keys
// the scene ignores, so the model goes near, far, off the edges and back.
function scriptedKeys(length) {
  let seed = 12345;
  const next = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const choices = 'jkimza.x';
  let keys = '';
  while (keys.length < length) keys += choices[next(choices.length)].repeat(1 + next(60));
  return keys.slice(0, length);
}

test("the page's data files are the native generator's", () => {
  for (const name of DATA_NAMES) {
    assert.ok(readFileSync(pageFile(`data/${name}`)).equals(readFileSync(join(nativeBuild, name))), name);
  }
});

test(`web frames match native frames over ${FRAMES} frames with keys`, async () => {
  const dir = mkdtempSync(join(tmpdir(), 'firedemo-precision-'));
  try {
    const keys = scriptedKeys(FRAMES);
    const native = join(dir, 'native.raw');
    const web = join(dir, 'web.raw');
    await Promise.all([captureNative({ frames: FRAMES, keys, raw: native }),
      captureWeb({ frames: FRAMES, keys, raw: web })]);

    const differing = [];
    const total = eachRecordPair(native, web, (i, a, b) => {
      if (!a.equals(b)) differing.push(i);
    });
    assert.equal(total, FRAMES + 1);
    assert.ok(differing.length <= ALLOWED_DIFFERING,
      `${differing.length} of ${total} refreshes differ (first: ${differing.slice(0, 10).join(', ')})`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
