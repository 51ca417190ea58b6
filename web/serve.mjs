// A static file server for the built page.
//   node serve.mjs [--all] DIR [PORT]
// Listens on the loopback address only, unless --all is given: then on every
// interface, so a phone on the same network can open the page. PORT 0 picks
// a free port; the addresses are printed. Only regular files whose real path
// lies inside DIR are served, and no dot-files (.env, .git/...). Files are
// sent compressed (brotli or gzip) to clients that accept it; names with a
// content hash are cached for good, the others revalidated every time.
import { createServer } from 'node:http';
import { readFile, readdir, realpath, stat } from 'node:fs/promises';
import { networkInterfaces } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { brotliCompress, constants as zlib, gzip } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
};
const UNCOMPRESSED = new Set(['.png', '.ico']);  // compressed already
const HASHED = /\.[0-9a-f]{10}\.[a-z]+$/;  // name.0123456789.ext: its content never changes

const COMPRESS = {
  br: (bytes) => promisify(brotliCompress)(bytes, { params: { [zlib.BROTLI_PARAM_QUALITY]: 9 } }),
  gzip: (bytes) => promisify(gzip)(bytes, { level: 9 }),
};

// The answer to a request Node's parser refused: what is wrong with it.
function refusal(error) {
  const packet = error.rawPacket ? error.rawPacket.toString('latin1') : '';
  const lineEnd = packet.indexOf('\n');
  const firstLine = lineEnd < 0 ? packet.length : lineEnd;
  switch (error.code) {
    case 'HPE_HEADER_OVERFLOW':
      return firstLine > 8192 ? [414, 'URI Too Long'] : [431, 'Request Header Fields Too Large'];
    case 'ERR_HTTP_REQUEST_TIMEOUT':
      return [408, 'Request Timeout'];
    case 'HPE_INVALID_METHOD':  // a well-formed request line with a method of its own
      return /^[A-Z-]+ \S+ HTTP\/1\.[01]\r?\n/.test(packet) ? [501, 'Not Implemented'] : [400, 'Bad Request'];
    case 'HPE_INVALID_VERSION':
      return /^[A-Z]+ \S+ HTTP\/\d\.\d\r?\n/.test(packet) ? [505, 'HTTP Version Not Supported'] : [400, 'Bad Request'];
    default:
      return [400, 'Bad Request'];
  }
}

// The bodies of one file as sent, by its path, size and time: the file
// itself and its compressed forms (promises of them, so that one is made
// once however many ask), made when first asked for.
const bodies = new Map();

async function bodyOf(file, encoding) {
  const info = await stat(file);
  if (!info.isFile()) return null;
  const tag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}"`;
  let entry = bodies.get(file);
  if (!entry || entry.tag !== tag) {
    entry = { tag, identity: readFile(file) };
    bodies.set(file, entry);
  }
  if (!entry[encoding]) entry[encoding] = entry.identity.then(COMPRESS[encoding]);
  return { tag, body: await entry[encoding] };
}

// A name in the folder (a path relative to it) that is a dot-file or lies
// in a dot-folder: never served.
const hidden = (name) => name.split(sep).some((part) => part.startsWith('.'));

// The real path of a file the server may send, or null: the file under the
// folder (whose real path is realRoot) with every symbolic link followed
// must lie inside the folder, and be no dot-file there.
async function servable(realRoot, file) {
  let real;
  try {
    real = await realpath(file);
  } catch {
    return null;  // missing, or a link that leads nowhere
  }
  if (!real.startsWith(realRoot + sep)) return null;
  return hidden(real.slice(realRoot.length + 1)) ? null : real;
}

// Compresses the folder's files (in the background, on the thread pool)
// ahead of the first requests for them.
async function warm(realRoot) {
  for (const name of await readdir(realRoot, { recursive: true })) {
    if (hidden(name) || UNCOMPRESSED.has(extname(name))) continue;
    const file = await servable(realRoot, join(realRoot, name));
    if (file !== null) for (const encoding of ['br', 'gzip']) bodyOf(file, encoding).catch(() => {});
  }
}

// The encoding to send: of br and gzip, the one the client weighs highest
// (br on a tie), where it accepts either with a weight above 0.
function encodingFor(request, file) {
  if (UNCOMPRESSED.has(extname(file))) return 'identity';
  const weights = new Map();
  for (const item of (request.headers['accept-encoding'] || '').toLowerCase().split(',')) {
    const [name, ...params] = item.split(';').map((p) => p.trim());
    if (!name) continue;
    const q = params.find((p) => /^q\s*=/.test(p));
    const weight = q === undefined ? 1 : Number(q.replace(/^q\s*=\s*/, ''));
    weights.set(name, Number.isFinite(weight) ? Math.min(1, Math.max(0, weight)) : 0);
  }
  const weightOf = (name) => (weights.has(name) ? weights.get(name) : weights.get('*') || 0);
  const [best] = ['br', 'gzip'].filter((name) => weightOf(name) > 0).sort((a, b) => weightOf(b) - weightOf(a));
  return best || 'identity';
}

// Whether an If-None-Match header names this entity tag: one tag or a list,
// weak or strong (compared weakly, as for GET), or *.
function matchesTag(header, tag) {
  if (!header) return false;
  if (header.trim() === '*') return true;
  return (header.match(/(?:W\/)?"[^"]*"/g) || []).some((t) => t.replace(/^W\//, '') === tag);
}

// The file a request names under root, or null when its path is malformed
// (bad %-escapes, a NUL) and 400 is the answer. A path outside root comes
// back as is, for a 403.
function fileFor(root, url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  } catch {
    return null;
  }
  if (path.includes('\0')) return null;
  return normalize(join(root, path.endsWith('/') ? `${path}index.html` : path));
}

async function answer(root, realRoot, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  const file = fileFor(root, request.url);
  if (file === null) {
    response.writeHead(400, { 'Content-Type': 'text/plain' }).end('bad request\n');
    return;
  }
  if (!file.startsWith(root + sep)) {
    response.writeHead(403).end();
    return;
  }
  const encoding = encodingFor(request, file);
  const real = await servable(realRoot, file);
  let found = null;
  try {
    if (real !== null) found = await bodyOf(real, encoding);
  } catch {
    // unreadable: not found
  }
  if (found === null) {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    return;
  }
  const headers = {
    'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
    'Cache-Control': HASHED.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
    ETag: found.tag,
    Vary: 'Accept-Encoding',
    'X-Content-Type-Options': 'nosniff',
  };
  if (matchesTag(request.headers['if-none-match'], found.tag)) {
    response.writeHead(304, headers).end();
    return;
  }
  if (encoding !== 'identity') headers['Content-Encoding'] = encoding;
  headers['Content-Length'] = found.body.length;
  response.writeHead(200, headers);
  response.end(request.method === 'HEAD' ? undefined : found.body);
}

// Resolves with the server once it listens on host (the loopback address
// unless told otherwise); rejects when the port is taken or the folder is
// not there, with a message for the user.
export async function serve(dir, port = 0, host = '127.0.0.1') {
  const root = resolve(dir);
  let info = null;
  try {
    info = await stat(root);
  } catch {
    // reported below
  }
  if (!info || !info.isDirectory()) {
    throw new Error(`no folder ${dir} to serve (bash scripts/web.sh builds the page into build-web/page)`);
  }
  const realRoot = await realpath(root);
  const server = createServer((request, response) => {
    answer(root, realRoot, request, response).catch(() => {
      if (!response.headersSent) response.writeHead(500);
      response.end();
    });
  });
  // A request the HTTP parser refused: the status that says why.
  server.on('clientError', (error, socket) => {
    const [code, reason] = refusal(error);
    if (socket.writable) socket.end(`HTTP/1.1 ${code} ${reason}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    else socket.destroy();
  });
  await new Promise((resolvePromise, reject) => {
    server.once('error', (error) => {
      if (error.code === 'EADDRINUSE') reject(new Error(`port ${port} is in use; give another, e.g. bash scripts/web.sh serve ${Number(port) + 1}`));
      else if (error.code === 'EACCES') reject(new Error(`port ${port} needs privileges; give one above 1023`));
      else reject(new Error(`cannot listen on ${host} port ${port}: ${error.message}`));
    });
    server.listen(port, host, resolvePromise);
  });
  warm(root).catch(() => {});
  return server;
}

// The addresses other machines can reach this one at.
function outsideAddresses() {
  return Object.values(networkInterfaces()).flat()
    .filter((a) => !a.internal && a.family === 'IPv4')
    .map((a) => a.address);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const all = args.includes('--all');
  const [dir, portText = '8080', extra] = args.filter((a) => a !== '--all');
  const port = Number(portText);
  if (!dir || extra !== undefined || dir.startsWith('-') || !/^\d+$/.test(portText) || port > 65535) {
    console.error('usage: node serve.mjs [--all] DIR [PORT]   (--all: listen on every interface, for a phone on this network)');
    process.exit(2);
  }
  let server;
  try {
    server = await serve(dir, port, all ? '0.0.0.0' : '127.0.0.1');
  } catch (error) {
    console.error(`firedemo: ${error.message}`);
    process.exit(2);
  }
  const actual = server.address().port;
  console.log(`firedemo: serving ${dir} on http://localhost:${actual}/ (Ctrl+C stops)`);
  if (all) {
    for (const address of outsideAddresses()) console.log(`firedemo: on this network: http://${address}:${actual}/`);
  }
  process.on('SIGINT', () => process.exit(0));
  process.on('SIGTERM', () => process.exit(0));
}
