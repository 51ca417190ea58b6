// The page's first visit (what it downloads, how soon the first picture
// shows), that the browser can install it, and the visits after it with the
// server gone: the service worker keeps the build's files, so the page loads
// and runs offline.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';

import { serve } from '../serve.mjs';
import { launchWithProfile, pageDir } from './support.mjs';

let server;
let browser;
let context;
let page;
let url;
const problems = [];

before(async () => {
  server = await serve(pageDir, 0);
  url = `http://127.0.0.1:${server.address().port}/`;
  // A profile of its own, as a browser that installs pages has.
  browser = await launchWithProfile('firedemo-offline-', { viewport: { width: 1280, height: 800 } });
  ({ context, page } = browser);
  watch(page);
});

// Offline too, nothing the page asks for may fail (its manifest among them).
function watch(p) {
  p.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  p.on('requestfailed', (r) => problems.push(`${r.url()}: ${r.failure()?.errorText}`));
}

after(async () => {
  await browser?.close();
  server?.close();
});

const running = () => page.waitForFunction(() => window.firedemo.state === 'running' && window.firedemo.frames > 30);

test('the first visit: what the page downloads and when its first picture shows', async (t) => {
  await page.goto(url);
  await running();
  const { transferred, decoded, files, firstPictureMs } = await page.evaluate(() => {
    const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    return {
      transferred: entries.reduce((n, e) => n + e.transferSize, 0),
      decoded: entries.reduce((n, e) => n + e.decodedBodySize, 0),
      files: entries.length,
      firstPictureMs: window.firedemo.firstPictureMs,
    };
  });
  t.diagnostic(`${files} files, ${(transferred / 1000).toFixed(1)} kB over the network `
    + `(${(decoded / 1000).toFixed(1)} kB uncompressed); first picture after ${firstPictureMs.toFixed(0)} ms`);
  assert.ok(transferred > 0 && transferred < decoded, 'the files came compressed');
  assert.ok(firstPictureMs > 0);
});

test('the browser finds the page installable: manifest, icons, service worker', async () => {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  const cdp = await context.newCDPSession(page);
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);
  assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
});

test('after the first visit the page loads and runs with the server stopped', async () => {
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
  const refused = await new Promise((resolve) => {
    request(url).on('error', (e) => resolve(e.code)).on('response', () => resolve('answered')).end();
  });
  assert.equal(refused, 'ECONNREFUSED');

  await page.reload();
  await running();
  // And a fresh tab as well, as from the home screen.
  const second = await page.context().newPage();
  watch(second);
  await second.goto(url);
  await second.waitForFunction(() => window.firedemo.state === 'running' && window.firedemo.frames > 30);
  assert.deepEqual(problems, []);
});
