// A recording replays to the same records in the WebAssembly capture under
// Node as in the native capture, and both refuse a malformed one alike.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { RECORD, nativeBuild, webBuild } from './support.mjs';

function capture(web, args) {
  const [command, first] = web ? [process.execPath, [join(webBuild, 'firedemo-capture-node.js')]]
    : [join(nativeBuild, 'firedemo-capture'), []];
  return spawnSync(command, [...first, '--data', nativeBuild, ...args], { encoding: 'latin1', timeout: 120000 });
}

// A session as the window records one: movement keys at uneven intervals,
// a few queued at one picture, an extended key over two pictures, keys the
// scene ignores, and Escape at the end.
function session() {
  let seed = 2024;
  const next = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const lines = ['firedemo-recording 1', 'program firedemo 1.0.0', '# made for the test'];
  let picture = 0;
  while (picture < 1500) {
    picture += next(40);
    const key = 'jkimzax'[next(7)];
    for (let n = 1 + next(3); n > 0; n -= 1) lines.push(`${picture} ${key.charCodeAt(0)}`);
    if (next(10) === 0) {
      lines.push(`${picture + 1} 0`, `${picture + 2} ${[72, 75, 77, 80][next(4)]}`);
      picture += 2;
    }
  }
  lines.push(`${picture + 3} 27`, `# ended at picture ${picture + 3}: Escape read`);
  return `${lines.join('\n')}\n`;
}

test('a recording replays byte for byte in the web build as in the native one', () => {
  const dir = mkdtempSync(join(tmpdir(), 'firedemo-replay-'));
  try {
    const file = join(dir, 'session.fdr');
    writeFileSync(file, session());
    const native = join(dir, 'native.raw');
    const web = join(dir, 'web.raw');
    for (const [isWeb, raw] of [[false, native], [true, web]]) {
      const r = capture(isWeb, ['--replay', file, '--raw', raw]);
      assert.equal(r.status, 0, r.stderr);
    }
    const a = readFileSync(native);
    const b = readFileSync(web);
    assert.ok(a.length > 1500 * RECORD, `${a.length / RECORD} records`);
    assert.equal(a.length % RECORD, 0);
    assert.ok(a.equals(b), 'the web build replays to other pictures');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('both refuse a malformed recording with its line, status 2', () => {
  const dir = mkdtempSync(join(tmpdir(), 'firedemo-replay-'));
  try {
    const file = join(dir, 'bad.fdr');
    writeFileSync(file, 'firedemo-recording 1\n4 106\n3 27\n');
    for (const isWeb of [false, true]) {
      const r = capture(isWeb, ['--replay', file, '--raw', join(dir, 'x.raw')]);
      assert.equal(r.status, 2);
      assert.match(r.stderr, /bad\.fdr:3: FRAME 3 is before the previous line's 4\n$/);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('without --data both read the data files beside the program, from any folder', () => {
  const dir = mkdtempSync(join(tmpdir(), 'firedemo-replay-'));
  try {
    const raws = [];
    for (const [command, first] of [[join(nativeBuild, 'firedemo-capture'), []],
      [process.execPath, [join(webBuild, 'firedemo-capture-node.js')]]]) {
      const raw = join(dir, `${raws.length}.raw`);
      const r = spawnSync(command, [...first, '--frames', '20', '--raw', raw], { cwd: dir, encoding: 'latin1' });
      assert.equal(r.status, 0, r.stderr);
      assert.equal(r.stderr, '');
      raws.push(readFileSync(raw));
    }
    assert.ok(raws[0].equals(raws[1]), 'the web build read other data files');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
