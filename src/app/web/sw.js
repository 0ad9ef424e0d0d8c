// Offline play: every file of the page is kept on the first visit and served from the cache
// after that. The build writes its own version below, so a new build replaces the old files.
var VERSION = '@VERSION@';
var CACHE = 'nightshift-' + VERSION;
var FILES = ['./', 'index.html', 'page.js', 'nightshift.js', 'nightshift.wasm', 'nightshift.data',
             'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('nightshift-') === 0 && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  var url = new URL(event.request.url);
  if (url.origin !== location.origin) return;
  // The page's address may carry options (?level=3): they all open the same page.
  var key = url.pathname.endsWith('/') || url.pathname.endsWith('/index.html')
    ? new Request(new URL('./', location.href)) : event.request;
  event.respondWith(caches.match(key, { ignoreSearch: true }).then(function (hit) {
    return hit || fetch(event.request);
  }));
});
