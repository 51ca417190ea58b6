// Lays the page out in one folder, every file but the entry points named by
// its content (name.HASH.ext), so a browser or a cache never mixes files of
// two builds: index.html, sw.js (the service worker) and the manifest keep
// their names and point at the hashed ones.
//   node build_page.mjs OUT_DIR CAPTURE_JS DATA_DIR FILE...
// FILE: the page's own files (index.html, sw.js and manifest.webmanifest
// among them, taken as templates), the module's firedemo.js and .wasm, and
// the data files (placed under data/), and licence:TITLE=PATH for each
// licence of what the page holds (into licences.txt). The icons, favicon and link preview
// are pictures of the demo itself, made here with the capture tool.
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, extname, join } from 'node:path';
import { deflateSync } from 'node:zlib';

import { encodeIndexedPng, paletteOfDac } from './png.mjs';

const DATA_EXTENSIONS = new Set(['.mdl', '.uta']);
const TEMPLATES = ['index.html', 'sw.js', 'manifest.webmanifest'];

const WIDTH = 320;
const HEIGHT = 200;
const RECORD = WIDTH * HEIGHT + 768;
// The ball whole and lit, moved left and up clear of the title and caption.
const KEYS = 'jjjjjjjjjjjji';
const PICTURE = 200;
const ICON_BOX = { x: 108, y: 37, size: 84 };  // the ball in that picture

const [outDir, captureJs, dataDir, ...inputs] = process.argv.slice(2);
if (!outDir || !captureJs || !dataDir || inputs.length === 0) {
  console.error('usage: node build_page.mjs OUT_DIR CAPTURE_JS DATA_DIR FILE...');
  process.exit(2);
}

// Logical name (as the page asks for it) -> { name on disk, bytes }.
const files = new Map();
function add(logical, bytes) {
  const ext = extname(logical);
  const hash = createHash('sha256').update(bytes).digest('hex').slice(0, 10);
  files.set(logical, { name: `${logical.slice(0, -ext.length)}.${hash}${ext}`, bytes });
}

// licence:TITLE=PATH inputs: the licences of what the page is built from,
// gathered into licences.txt after firedemo's own.
const licences = [];
const templates = new Map();
for (const input of inputs) {
  if (input.startsWith('licence:')) {
    const [title, path] = input.slice('licence:'.length).split(/=(.*)/s);
    licences.push(`${'='.repeat(72)}\n${title}\n${'='.repeat(72)}\n\n${readFileSync(path, 'utf8').trimEnd()}\n`);
    continue;
  }
  const name = basename(input);
  const bytes = readFileSync(input);
  if (TEMPLATES.includes(name)) templates.set(name, bytes.toString('utf8'));
  else add(DATA_EXTENSIONS.has(extname(name)) ? `data/${name}` : name, bytes);
}
for (const name of TEMPLATES) if (!templates.has(name)) throw new Error(`${name} is not among the inputs`);
if (licences.length > 0) add('licences.txt', Buffer.from(licences.join('\n')));

// Pictures of the demo: one refresh of the capture tool, as indexed PNGs.
const scratch = mkdtempSync(join(tmpdir(), 'firedemo-page-'));
let picture;
try {
  const raw = join(scratch, 'frames.raw');
  const run = spawnSync(process.execPath, [captureJs, '--data', dataDir, '--frames', String(PICTURE), '--keys', KEYS,
    '--raw', raw],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  if (run.status !== 0) throw new Error(`the capture tool ended with ${run.status}`);
  picture = readFileSync(raw).subarray(PICTURE * RECORD, (PICTURE + 1) * RECORD);
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
const palette = paletteOfDac(picture.subarray(WIDTH * HEIGHT));

// The box (x, y, w, h) of the picture, each pixel made `scale` pixels wide
// and high (below 1: every 1/scale-th pixel).
function part(x0, y0, w, h, scale) {
  const width = Math.round(w * scale);
  const height = Math.round(h * scale);
  const pixels = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      pixels[y * width + x] = picture[(y0 + Math.floor(y / scale)) * WIDTH + x0 + Math.floor(x / scale)];
    }
  }
  return encodeIndexedPng(width, height, pixels, palette, deflateSync);
}
const icon = (scale) => part(ICON_BOX.x, ICON_BOX.y, ICON_BOX.size, ICON_BOX.size, scale);
add('icon-32.png', Buffer.from(await icon(32 / ICON_BOX.size)));
add('icon-168.png', Buffer.from(await icon(2)));
add('icon-504.png', Buffer.from(await icon(6)));
add('preview.png', Buffer.from(await part(0, 0, WIDTH, HEIGHT, 4)));

const assets = Object.fromEntries([...files].map(([logical, { name }]) => [logical, name]));
const fill = (text) => text.replace(/\{\{([^}]+)\}\}/g, (whole, key) => {
  if (key === 'assets') return JSON.stringify(assets);
  if (key === 'version') return createHash('sha256').update(JSON.stringify(assets)).digest('hex').slice(0, 10);
  if (key === 'precache') {
    // Everything the page loads (not the link preview, which only other sites fetch).
    return JSON.stringify(['./', 'manifest.webmanifest', ...Object.entries(assets).filter(([l]) => l !== 'preview.png').map(([, n]) => n)]);
  }
  if (!(key in assets)) throw new Error(`${whole}: no such file`);
  return assets[key];
});

mkdirSync(join(outDir, 'data'), { recursive: true });
const written = new Set(['data']);
for (const { name, bytes } of files.values()) {
  writeFileSync(join(outDir, name), bytes);
  written.add(name);
}
for (const [name, text] of templates) {
  writeFileSync(join(outDir, name), fill(text));
  written.add(name);
}
writeFileSync(join(outDir, 'assets.json'), `${JSON.stringify(assets, null, 1)}\n`);
written.add('assets.json');
// Files of earlier builds go.
for (const dir of ['', 'data']) {
  for (const name of readdirSync(join(outDir, dir))) {
    const path = dir ? `${dir}/${name}` : name;
    if (!written.has(path)) rmSync(join(outDir, path), { recursive: true, force: true });
  }
}
