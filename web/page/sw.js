// The service worker: keeps the site's files so that the page starts, and
// plays again, without the network, and installs as an app.
//
// The build (web/tools/service-worker.mjs) writes SITE below: every file of
// the site with the SHA-256 of its bytes, and the site's version, a hash of
// that whole list. The files are kept in a cache named by the version, and a
// page is served from one cache only, so that it never mixes files of two
// versions (an old script with a new wasm):
// - a new version installs beside the one in use only when every file it
//   fetched is the one its list names (a site half copied, or an old copy in
//   a cache on the way, fails the install and leaves things as they are);
// - it takes over when no page of the old version is open any more, or at
//   once when the only such page asks (Play again, after its game ended);
// - then the caches of the versions before are deleted.
// The page never waits on any of this: without a service worker (over plain
// http to another machine, or where the browser has none) it plays from the
// network as ever.

const SITE = /* SITE */ null;

const SCOPE = new URL(self.registration.scope);
const OWN_PREFIX = 'tavrinel ' + SCOPE.href + ' ';
const CACHE = OWN_PREFIX + SITE.version;
const FILES = new Set(SITE.files.map(([file]) => file));
const fileUrl = (file) => new URL(file, SCOPE).href;
const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

// Fetches every file past the HTTP cache and keeps it when its bytes are
// the list's; any other answer fails the install, and what was kept so far
// goes. Each file is kept as its bytes and its type alone, so that a
// redirect or an encoding of the way it came does not go with it.
async function keepSite() {
    const cache = await caches.open(CACHE);
    try {
        await Promise.all(SITE.files.map(async ([file, sha256]) => {
            const response = await fetch(fileUrl(file), { cache: 'no-cache' });
            if (!response.ok) throw new Error(`${file}: status ${response.status}`);
            const bytes = await response.arrayBuffer();
            if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== sha256) {
                throw new Error(`${file} is not the file of version ${SITE.version}`);
            }
            const type = response.headers.get('Content-Type');
            await cache.put(fileUrl(file), new Response(bytes, { headers: type ? { 'Content-Type': type } : {} }));
        }));
    } catch (e) {
        await caches.delete(CACHE);
        throw e;
    }
}

self.addEventListener('install', (event) => event.waitUntil(keepSite()));

self.addEventListener('activate', (event) => event.waitUntil((async () => {
    for (const name of await caches.keys()) {
        if (name.startsWith(OWN_PREFIX) && name !== CACHE) await caches.delete(name);
    }
})()));

// The file of the site a request asks for, or null: the page itself for a
// navigation to the site's folder or its index.html (whatever its ?args=),
// else a listed file asked for without a query.
function siteFile(request) {
    if (request.method !== 'GET') return null;
    const target = new URL(request.url);
    if (target.origin !== SCOPE.origin || !target.pathname.startsWith(SCOPE.pathname)) return null;
    const file = target.pathname.slice(SCOPE.pathname.length);
    if (request.mode === 'navigate') return file === '' || file === 'index.html' ? 'index.html' : null;
    return target.search === '' && FILES.has(file) ? file : null;
}

self.addEventListener('fetch', (event) => {
    const file = siteFile(event.request);
    if (file === null) return;
    event.respondWith((async () => {
        const kept = await (await caches.open(CACHE)).match(fileUrl(file));
        return kept || fetch(event.request);
    })());
});

// A page whose game has ended asks a waiting version to take over before it
// loads again ('take-update', with a port for the answer): it does when no
// other page of the site is open, and answers whether it did.
self.addEventListener('message', (event) => {
    const port = event.ports && event.ports[0];
    if (event.data !== 'take-update' || !port) return;
    event.waitUntil((async () => {
        const asker = event.source && event.source.id;
        const pages = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
        const alone = !!asker && !pages.some((page) => page.id !== asker && page.url.startsWith(SCOPE.href));
        if (alone) await self.skipWaiting();
        port.postMessage(alone);
    })());
});
