// The built page's folder: every file but the entry points is named by a
// hash of its content, the entry points name only those, and the service
// worker keeps exactly the files the page loads, under this build's name.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

import { decodePng, pageDir } from './support.mjs';

const ENTRY_POINTS = ['assets.json', 'index.html', 'manifest.webmanifest', 'sw.js'];
const assets = JSON.parse(readFileSync(join(pageDir, 'assets.json'), 'utf8'));
const text = (name) => readFileSync(join(pageDir, name), 'utf8');

test('every file is named by its content, and nothing else lies in the folder', () => {
  const onDisk = readdirSync(pageDir, { recursive: true }).filter((n) => n !== 'data').sort();
  assert.deepEqual(onDisk, [...ENTRY_POINTS, ...Object.values(assets)].sort());
  for (const name of Object.values(assets)) {
    const hash = /\.([0-9a-f]{10})\.[a-z]+$/.exec(name)[1];
    assert.equal(createHash('sha256').update(readFileSync(join(pageDir, name))).digest('hex').slice(0, 10), hash, name);
  }
});

test('the entry points name only files of this build', () => {
  const named = (source) => [...source.matchAll(/(?:href|src)="([^"#:]+)"|"src": "([^"]+)"/g)].map((m) => m[1] || m[2]);
  const known = new Set([...Object.values(assets), 'manifest.webmanifest']);
  const html = text('index.html');
  assert.doesNotMatch(html, /\{\{/, 'a placeholder left');
  for (const name of [...named(html), ...named(text('manifest.webmanifest'))]) assert.ok(known.has(name), name);
  const inline = JSON.parse(/<script id="assets" type="application\/json">(.*?)<\/script>/.exec(html)[1]);
  assert.deepEqual(inline, assets);

  const worker = text('sw.js');
  const files = JSON.parse(/const FILES = (\[.*?\]);/.exec(worker)[1]);
  assert.deepEqual(files.sort(), ['./', 'manifest.webmanifest', ...Object.entries(assets).filter(([l]) => l !== 'preview.png').map(([, n]) => n)].sort());
  const version = /const VERSION = '([0-9a-f]{10})';/.exec(worker)[1];
  assert.equal(version, createHash('sha256').update(JSON.stringify(assets)).digest('hex').slice(0, 10));
});

test('icons and the link preview are pictures of the demo at their stated sizes', () => {
  const manifest = JSON.parse(text('manifest.webmanifest'));
  const sizes = [...manifest.icons.map((i) => [i.src, i.sizes]), [assets['icon-32.png'], '32x32'], [assets['preview.png'], '1280x800']];
  for (const [name, size] of sizes) {
    const png = decodePng(readFileSync(join(pageDir, name)));
    assert.equal(`${png.width}x${png.height}`, size, name);
    assert.ok(new Set(png.indices).size > 16, `${name} has few colours`);
  }
});

test('the page links the licences of all it is built with', () => {
  const licences = text(assets['licences.txt']);
  assert.match(text('index.html'), new RegExp(`href="${assets['licences.txt'].replace('.', '\\.')}"`));
  assert.match(licences, /GNU GENERAL PUBLIC LICENSE\s+Version 3/);
  for (const part of ['mp4-muxer', 'webm-muxer', 'libimagequant', 'zlib', 'assimp', 'meshoptimizer']) {
    assert.match(licences, new RegExp(`^${part} \\(`, 'm'), part);
  }
});
