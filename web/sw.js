// The page's service worker: keeps this build's files so the page opens and
// runs offline after one visit. Every file but the page itself and its
// manifest is named by its content, so it is taken from the cache first;
// those two are asked of the network first, so a new build shows as soon as
// it is there, and this build's copy comes from the cache when the network is
// not there. A new build's worker keeps its files under a new name and drops
// the old ones once it takes over.
'use strict';

const VERSION = '{{version}}';
const FILES = {{precache}};
const CACHE = `firedemo-${VERSION}`;
const MANIFEST = new URL('manifest.webmanifest', self.location).pathname;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('firedemo-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page itself and its manifest: this build's copy when the network
  // fails (never a newer one kept with this build's files).
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(() => caches.match('./', { cacheName: CACHE })));
    return;
  }
  if (new URL(request.url).pathname === MANIFEST) {
    event.respondWith(fetch(request).catch(() => caches.match(MANIFEST, { cacheName: CACHE })));
    return;
  }
  event.respondWith(caches.match(request, { cacheName: CACHE, ignoreSearch: true }).then((hit) => hit || fetch(request)));
});
