// The page's first visit (what it downloads, how soon the first picture
// shows) and the visits after it with the server gone: the service worker
// keeps the build's files, so the page loads and runs offline.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { chromium } from 'playwright-core';

import { serve } from '../serve.mjs';
import { findOnPath, pageDir } from './support.mjs';

let server;
let browser;
let page;
let url;
const problems = [];

before(async () => {
  server = await serve(pageDir, 0);
  url = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: findOnPath('chromium'),
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
  page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
});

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

test('after the first visit the page loads and runs with the server stopped', async () => {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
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
  await second.goto(url);
  await second.waitForFunction(() => window.firedemo.state === 'running' && window.firedemo.frames > 30);
  assert.deepEqual(problems, []);
});
