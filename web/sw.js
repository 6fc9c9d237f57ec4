// The game's service worker: after one visit the game starts and plays with no network.
//
// Every file the game plays with is put in the cache when the worker installs. A request is
// then answered from the network when there is one, so a new build is picked up on the next
// visit and the cache refreshed with it, and from the cache when there is none. Network first
// keeps the page, its script, its program and its data from ever being of two different builds.
//
// The page has just downloaded those files when the worker installs, so it asks for each only
// whether the browser's copy is current ('no-cache': a few hundred bytes of "not modified"),
// and never downloads one twice. The large icons are only for an install prompt or a home
// screen: the browser fetches them when it needs them, and they are cached as they pass.
'use strict';
const CACHE = 'orbivale-v2';
const FILES = [
  './', 'orbivale.js', 'orbivale.wasm', 'orbivale.data', 'manifest.webmanifest', 'icon-32.png',
];

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' }))))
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
