// The game's service worker: after one visit the game starts and plays with no network.
//
// Every file of the game is put in the cache when the worker installs. A request is then
// answered from the network when there is one, so a new build is picked up on the next visit
// and the cache refreshed with it, and from the cache when there is none. Network first keeps
// the page, its script, its program and its data from ever being of two different builds.
'use strict';
const CACHE = 'orbivale-v1';
const FILES = [
  './', 'index.html', 'orbivale.js', 'orbivale.wasm', 'orbivale.data', 'manifest.webmanifest',
  'icon-32.png', 'icon-180.png', 'icon-192.png', 'icon-512.png',
];

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok && response.type === 'basic') {
          const copy = response.clone();
          event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
        }
        return response;
      })
      .catch(() =>
        caches.match(request, { ignoreSearch: true }).then((hit) => hit || Promise.reject(new Error('offline')))));
});
