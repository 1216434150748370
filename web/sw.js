// The offline copy (docs/web.md). Each build writes its own list of files and a version made from
// their contents; a new version fills a cache of its own and, once no page of the old one is open,
// removes the old cache, so a page never mixes files of two versions.
'use strict';
const Version = '@TIDEWOOD_SITE_VERSION@';
const Files = ['./', @TIDEWOOD_SITE_FILES@];
const Cache = 'tidewood-' + Version;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(Cache).then((cache) => cache.addAll(Files.map((f) => new Request(f, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((keys) =>
    Promise.all(keys.filter((k) => k.startsWith('tidewood-') && k !== Cache).map((k) => caches.delete(k)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(Cache).then((cache) =>
    cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request))));
});
