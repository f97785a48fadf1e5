// Keeps the game in the browser's cache so that it starts offline after the
// first visit. The build writes the version (from the files' content) and
// the list: a new build installs beside the old one and replaces it once
// every file of it is cached.
const VERSION = "pilgrim-@VERSION@";
const FILES = [@FILES@];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(VERSION).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("pilgrim-") && k !== VERSION).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// The cache first (the game's files change only with the version); what is
// not cached goes to the network.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(VERSION).then((cache) =>
    cache.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
