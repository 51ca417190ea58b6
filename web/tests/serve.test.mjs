// The page's server: what it answers to good and malformed requests, that it
// goes on after them, compression, caching, and how it refuses to start.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { request } from 'node:http';
import { connect } from 'node:net';
import { createServer } from 'node:net';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

import { serve } from '../serve.mjs';

const SERVE = join(dirname(fileURLToPath(import.meta.url)), '..', 'serve.mjs');
const PAGE = '<!doctype html><title>x</title>'.repeat(50);
const SCRIPT = 'console.log("hello");\n'.repeat(100);

let dir;
let server;
let port;

before(async () => {
  // A small site, with a secret beside it that no request may reach.
  dir = mkdtempSync(join(tmpdir(), 'firedemo-serve-'));
  mkdirSync(join(dir, 'site', 'data'), { recursive: true });
  writeFileSync(join(dir, 'secret.txt'), 'secret');
  writeFileSync(join(dir, 'site', 'index.html'), PAGE);
  writeFileSync(join(dir, 'site', 'page.0123456789.js'), SCRIPT);
  writeFileSync(join(dir, 'site', 'icon.png'), 'not really a png'.repeat(20));
  // Links out of the folder, dot-files, and a link that stays inside.
  mkdirSync(join(dir, 'outside'));
  writeFileSync(join(dir, 'outside', 'more.txt'), 'secret');
  symlinkSync(join(dir, 'secret.txt'), join(dir, 'site', 'secret.txt'));
  symlinkSync('../outside', join(dir, 'site', 'out'));
  symlinkSync('/etc/passwd', join(dir, 'site', 'passwd'));
  symlinkSync('index.html', join(dir, 'site', 'home.html'));
  writeFileSync(join(dir, 'site', '.env'), 'KEY=secret');
  mkdirSync(join(dir, 'site', '.git'));
  writeFileSync(join(dir, 'site', '.git', 'config'), '[secret]');
  symlinkSync('.env', join(dir, 'site', 'env.txt'));
  server = await serve(`${join(dir, 'site')}/`, 0);  // a trailing slash, as a shell completes it
  port = server.address().port;
});

after(() => {
  server?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

// The path goes out exactly as written (no client-side clean-up).
function get(path, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port, path, method, headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('requests get the file, 404, 403 outside the folder, or 400 when malformed; the server goes on', async () => {
  const cases = [
    ['/', 200], ['/index.html', 200], ['/page.0123456789.js', 200], ['/data/', 404], ['/data', 404], ['/nothing', 404],
    ['/%', 400], ['/%zz', 400], ['/a%', 400], ['/%E0%A4%A', 400], ['/index.html%00', 400],
    ['/../secret.txt', 404],  // the URL parser takes the dots away: /secret.txt
    ['/..%2fsecret.txt', 403], ['/%2e%2e%2fsecret.txt', 403], ['/data/..%2f..%2fsecret.txt', 403],
    // Only regular files whose real path is inside, and no dot-files.
    ['/secret.txt', 404], ['/out/more.txt', 404], ['/passwd', 404], ['/home.html', 200],
    ['/.env', 404], ['/.git/config', 404], ['/%2egit/config', 404], ['/env.txt', 404],
  ];
  const got = [];
  for (const [path] of cases) got.push([path, (await get(path)).status]);
  assert.deepEqual(got, cases);
  const last = await get('/');
  assert.equal(last.body.toString(), PAGE);
  assert.equal((await get('/', {}, 'POST')).status, 405);
  const head = await get('/index.html', {}, 'HEAD');
  assert.equal(head.status, 200);
  assert.equal(head.body.length, 0);
});

test('files go compressed to clients that take it, named-by-content ones cached for good', async () => {
  const cases = [
    // accept-encoding, content-encoding
    ['br, gzip', 'br'], ['gzip, deflate', 'gzip'], ['gzip;q=0, br;q=0', undefined], ['', undefined],
    ['identity', undefined], ['x-gzip-not', undefined],
    ['gzip;q=0.5', 'gzip'], ['br;q=0.2, gzip;q=0.8', 'gzip'], ['gzip;q=0.5, br;q=0', 'gzip'], ['GZIP; Q=1', 'gzip'],
    ['*', 'br'], ['br;q=0, *;q=0.1', 'gzip'], ['br;q=0.000', undefined], ['gzip;q=x', undefined],
  ];
  for (const [accept, encoding] of cases) {
    const response = await get('/page.0123456789.js', { 'Accept-Encoding': accept });
    assert.equal(response.headers['content-encoding'], encoding, accept);
    const body = encoding === 'br' ? brotliDecompressSync(response.body)
      : encoding === 'gzip' ? gunzipSync(response.body) : response.body;
    assert.equal(body.toString(), SCRIPT, accept);
    if (encoding) assert.ok(response.body.length < SCRIPT.length / 5, `${encoding}: ${response.body.length} bytes`);
    assert.equal(response.headers.vary, 'Accept-Encoding');
  }
  const png = await get('/icon.png', { 'Accept-Encoding': 'br, gzip' });
  assert.equal(png.headers['content-encoding'], undefined, 'a PNG is compressed already');
  assert.equal(png.headers['content-type'], 'image/png');

  const hashed = await get('/page.0123456789.js');
  assert.match(hashed.headers['cache-control'], /immutable/);
  const page = await get('/');
  assert.equal(page.headers['cache-control'], 'no-cache');
  const tags = [
    [page.headers.etag, 304], [`"other", ${page.headers.etag}`, 304], [`W/${page.headers.etag}`, 304], ['*', 304],
    ['"other"', 200], ['', 200],
  ];
  for (const [tag, status] of tags) assert.equal((await get('/', { 'If-None-Match': tag })).status, status, tag);
});

// What the server answers to bytes sent as they are.
function rawRequest(bytes) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, '127.0.0.1', () => socket.end(bytes));
    let reply = '';
    socket.on('data', (c) => { reply += c; });
    socket.on('error', reject);
    socket.on('close', () => resolve(reply.split('\r\n')[0]));
  });
}

test('requests the parser refuses get the status that says why', async () => {
  const cases = [
    [`GET / HTTP/1.1\r\nX-Big: ${'a'.repeat(20000)}\r\n\r\n`, 'HTTP/1.1 431 Request Header Fields Too Large'],
    [`GET /${'a/'.repeat(20000)} HTTP/1.1\r\n\r\n`, 'HTTP/1.1 414 URI Too Long'],
    ['BREW / HTTP/1.1\r\n\r\n', 'HTTP/1.1 501 Not Implemented'],
    ['GET / HTTP/3.0\r\n\r\n', 'HTTP/1.1 505 HTTP Version Not Supported'],
    ['garbage\r\n\r\n', 'HTTP/1.1 400 Bad Request'],
  ];
  for (const [bytes, status] of cases) assert.equal(await rawRequest(bytes), status, bytes.slice(0, 20));
  assert.equal((await get('/')).status, 200);
});

// Runs the server's command; resolves with its exit status and output, or
// with the first line it prints once it listens (then stops it).
function command(args) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [SERVE, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (c) => {
      stdout += c;
      if (stdout.includes('\n') && !child.killed) child.kill('SIGTERM');
    });
    child.stderr.on('data', (c) => { stderr += c; });
    child.on('error', reject);
    child.on('close', (code) => resolve({ code, stdout, stderr }));
  });
}

test('a port in use, a missing folder or a bad argument: one line, status 2', async () => {
  const taken = createServer();
  await new Promise((resolve) => taken.listen(0, '127.0.0.1', resolve));
  const busy = String(taken.address().port);
  try {
    const cases = [
      [[join(dir, 'site'), busy], /^firedemo: port \d+ is in use; give another/],
      [[join(dir, 'nowhere'), '0'], /^firedemo: no folder .*nowhere to serve/],
      [[join(dir, 'secret.txt'), '0'], /^firedemo: no folder .*secret\.txt to serve/],
      [[join(dir, 'site'), 'eighty'], /^usage: node serve\.mjs/],
      [[join(dir, 'site'), '70000'], /^usage: node serve\.mjs/],
      [[], /^usage: node serve\.mjs/],
      [[join(dir, 'site'), '0', 'extra'], /^usage: node serve\.mjs/],
    ];
    for (const [args, message] of cases) {
      const { code, stdout, stderr } = await command(args);
      assert.equal(code, 2, args.join(' '));
      assert.equal(stdout, '');
      assert.match(stderr, message);
      assert.equal(stderr.trim().split('\n').length, 1, stderr);
    }
  } finally {
    taken.close();
  }
});

test('--all listens on every interface; without it, the loopback address only', async () => {
  const cases = [[['--all'], '0.0.0.0'], [[], '127.0.0.1']];
  for (const [flags, address] of cases) {
    const child = spawn(process.execPath, [SERVE, ...flags, join(dir, 'site'), '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    try {
      const line = await new Promise((resolve) => child.stdout.once('data', (c) => resolve(String(c))));
      const listening = Number(/localhost:(\d+)\//.exec(line)[1]);
      // What the process listens on, as the system sees it.
      const sockets = await import('node:fs').then((fs) => fs.readFileSync('/proc/net/tcp', 'utf8'));
      const hex = listening.toString(16).toUpperCase().padStart(4, '0');
      const local = sockets.split('\n').map((l) => l.trim().split(/\s+/)[1]).find((a) => a && a.endsWith(`:${hex}`));
      const want = address === '0.0.0.0' ? '00000000' : '0100007F';
      assert.equal(local, `${want}:${hex}`, flags.join(' '));
    } finally {
      child.kill('SIGTERM');
    }
  }
});

test('web.sh refuses arguments it does not take before it builds anything', async () => {
  const script = join(dirname(SERVE), '..', 'scripts', 'web.sh');
  const cases = [['serve', '9000', 'extra'], ['serve', '--all', '9000', 'x'], ['serve', 'eighty'], ['serve', '123456'], ['server']];
  for (const args of cases) {
    const { code, stderr } = await new Promise((resolve, reject) => {
      const child = spawn('bash', [script, ...args], { stdio: ['ignore', 'ignore', 'pipe'] });
      let err = '';
      child.stderr.on('data', (c) => { err += c; });
      child.on('error', reject);
      child.on('close', (status) => resolve({ code: status, stderr: err }));
    });
    assert.equal(code, 2, args.join(' '));
    assert.match(stderr, /^usage: bash scripts\/web\.sh \[serve \[--all\] \[PORT\]\]/, args.join(' '));
    assert.equal(stderr.trim().split('\n').length, 1, stderr);
  }
});
