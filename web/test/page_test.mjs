// End-to-end test of the browser build in headless Chromium, against the
// site folder served on a free local port:
//
//   node web/test/page_test.mjs build/web/site
//
// The options screen, the keys kept from the browser, a puzzle file added
// through the page, chosen or dropped (and one refused), a whole puzzle
// solved by typed letters and by clicks on the Letters row with its tones
// in Web Audio, Help, a save that outlives a reload and a restore that brings
// the players back, a save the browser could not store told as such, the end
// of the game, the messages of a game that cannot start, a paste longer than
// the game's input buffer, added names that hold a NUL, an address of 300,000
// words, and the browser's storage: two tabs that keep each other's files and
// see them, a full storage, a storage held by another tab and one that never
// answers at start; the server's compression, every file the page loads
// named in the page itself, the bundled puzzles cut short or missing, the
// tones' context suspended when quiet and a tone after a pause; the page as
// an app (its manifest and icons, a service worker that keeps every file of
// the site), started and played again with the network cut, an update taken
// as a whole and a half-copied one refused, and the page without a service
// worker. Any error on the browser's console fails the step it happened in.

import { appendFileSync, cpSync, mkdtempSync, readdirSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import http from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import {
    inkInCells, fail, siteFolder, serve, launchBrowser, newPage, pageUrl, row, screenText,
    waitForText, waitForTextGone, cellColours, clickCell, puzzleFile, runSteps, serveScript,
    USER_PUZZLES, SAVES,
} from './harness.mjs';
import { workerSite, writeServiceWorker } from '../tools/service-worker.mjs';

const site = siteFolder(process.argv[2]);
const workerTemplate = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'page', 'sw.js');

// The test's own puzzle file: two puzzles alike, so that whichever comes
// first plays the same. Clue 1 is AB, the solution CD (Solution Only).
const TEST_FILE = 'webtest.pzl';
const testPuzzles = puzzleFile({
    description: ['Two small puzzles for the browser test'],
    allClues: false,
    puzzles: [0, 1].map(() => ({ clues: ['AB', 'EF', 'GH', 'IJ'], solution: 'CD' })),
});

// The PC colours as 24-bit values.
const RED = '#aa0000';
const WHITE = '#ffffff';
const CYAN = '#00aaaa';
const GREEN = '#00aa00';
const BLUE = '#0000aa';

const scratch = mkdtempSync(path.join(tmpdir(), 'tavrinel-page-test-'));
const fixture = (name, bytes) => {
    const dir = mkdtempSync(path.join(scratch, 'f-'));
    const file = path.join(dir, name);
    writeFileSync(file, bytes);
    return file;
};

let server;
let browser;
let page;

// Run in the page before its script: every oscillator made is logged in
// window.toneLog with its wave, its frequency when started, and whether it
// was stopped and has ended.
function recordTones() {
    window.toneLog = [];
    window.audioContexts = [];
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    window.AudioContext = class extends Context {
        constructor(...args) {
            super(...args);
            window.audioContexts.push(this);
        }
    };
    const createOscillator = Context.prototype.createOscillator;
    Context.prototype.createOscillator = function () {
        const osc = createOscillator.call(this);
        const entry = { type: null, hz: null, started: false, stopped: false, ended: false };
        window.toneLog.push(entry);
        // The frequency as set, by value or as the first of its automation.
        const frequency = osc.frequency;
        let setHz = null;
        const valueOf = Object.getOwnPropertyDescriptor(AudioParam.prototype, 'value');
        Object.defineProperty(frequency, 'value', {
            get() { return valueOf.get.call(frequency); },
            set(v) { setHz = v; valueOf.set.call(frequency, v); },
        });
        const setValueAtTime = frequency.setValueAtTime;
        frequency.setValueAtTime = function (v, at) {
            if (setHz === null) setHz = v;
            return setValueAtTime.call(frequency, v, at);
        };
        const start = osc.start;
        const stop = osc.stop;
        osc.start = function (...args) {
            entry.started = true;
            entry.type = osc.type;
            entry.hz = setHz === null ? frequency.value : setHz;
            return start.apply(osc, args);
        };
        osc.stop = function (...args) {
            entry.stopped = true;
            return stop.apply(osc, args);
        };
        osc.addEventListener('ended', () => { entry.ended = true; });
        return osc;
    };
}

// Ways a browser keeps IndexedDB from a page, each run in the page before
// its script.
const storageBlocks = [
    ['opening a database throws, as where the browser denies storage', () => {
        IDBFactory.prototype.open = function () {
            throw new DOMException('access to the Indexed Database API is denied in this context', 'SecurityError');
        };
    }],
    ['the request to open a database fails, as in some private windows', () => {
        IDBFactory.prototype.open = function () {
            const request = new EventTarget();
            request.error = new DOMException('A mutation operation was attempted on a database that did not allow mutations.', 'InvalidStateError');
            setTimeout(() => {
                const event = new Event('error', { cancelable: true });
                if (typeof request.onerror === 'function') request.onerror.call(request, event);
                request.dispatchEvent(event);
            }, 0);
            return request;
        };
    }],
];

async function expectTexts(cases) {
    for (const [column, r, text] of cases) await waitForText(page, column, r, text, 5000);
}

async function expectColours(cases) {
    for (const [column, r, want] of cases) {
        const got = await cellColours(page, column, r);
        for (const key of Object.keys(want)) {
            if (got[key] !== want[key]) {
                fail(`cell (${column}, ${r}) "${got.char}": ${key} is ${got[key]}, not ${want[key]}`);
            }
        }
    }
}

// A player's line of the players' table, as numbers.
async function playerLine(r) {
    const text = await row(page, r);
    const m = /^ {2}([* ]) (.{20}) {3}([ \d]{3}) {5}([ \d]{3}) {7}([ \d]{3}) {6}([ \d]{3}) {5}([ \d]{3}|---) {2}([ \d]{3}) ([ \d]{7})$/.exec(text);
    if (!m) fail(`row ${r} is not a player's line of the table: "${text}"`);
    const n = (s) => (s.trim() === '---' ? null : Number(s));
    return {
        current: m[1] === '*', name: m[2].trimEnd(), plays: n(m[3]), clues: n(m[4]), solutions: n(m[5]),
        most: n(m[6]), least: n(m[7]), now: n(m[8]), points: n(m[9]),
    };
}

async function expectPlayer(r, want) {
    const got = await playerLine(r);
    for (const key of Object.keys(want)) {
        if (got[key] !== want[key]) fail(`row ${r}: ${key} of ${got.name} is ${got[key]}, not ${want[key]}: "${await row(page, r)}"`);
    }
}

async function goto(args, inPage = page) {
    await inPage.goto(pageUrl(server.url, args), { waitUntil: 'load', timeout: 15000 });
    await inPage.waitForFunction(() => !!window.tavTerm, { timeout: 5000 });
}

// Until the seconds in the title bar change: the game is back at the guess
// then, with no box of its own waiting for a key (which holds them still).
async function backAtTheGuess(what, inPage = page) {
    const shown = await inPage.evaluate(() => window.tavTerm.buffer.active.getLine(0).translateToString(false, 74, 78));
    try {
        await inPage.waitForFunction(
            (before) => window.tavTerm.buffer.active.getLine(0).translateToString(false, 74, 78) !== before,
            { timeout: 5000, polling: 50 }, shown);
    } catch {
        fail(`${what}: the game did not go back to the guess (its seconds stood still); the screen:\n${await screenText(inPage)}`);
    }
}

async function press(key) {
    await page.keyboard.press(key);
}

// The notice line of the page, after the add-file path has answered.
async function addFileThroughPage(file, p = page) {
    return noticeAfter(p, `adding ${path.basename(file)}`, async () => {
        const input = await p.$('#file-input');
        await input.uploadFile(file);
    });
}

// Drops a file on the terminal, as from a file manager: the drag enters,
// moves over and drops. Returns whether the drop hint showed while the file
// was over the page, and the notice once the page has answered.
async function dropFileOnPage(name, bytes) {
    await page.$eval('#notice', (n) => { n.textContent = ''; });
    const hinted = await page.evaluate((fileName, content) => {
        const data = new DataTransfer();
        data.items.add(new File([new Uint8Array(content)], fileName, { type: 'application/octet-stream' }));
        const target = document.getElementById('terminal');
        const send = (type) => target.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
        send('dragenter');
        send('dragover');
        const shown = !document.getElementById('drop-hint').hidden;
        send('drop');
        return shown && document.getElementById('drop-hint').hidden;
    }, name, Array.from(bytes));
    try {
        await page.waitForFunction(() => document.getElementById('notice').textContent !== '', { timeout: 10000, polling: 20 });
    } catch {
        fail(`dropping ${name} showed no notice`);
    }
    return { hinted, ...(await page.$eval('#notice', (n) => ({ text: n.textContent, kind: n.className }))) };
}

// The notice line of the page once `action` has made it say something.
async function noticeAfter(p, what, action, ms = 10000) {
    const before = await p.$eval('#notice', (n) => n.textContent);
    await p.$eval('#notice', (n) => { n.textContent = ''; });
    await action();
    try {
        await p.waitForFunction(() => document.getElementById('notice').textContent !== '', { timeout: ms, polling: 20 });
    } catch {
        fail(`${what} showed no notice within ${ms} ms (the notice before: "${before}")`);
    }
    return p.$eval('#notice', (n) => ({ text: n.textContent, kind: n.className }));
}

function fileInGame(file, p = page) {
    return p.evaluate((f) => {
        const FS = window.Module.FS || window.FS;
        const p = FS.analyzePath(f);
        return p.exists ? Array.from(FS.readFile(f)) : null;
    }, file);
}

// The names of the files stored in the IndexedDB database of one kept
// folder (read straight from IndexedDB, not through the game).
function storedFiles(folder, p = page) {
    return p.evaluate((dbName) => new Promise((resolve) => {
        const req = indexedDB.open(dbName);
        req.onerror = () => resolve([]);
        req.onsuccess = () => {
            const db = req.result;
            if (!db.objectStoreNames.contains('FILE_DATA')) {
                db.close();
                resolve([]);
                return;
            }
            const keys = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').getAllKeys();
            keys.onsuccess = () => {
                db.close();
                resolve(keys.result.map(String));
            };
            keys.onerror = () => {
                db.close();
                resolve([]);
            };
        };
    }), folder);
}

async function waitStored(folder, pattern, ms, p = page) {
    const deadline = Date.now() + ms;
    let names = [];
    while (Date.now() < deadline) {
        names = await storedFiles(folder, p);
        if (names.some((n) => pattern.test(n))) return names;
        await new Promise((r) => setTimeout(r, 50));
    }
    fail(`no file matching ${pattern} was stored in the browser's storage of ${folder} within ${ms} ms (stored: ${names.join(', ') || 'nothing'})`);
}

// Opens the test file from the address and lets its description box go.
async function startTestGame(args, p = page) {
    await goto(`webtest ${args}`, p);
    await waitForText(p, 32, 8, ' DESCRIPTION ');
    await waitForText(p, 7, 10, 'Two small puzzles for the browser test');
    await p.keyboard.press('Space');
    await waitForText(p, 30, 4, `Puzzle: ${TEST_FILE}`);
}

// Saves the game with `suffix` and waits until the prompt has gone.
async function saveWithSuffix(p, suffix) {
    await p.keyboard.press('F7');
    await waitForText(p, 24, 6, 'Enter Character for Suffix');
    await p.keyboard.press(suffix);
    await waitForTextGone(p, 24, 6, 'Enter Character for Suffix');
}

// The failed-save box for `name` with the storage's refusal, a key that
// closes it, and the game that goes on: Help opens and closes. Returns how
// long the box took to come after the suffix was typed, in ms.
async function expectStorageRefusal(p, name, suffix, ms) {
    await p.keyboard.press('F7');
    await waitForText(p, 24, 6, 'Enter Character for Suffix');
    const t0 = Date.now();
    await p.keyboard.press(suffix);
    await waitForText(p, 23, 6, `Could not write ${name}`, ms);
    const took = Date.now() - t0;
    await waitForText(p, 23, 7, 'This browser did not store it (its');
    await waitForText(p, 23, 8, 'storage is full or blocked)');
    await p.keyboard.press('Space');
    await waitForTextGone(p, 23, 6, `Could not write ${name}`);
    await waitForText(p, 2, 5, 'Clue 1:');
    await p.keyboard.press('F1');
    await waitForText(p, 5, 4, 'To Select options from the menu bar, press the ALT key and the first');
    await p.keyboard.press('Space');
    await waitForText(p, 2, 5, 'Clue 1:');
    return took;
}

// A game of the bundled animals.pzl, for a tab whose storage holds no test file.
async function startBundledGame(p) {
    await goto('animals -1 -p1Ann', p);
    await waitForText(p, 32, 8, ' DESCRIPTION ');
    await p.keyboard.press('Space');
    await waitForText(p, 30, 4, 'Puzzle: animals.pzl');
}

// Whether a row of the screen, 3 to 22, holds `text`.
function screenHolds(p, text) {
    return p.waitForFunction((t) => {
        const b = window.tavTerm.buffer.active;
        for (let y = 2; y < 22; y++) if (b.getLine(y).translateToString(true).includes(t)) return true;
        return false;
    }, { timeout: 5000, polling: 20 }, text).then(() => true, () => false);
}

function randomBytes(size) {
    const bytes = Buffer.alloc(size);
    let x = 0x2545f491;
    for (let i = 0; i < size; i++) {
        x ^= x << 13; x >>>= 0;
        x ^= x >>> 17;
        x ^= x << 5; x >>>= 0;
        bytes[i] = x & 0xff;
    }
    return bytes;
}

// A request of a raw path (not cleaned up by a URL parser) to the server.
function rawGet(base, rawPath) {
    const { hostname, port } = new URL(base);
    return new Promise((resolve, reject) => {
        const req = http.request({ hostname, port, path: rawPath, method: 'GET' }, (res) => {
            res.resume();
            res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'] || '', location: res.headers.location }));
        });
        req.on('error', reject);
        req.end();
    });
}

// A GET of a raw path with the given headers: status, headers and body.
function rawFetch(base, rawPath, headers = {}) {
    const { hostname, port } = new URL(base);
    return new Promise((resolve, reject) => {
        const req = http.request({ hostname, port, path: rawPath, method: 'GET', headers }, (res) => {
            const chunks = [];
            res.on('data', (c) => chunks.push(c));
            res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
        });
        req.on('error', reject);
        req.end();
    });
}

// The files below `folder`, as paths relative to it.
function filesBelow(folder, prefix = '') {
    const names = [];
    for (const entry of readdirSync(path.join(folder, prefix), { withFileTypes: true })) {
        const rel = prefix ? `${prefix}/${entry.name}` : entry.name;
        if (entry.isDirectory()) names.push(...filesBelow(folder, rel));
        else names.push(rel);
    }
    return names.sort();
}

// The state of the tones' contexts the page made.
const audioStates = (p) => p.evaluate(() => window.audioContexts.map((c) => c.state));

async function expectSuspended(p, what) {
    try {
        await p.waitForFunction(() => window.audioContexts.length === 1 && window.audioContexts[0].state === 'suspended',
            { timeout: 5000, polling: 50 });
    } catch {
        fail(`${what}: the tones' context is ${JSON.stringify(await audioStates(p))}, not suspended within 5 s`);
    }
}

// The service worker of the page's site, once one is active.
async function activeWorker(p) {
    const state = await p.evaluate(() => Promise.race([
        navigator.serviceWorker.ready.then((r) => new Promise((resolve) => {
            const w = r.active;
            if (w.state === 'activated') resolve(w.state);
            else w.addEventListener('statechange', () => { if (w.state === 'activated') resolve(w.state); });
        })),
        new Promise((resolve) => setTimeout(() => resolve('none within 10 s'), 10000)),
    ]));
    if (state !== 'activated') fail(`the page's service worker is not active: ${state}`);
}

// Has the browser look for a new service worker of the site and returns
// how its install ended: 'installed' (it waits), 'redundant' (refused) or
// 'none' (no new one).
function workerUpdate(p) {
    return p.evaluate(async () => {
        const r = await navigator.serviceWorker.getRegistration();
        await r.update().catch(() => {});
        const w = r.installing || r.waiting;
        if (!w) return 'none';
        return new Promise((resolve) => {
            const check = () => {
                if (w.state === 'installed' || w.state === 'activated' || w.state === 'redundant') resolve(w.state);
            };
            w.addEventListener('statechange', check);
            check();
            setTimeout(() => resolve(`still ${w.state} after 10 s`), 10000);
        });
    });
}

// The names of the caches of the page's origin, and the files they keep,
// relative to `base`.
function keptFiles(p, base) {
    return p.evaluate(async (root) => {
        const names = await caches.keys();
        const files = [];
        for (const n of names) for (const r of await (await caches.open(n)).keys()) files.push(r.url.slice(root.length));
        return { names, files: files.sort() };
    }, base);
}

// Checks that the page runs as version `want` of the site (a list as the
// service worker holds it) whole: what its script set (`mark`, or none),
// what its page holds, and each file of the list as the page gets it now,
// byte for byte; and that the caches are its version's and, when a version
// `waiting` is given, that one's.
async function expectVersion(p, base, want, mark, waiting = null) {
    const got = await p.evaluate(async (names) => {
        const hex = (b) => Array.from(new Uint8Array(b), (x) => x.toString(16).padStart(2, '0')).join('');
        const files = {};
        for (const n of names) {
            const r = await fetch(n);
            files[n] = r.ok ? hex(await crypto.subtle.digest('SHA-256', await r.arrayBuffer())) : `status ${r.status}`;
        }
        return {
            mark: window.tavSiteMark === undefined ? null : window.tavSiteMark,
            page: document.documentElement.outerHTML.match(/version \d/g) || [],
            controlled: !!navigator.serviceWorker.controller,
            files,
        };
    }, want.files.map(([f]) => f));
    if (!got.controlled) fail('the page is not served by its service worker');
    if (got.mark !== mark) fail(`the page's script is of another version: it set ${got.mark}, not ${mark}`);
    const pageMark = mark === null ? [] : [mark];
    if (JSON.stringify(got.page) !== JSON.stringify(pageMark)) fail(`the page itself is of another version: it holds ${JSON.stringify(got.page)}`);
    const wrong = want.files.filter(([f, h]) => got.files[f] !== h).map(([f]) => f);
    if (wrong.length) fail(`files of another version than ${want.version}: ${wrong.join(', ')}`);
    const versions = [want.version, ...(waiting ? [waiting.version] : [])];
    const kept = (await keptFiles(p, base)).names.map((n) => n.slice(n.lastIndexOf(' ') + 1));
    if (JSON.stringify(kept.sort()) !== JSON.stringify(versions.sort())) fail(`the caches are of the versions ${kept.join(', ')}, not ${versions.join(', ')}`);
}

// Quits the game and plays again: the page loads anew.
async function quitAndPlayAgain(p) {
    await p.keyboard.press('F2');
    await p.waitForSelector('#end-box:not([hidden])', { visible: true, timeout: 10000 }).catch(() => fail('no end box after Quit'));
    await Promise.all([
        p.waitForNavigation({ timeout: 10000 }).catch(() => fail('Play again did not load the page again')),
        p.click('#play-again'),
    ]);
    await p.waitForFunction(() => !!window.tavTerm, { timeout: 5000 });
}

// The test's copy of the site for the service worker's steps, its server
// (stopped to cut the network) and the page installed from it.
let appSite;
let appServer;
let appContext;
let app;

const steps = [
    ['the server gives each file its type and nothing from outside its folder', 20000, async () => {
        server = await serve(site);
        const cases = [
            ['/', 200, 'text/html'],
            ['/index.html', 200, 'text/html'],
            ['/tavrinel.wasm', 200, 'application/wasm'],
            ['/tavrinel.js', 200, 'text/javascript'],
            ['/page.css', 200, 'text/css'],
            ['/page.js', 200, 'text/javascript'],
            ['/sw.js', 200, 'text/javascript'],
            ['/puzzles.bin', 200, 'application/octet-stream'],
            ['/manifest.webmanifest', 200, 'application/manifest+json'],
            ['/icons/icon-192.png', 200, 'image/png'],
            ['/icons/icon.svg', 200, 'image/svg+xml'],
            ['/icons', 301, ''],
            ['/no-such-file.js', 404, ''],
            ['/../../../etc/passwd', 403, ''],
            ['/icons/..%2f..%2f..%2fetc%2fpasswd', 403, ''],
            ['/%2e%2e/%2e%2e/etc/passwd', 403, ''],
            ['/icons/%2e%2e%5cindex.html', 403, ''],
            ['/index.html%00.js', 403, ''],
            ['/%E0%A4%A', 403, ''],
        ];
        for (const [p, status, type] of cases) {
            const res = await rawGet(server.url, p);
            if (res.status !== status || !res.type.startsWith(type)) {
                fail(`${p}: status ${res.status} "${res.type}", not ${status} "${type}"`);
            }
        }
        const moved = await rawGet(server.url, '/icons?args=-2');
        if (moved.location !== '/icons/?args=-2') fail(`a folder without its slash moves to ${moved.location}`);
        // An address to listen on that is none is refused before anything
        // listens.
        for (const args of [['--listen', 'everywhere'], ['--listen']]) {
            const run = spawnSync(process.execPath, [serveScript, site, '0', ...args], { encoding: 'utf8', timeout: 10000 });
            if (run.status !== 2 || !run.stderr.includes('--listen needs an IP address') || run.stdout !== '') {
                fail(`serve.mjs ${args.join(' ')}: status ${run.status}, "${run.stdout.trim()}", "${run.stderr.trim()}"`);
            }
        }
    }],

    ['the server sends brotli or gzip as the browser takes them, the same bytes, and images as they are', 20000, async () => {
        const cases = [
            ['/tavrinel.wasm', 'gzip, deflate, br', 'br'],
            ['/page.js', 'gzip', 'gzip'],
            ['/index.html', 'br;q=0, gzip', 'gzip'],
            ['/puzzles.bin', 'gzip;q=0', undefined],
            ['/page.css', undefined, undefined],
            ['/icons/icon-512.png', 'gzip, br', undefined],
        ];
        for (const [p, accept, encoding] of cases) {
            const res = await rawFetch(server.url, p, accept === undefined ? {} : { 'Accept-Encoding': accept });
            const what = `${p} with Accept-Encoding ${accept === undefined ? '(none)' : `"${accept}"`}`;
            if (res.status !== 200) fail(`${what}: status ${res.status}`);
            if (res.headers['content-encoding'] !== encoding) fail(`${what}: sent as ${res.headers['content-encoding'] || 'it is'}, not ${encoding || 'as it is'}`);
            const file = readFileSync(path.join(site, p.slice(1)));
            const body = encoding === 'br' ? brotliDecompressSync(res.body) : encoding === 'gzip' ? gunzipSync(res.body) : res.body;
            if (Buffer.compare(body, file) !== 0) fail(`${what}: the body is not the file`);
            if (encoding && res.body.length >= file.length) fail(`${what}: ${res.body.length} bytes compressed, the file ${file.length}`);
            if (Number(res.headers['content-length']) !== res.body.length) fail(`${what}: Content-Length ${res.headers['content-length']}, body ${res.body.length}`);
            if (!p.endsWith('.png') && !/Accept-Encoding/i.test(res.headers.vary || '')) fail(`${what}: no Vary: Accept-Encoding`);
        }
    }],

    ['the options screen appears with its texts at their cells', 30000, async () => {
        browser = await launchBrowser();
        page = await newPage(browser);
        await page.evaluateOnNewDocument(recordTones);
        await goto(undefined);
        await waitForText(page, 15, 24, 'Enter 1st character to change, ENTER to continue', 10000);
        await expectTexts([
            [25, 3, 'Tavrinel (Tavrin V2.0A)'],
            [31, 5, '  A Game of Logic  '],
            [31, 6, '(and a bit of luck)'],
            [15, 10, '1-player'],
            [30, 10, '2'],
            [35, 10, '3'],
            [40, 10, '4    -players'],
            [15, 12, 'Beginner'],
            [30, 12, 'Expert'],
            [45, 12, 'Wizard'],
            [15, 14, 'Mouse'],
            [30, 14, 'Keyboard'],
            [15, 16, 'Noise'],
            [30, 16, 'Off'],
            [15, 18, 'Consecutive'],
            [30, 18, 'Random'],
            [15, 20, 'Points'],
            [30, 20, 'Dollars'],
        ]);
        if ((await row(page, 22)).includes('Solution')) fail('the Solution/All Clues row is shown at start-up');
        // The current choices' first letters are red, the others white, on
        // the cyan screen.
        await expectColours([
            [15, 10, { char: '1', fg: RED, bg: CYAN }],
            [30, 10, { char: '2', fg: WHITE, bg: CYAN }],
            [16, 10, { char: '-', fg: WHITE }],
            [15, 12, { char: 'B', fg: RED }],
            [15, 20, { char: 'P', fg: RED }],
            [30, 20, { char: 'D', fg: WHITE }],
        ]);
    }],

    ['the terminal is 80x25 cells, fits the window without scroll bars, and follows its size', 20000, async () => {
        for (const [width, height] of [[1100, 800], [700, 420], [1600, 1000]]) {
            await page.setViewport({ width, height });
            const fit = await page.waitForFunction((w, h) => {
                const term = window.tavTerm;
                const r = term.element.querySelector('.xterm-screen').getBoundingClientRect();
                const bar = document.getElementById('bar').getBoundingClientRect();
                const size = term.options.fontSize;
                const state = {
                    cols: term.cols, rows: term.rows, size, left: r.left, top: r.top, right: r.right, bottom: r.bottom,
                    barTop: bar.top, scrollW: document.documentElement.scrollWidth, scrollH: document.documentElement.scrollHeight,
                };
                window.lastFit = state;
                const fill = Math.max((state.right - state.left) / w, (state.bottom - state.top) / state.barTop);
                return window.innerWidth === w && window.innerHeight === h && state.right <= w && state.bottom <= state.barTop
                    && state.left >= 0 && state.top >= 0 && fill >= 0.85 ? state : false;
            }, { timeout: 3000, polling: 50 }, width, height).then((h) => h.jsonValue()).catch(() => null);
            // It fits above the bar and fills most of one dimension of its room.
            if (!fit) fail(`at a window of ${width}x${height} the terminal does not fill the room above the bar: ${await page.evaluate(() => JSON.stringify(window.lastFit))}`);
            if (fit.cols !== 80 || fit.rows !== 25) fail(`the terminal has ${fit.cols}x${fit.rows} cells at ${width}x${height}`);
            if (fit.scrollW > width || fit.scrollH > height) fail(`the page scrolls at ${width}x${height}: ${fit.scrollW}x${fit.scrollH}`);
            // Centred across the window.
            if (Math.abs(fit.left - (width - fit.right)) > 2) fail(`the terminal is not centred at ${width}x${height}: left ${fit.left}, right ${fit.right}`);
        }
        await page.setViewport({ width: 1100, height: 800 });
        await page.waitForFunction(() => window.innerWidth === 1100, { timeout: 3000 });
    }],

    ['the keys the game uses are kept from the browser, F11 and F12 left to it, and none disturbs the options screen', 20000, async () => {
        const hasFocus = await page.evaluate(() => document.activeElement === window.tavTerm.textarea);
        if (!hasFocus) fail('the terminal does not have the focus at start');
        // Keeps each key's event, to read after every handler has run (xterm.js
        // stops the event, so a listener after it would not see it) whether
        // the browser's own use of the key was prevented.
        await page.evaluate(() => {
            window.keyLog = [];
            window.addEventListener('keydown', (e) => window.keyLog.push(e), true);
        });
        const kept = [
            ...['F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10'].map((k) => [[], k]),
            ...['R', 'S', 'P', 'D', 'Q', 'O', 'N', 'W', 'T', 'F', 'L', 'H'].map((k) => [['Control'], `Key${k}`]),
            ...['H', 'Q', 'N', 'O', 'P', 'D', 'S', 'R', 'F', 'E'].map((k) => [['Alt'], `Key${k}`]),
        ];
        const leftAlone = [[[], 'F11'], [[], 'F12']];
        const log = [];
        for (const [mods, key] of [...kept, ...leftAlone]) {
            await page.evaluate(() => { window.keyLog = []; });
            for (const m of mods) await page.keyboard.down(m);
            await page.keyboard.press(key);
            for (const m of [...mods].reverse()) await page.keyboard.up(m);
            const entry = await page.evaluate(() => {
                const e = window.keyLog.find((k) => !['Control', 'Alt'].includes(k.key));
                return e ? [e.key, e.ctrlKey, e.altKey, e.defaultPrevented] : null;
            });
            log.push([mods, key, entry]);
        }
        for (const [mods, key, entry] of log) {
            const name = [...mods, key].join('+');
            const shouldKeep = !leftAlone.some(([m, k]) => k === key && m.length === mods.length);
            if (!entry) fail(`${name} did not reach the page`);
            if (entry[3] !== shouldKeep) fail(`${name}: the browser's own use is ${entry[3] ? 'prevented' : 'not prevented'}`);
        }
        // xterm.js still turned them into the game's keys, which the options
        // screen ignores: the screen and the choices are as they were.
        await expectTexts([[15, 24, 'Enter 1st character to change, ENTER to continue']]);
        await expectColours([
            [15, 10, { char: '1', fg: RED }],
            [15, 12, { char: 'B', fg: RED }],
            [30, 12, { char: 'E', fg: WHITE }],
            [15, 14, { char: 'M', fg: RED }],
            [15, 16, { char: 'N', fg: RED }],
            [15, 18, { char: 'C', fg: RED }],
            [15, 20, { char: 'P', fg: RED }],
        ]);
    }],

    ['a click on the page gives the focus back to the terminal, and keys and clicks change the options', 15000, async () => {
        await page.evaluate(() => window.tavTerm.textarea.blur());
        await page.mouse.click(3, 3);
        const back = await page.evaluate(() => document.activeElement === window.tavTerm.textarea);
        if (!back) fail('a click on the page left the terminal without the focus');
        await press('2');
        await page.waitForFunction(() => {
            const cell = window.tavTerm.buffer.active.getLine(9).getCell(29);
            return cell.getFgColor() !== 0xffffff;
        }, { timeout: 5000, polling: 20 }).catch(() => fail('the key 2 did not make the 2 red'));
        await expectColours([[15, 10, { char: '1', fg: WHITE }], [30, 10, { char: '2', fg: RED }]]);
        // A click on the hot spot of Dollars, one column before its D.
        await clickCell(page, 29, 20);
        await page.waitForFunction(() => window.tavTerm.buffer.active.getLine(19).getCell(29).getFgColor() === 0xaa0000,
            { timeout: 5000, polling: 20 }).catch(() => fail('a click on Dollars did not choose it'));
        await expectColours([[15, 20, { char: 'P', fg: WHITE }]]);
    }],

    ['a file whose name the chooser cannot list is refused with a message, and the test puzzle file is added', 20000, async () => {
        // Asked while the game waits at the options screen.
        for (const [name, why] of [
            ['toolongname.pzl', 'at most 8 characters before .pzl'],
            ['notes.txt', 'ends in .pzl'],
        ]) {
            const result = await addFileThroughPage(fixture(name, testPuzzles));
            if (result.kind !== 'refused' || !result.text.startsWith(`${name} is not added`) || !result.text.includes(why)) {
                fail(`the notice for ${name} is "${result.text}", not a refusal that says why (${why})`);
            }
            if (await fileInGame(`${USER_PUZZLES}/${name}`)) fail(`${name} was written although it was refused`);
        }
        const added = await addFileThroughPage(fixture(TEST_FILE, testPuzzles));
        if (added.kind !== 'added' || !added.text.startsWith(`Added ${TEST_FILE}:`)) fail(`the test file was not added: "${added.text}"`);
        if (added.text.includes('did not store')) fail(`the browser did not store the file: "${added.text}"`);
        const bytes = await fileInGame(`${USER_PUZZLES}/${TEST_FILE}`);
        if (!bytes || Buffer.compare(Buffer.from(bytes), testPuzzles) !== 0) fail('the added file in the game\'s folder is not the file given');
        await waitStored(USER_PUZZLES, /webtest\.pzl$/, 5000);
        const focus = await page.evaluate(() => document.activeElement === window.tavTerm.textarea);
        if (!focus) fail('adding a file left the terminal without the focus');
    }],

    ['a file dropped on the page is added like a chosen one, and opens from the address after a reload', 30000, async () => {
        const name = 'dropped.pzl';
        const bytes = puzzleFile({
            description: ['A file dropped on the page'],
            puzzles: [{ clues: ['AB', 'EF', 'GH', 'IJ'], solution: 'CD' }],
        });
        const added = await dropFileOnPage(name, bytes);
        if (!added.hinted) fail('the drop hint did not show while the file was over the page, or stayed after the drop');
        if (added.kind !== 'added' || !added.text.startsWith(`Added ${name}:`)) fail(`the dropped file was not added: "${added.text}"`);
        if (added.text.includes('did not store')) fail(`the browser did not store the dropped file: "${added.text}"`);
        const inGame = await fileInGame(`${USER_PUZZLES}/${name}`);
        if (!inGame || Buffer.compare(Buffer.from(inGame), bytes) !== 0) fail('the dropped file in the game\'s folder is not the file dropped');
        const refused = await dropFileOnPage('notes.txt', bytes);
        if (refused.kind !== 'refused' || !refused.text.startsWith('notes.txt is not added')) fail(`a dropped notes.txt got the notice "${refused.text}"`);
        await goto('dropped -p1Ann');
        await waitForText(page, 32, 8, ' DESCRIPTION ');
        await expectTexts([[7, 10, 'A file dropped on the page']]);
    }],

    ['the added file is still there after a reload and opens from the address; a puzzle is solved by typed letters and clicks on the Letters row, its tones square waves in Web Audio, each stopped', 40000, async () => {
        await startTestGame('-2 -p1Ann -p2Bob');
        await expectTexts([
            [18, 1, 'Tavrin 2.0'],
            [66, 1, 'Elapsed:'],
            [2, 3, 'Letters:'],
            [2, 5, 'Clue 1:'],
            [5, 21, 'Player Name--------  Plays   Clues Solutions     Most   Least  Now  Points'],
        ]);
        await expectPlayer(22, { current: true, name: 'Ann', plays: 0, points: 0 });
        await expectPlayer(23, { current: false, name: 'Bob', plays: 0, points: 0 });
        await expectTexts([[10, 5, '>__']]);
        // The word shapes are painted at every window size: the underscores
        // of clue 1 (on the black of the current clue's two rows) must not be
        // cut off by their row, as they were at some font sizes.
        for (const [width, height] of [[1200, 706], [800, 600], [1100, 800]]) {
            await page.setViewport({ width, height });
            await page.waitForFunction((w) => window.innerWidth === w, { timeout: 3000 }, width);
            await new Promise((r) => setTimeout(r, 200));
            const ink = await inkInCells(page, 11, 5, 2, 2, '#000000');
            const size = await page.evaluate(() => window.tavTerm.options.fontSize);
            if (ink === 0) fail(`the underscores of clue 1 are not painted at ${width}x${height} (font ${size} px)`);
        }
        // Clue 1: A typed, B clicked.
        const tonesBefore = await page.evaluate(() => window.toneLog.length);
        await press('a');
        await waitForText(page, 10, 5, '>A_');
        await expectColours([[15, 3, { char: 'A', fg: GREEN }]]);
        await clickCell(page, 17, 3);
        await waitForText(page, 10, 5, '>AB');
        // The same player goes on with the solution: C typed, D clicked.
        await waitForText(page, 10, 17, '>__');
        await press('c');
        await waitForText(page, 10, 17, '>C_');
        await clickCell(page, 21, 3);
        await waitForText(page, 10, 17, '>CD');
        await expectPlayer(22, { name: 'Ann', plays: 1, clues: 1, solutions: 1, least: 0, points: 14 });
        // Any key goes on to the next, last puzzle of the file.
        await press('Space');
        await waitForText(page, 30, 4, `Puzzle: ${TEST_FILE}`);
        await waitForText(page, 60, 4, '(   0 remaining)');
        // The tones of the puzzle: two hits on the clue, two on the
        // solution (two tones each), the fanfare. Each a square wave,
        // stopped, and ended a moment after.
        const heard = [750, 750, 600, 600, 600, 600, 700, 550, 400, 600, 800];
        const ended = await page.waitForFunction((from, count) => {
            const tones = window.toneLog.slice(from);
            return tones.length >= count && tones.every((t) => t.ended) ? tones : false;
        }, { timeout: 3000, polling: 50 }, tonesBefore, heard.length).then((h) => h.jsonValue()).catch(() => null);
        const tones = ended || await page.evaluate((from) => window.toneLog.slice(from), tonesBefore);
        const described = JSON.stringify(tones);
        if (tones.map((t) => t.hz).join(' ') !== heard.join(' ')) fail(`the tones were ${tones.map((t) => t.hz).join(' ') || 'none'}, not ${heard.join(' ')}: ${described}`);
        for (const t of tones) {
            if (t.type !== 'square' || !t.started) fail(`a tone of ${t.hz} Hz is not a square wave that started: ${described}`);
            if (!t.stopped || !t.ended) fail(`a tone of ${t.hz} Hz was ${t.stopped ? 'stopped but has not ended' : 'never stopped'}: ${described}`);
        }
        await expectPlayer(22, { name: 'Ann', plays: 1, clues: 1, solutions: 1, points: 14 });
        await expectPlayer(23, { name: 'Bob', plays: 1, clues: 0, solutions: 0, points: 10 });
    }],

    ['F1 opens Help with its texts at their cells, and a key closes it; Alt+H opens it too', 20000, async () => {
        await press('F1');
        await waitForText(page, 5, 4, 'To Select options from the menu bar, press the ALT key and the first');
        await expectTexts([
            [5, 6, 'Functions keys (F1-F8) can also be used (see the documentation file).'],
            [5, 11, 'You are playing at the beginner level.  In this level, the vowels may'],
            [5, 15, 'Clues are presented in the order stored in the puzzle file.'],
            [5, 17, 'You are playing for points.  Points are awarded as follows.  Solving a'],
            [5, 22, 'You are currently playing a Solution Only Puzzle.  You must complete'],
        ]);
        await press('Space');
        await waitForText(page, 30, 4, `Puzzle: ${TEST_FILE}`);
        await expectTexts([[2, 5, 'Clue 1:']]);
        // Alt+letter reaches the game as the Alt key a terminal sends.
        await page.keyboard.down('Alt');
        await page.keyboard.press('KeyH');
        await page.keyboard.up('Alt');
        await waitForText(page, 5, 4, 'To Select options from the menu bar, press the ALT key and the first');
        await press('Space');
        await waitForText(page, 30, 4, `Puzzle: ${TEST_FILE}`);
    }],

    ['a save is stored in the browser, and after a reload a restore brings the players back', 40000, async () => {
        await press('F7');
        await waitForText(page, 24, 6, 'Enter Character for Suffix');
        await expectTexts([[24, 8, 'webtest.SVD']]);
        await press('Enter');
        await waitForTextGone(page, 24, 6, 'Enter Character for Suffix');
        // No box: the save was written and stored.
        await backAtTheGuess('after the save');
        const saved = await page.evaluate((dir) => {
            const FS = window.Module.FS || window.FS;
            return FS.readdir(dir).filter((n) => n !== '.' && n !== '..');
        }, SAVES);
        const name = saved.find((n) => /^webtest\.SV/i.test(n));
        if (!name) fail(`no saved game in ${SAVES}: ${saved.join(', ')}`);
        await waitStored(SAVES, new RegExp(`/${name.replace('.', '\\.')}$`), 5000);

        // Other players now; the restore brings Ann and Bob back.
        await startTestGame('-2 -p1Cat -p2Dan');
        await expectPlayer(22, { name: 'Cat', plays: 0 });
        await expectPlayer(23, { name: 'Dan', plays: 0 });
        await press('F8');
        await waitForText(page, 24, 6, 'Enter Character for Suffix');
        await press('Enter');
        await waitForText(page, 24, 6, 'Restore players from saved file');
        await press('y');
        await waitForTextGone(page, 24, 6, 'Restore players from saved file');
        await page.waitForFunction(() => window.tavTerm.buffer.active.getLine(21).translateToString(true).includes('Ann'),
            { timeout: 10000, polling: 20 }).catch(() => null);
        await expectPlayer(22, { name: 'Ann', plays: 1, clues: 1, solutions: 1, points: 14 });
        await expectPlayer(23, { name: 'Bob', plays: 1, clues: 0, solutions: 0, points: 10 });
        await waitForText(page, 30, 4, `Puzzle: ${TEST_FILE}`);
    }],

    ['where the browser keeps no storage, a save says it could not be written, and after a reload there is none to restore', 60000, async () => {
        for (const [how, block] of storageBlocks) {
            const context = await browser.createBrowserContext();
            try {
                const blocked = await newPage(context);
                await blocked.evaluateOnNewDocument(block);
                const open = async () => {
                    await goto('animals -p1Ann', blocked);
                    await waitForText(blocked, 32, 8, ' DESCRIPTION ');
                    await blocked.keyboard.press('Space');
                    await waitForText(blocked, 30, 4, 'Puzzle: animals.pzl');
                };
                await open();
                await blocked.keyboard.press('F7');
                await waitForText(blocked, 24, 6, 'Enter Character for Suffix');
                await blocked.keyboard.press('Enter');
                try {
                    await waitForText(blocked, 23, 6, 'Could not write animals.SVD', 5000);
                } catch (e) {
                    fail(`${how}: ${e.message}`);
                }
                await blocked.keyboard.press('Space');
                await backAtTheGuess(`${how}: after the box`, blocked);

                await open();
                await blocked.keyboard.press('F8');
                await waitForText(blocked, 24, 6, 'Enter Character for Suffix');
                await blocked.keyboard.press('Enter');
                await waitForTextGone(blocked, 24, 6, 'Enter Character for Suffix');
                // Nothing found: no question whether to take its players.
                await backAtTheGuess(`${how}: after the restore`, blocked);
                if (blocked.problems.length) fail(`${how}: ${blocked.problems.join('\n')}`);
            } finally {
                await context.close();
            }
        }
    }],

    ['Quit ends the game: the page says so, nothing takes keys, and Play again starts it again from the same address', 30000, async () => {
        const address = page.url();
        await press('F2');
        await page.waitForSelector('#end-box:not([hidden])', { visible: true, timeout: 10000 })
            .catch(() => fail('no end box after Quit'));
        const box = await page.$eval('#end-box', (b) => b.innerText);
        if (!box.includes('The game has ended.')) fail(`the end box says "${box}"`);
        if (box.includes('Exit status')) fail(`the end box shows a status after a normal end: "${box}"`);
        const before = await screenText(page);
        await page.evaluate(() => window.tavTerm.focus());
        await press('F1');
        await new Promise((r) => setTimeout(r, 300));
        if ((await screenText(page)) !== before) fail('the screen changed after the game ended');
        await Promise.all([
            page.waitForNavigation({ timeout: 10000 }).catch(() => fail('Play again did not load the page again')),
            page.click('#play-again'),
        ]);
        if (page.url() !== address) fail(`Play again opened ${page.url()}, not ${address}`);
        await page.waitForFunction(() => !!window.tavTerm, { timeout: 5000 });
        await waitForText(page, 32, 8, ' DESCRIPTION ');
    }],

    ['with the noise off a caption on the title bar tells what just happened and goes after two seconds; after Quit the end box shows the final standings', 30000, async () => {
        await startTestGame('-2 -n -p1Ann -p2Bob');
        // Centred in columns 29 to 64 of the title bar, in its colours.
        await waitForText(page, 42, 1, "Ann's turn");
        await press('a');
        await waitForText(page, 41, 1, 'A found once');
        await expectColours([[41, 1, { char: 'A', fg: WHITE, bg: BLUE }]]);
        await press('b');
        await waitForText(page, 38, 1, 'Ann solved clue 1');
        const shown = Date.now();
        await waitForTextGone(page, 38, 1, 'Ann solved clue 1', 5000);
        const lasted = Date.now() - shown;
        if (lasted < 1500) fail(`the caption went after ${lasted} ms`);
        const room = await page.evaluate(() => window.tavTerm.buffer.active.getLine(0).translateToString(false, 28, 64));
        if (room.trim() !== '') fail(`the caption's room still shows "${room}"`);
        await expectTexts([[18, 1, 'Tavrin 2.0'], [66, 1, 'Elapsed:']]);
        await press('F2');
        await page.waitForSelector('#end-box:not([hidden])', { visible: true, timeout: 10000 })
            .catch(() => fail('no end box after Quit'));
        const messages = await page.$eval('#end-messages', (m) => m.textContent);
        const standings = [
            'Final standings',
            '',
            '  Player                Plays  Clues  Solutions    Points',
            '  Ann                       0      1          0         1',
            '  Bob                       0      0          0         0',
            '',
            'Ann wins with 1 point.',
        ].join('\n');
        if (messages !== standings) fail(`the end box shows:\n${messages}\ninstead of:\n${standings}`);
        const box = await page.$eval('#end-box', (b) => b.innerText);
        if (box.includes('Exit status')) fail(`the end box shows a status after a normal end: "${box}"`);
    }],

    ['a game that cannot start shows its message and status in the end box', 20000, async () => {
        await goto('nosuch');
        await page.waitForSelector('#end-box:not([hidden])', { visible: true, timeout: 10000 })
            .catch(async () => fail(`no end box when no puzzle file matches; the screen:\n${await screenText(page)}`));
        const box = await page.$eval('#end-box', (b) => b.innerText);
        for (const want of ['The game has ended.', 'No puzzle files found in current directory', 'Exit status: 4']) {
            if (!box.includes(want)) fail(`the end box does not say "${want}": "${box}"`);
        }
    }],

    ['after a failed start Play again goes to the address without its command line: the options screen comes first', 20000, async () => {
        const button = await page.$eval('#play-again', (b) => b.textContent);
        if (button !== 'Play again from the options screen') fail(`the end box's button says "${button}"`);
        await Promise.all([
            page.waitForNavigation({ timeout: 10000 }).catch(() => fail('Play again did not load the page')),
            page.click('#play-again'),
        ]);
        const address = new URL(page.url());
        if (address.searchParams.has('args') || address.origin + address.pathname !== new URL(server.url).href) {
            fail(`Play again opened ${page.url()}, not ${server.url} without its arguments`);
        }
        await page.waitForFunction(() => !!window.tavTerm, { timeout: 5000 });
        await waitForText(page, 15, 24, 'Enter 1st character to change, ENTER to continue');
    }],

    ['a puzzle file added at the options screen, before the first chooser, is listed in that chooser', 20000, async () => {
        const added = await addFileThroughPage(fixture('early.pzl', testPuzzles));
        if (added.kind !== 'added' || !added.text.includes('the puzzle file chooser lists it')) fail(`early.pzl: "${added.text}"`);
        await press('Enter');
        await waitForText(page, 4, 2, 'Player #1 first name');
        await press('Enter');
        await waitForText(page, 2, 24, 'Enter puzzle number');
        if (!(await screenHolds(page, 'early.pzl'))) fail(`the first chooser does not list early.pzl:\n${await screenText(page)}`);
    }],

    ['keys reach the game after a click on each part of the page, the file dialog cancelled gives the focus back, and the bar\'s buttons are reached by Shift+Tab', 40000, async () => {
        await startTestGame('-1 -p1Pat');
        const onTerminal = () => page.evaluate(() => document.activeElement === window.tavTerm.textarea);
        // A key that must reach the game: F1 opens Help, Space closes it.
        const keysReachTheGame = async (after) => {
            if (!(await onTerminal())) {
                fail(`after ${after} the focus is on ${await page.evaluate(() => document.activeElement.id || document.activeElement.tagName)}`);
            }
            await press('F1');
            await waitForText(page, 5, 4, 'To Select options from the menu bar', 3000).catch(() => fail(`after ${after} F1 did not open Help`));
            await press('Space');
            await waitForText(page, 2, 5, 'Clue 1:');
        };
        await noticeAfter(page, 'a refused file', () => page.$('#file-input').then((i) => i.uploadFile(fixture('notes.txt', testPuzzles))));
        const box = async (selector) => {
            const b = await page.$eval(selector, (e) => {
                const r = e.getBoundingClientRect();
                return { x: r.left + 2, y: r.top + r.height / 2, width: r.width };
            });
            if (!(b.width > 0)) fail(`${selector} is not shown`);
            return b;
        };
        const clicks = [
            ['the bar beside its buttons', async () => {
                const bar = await page.$eval('#bar', (e) => { const r = e.getBoundingClientRect(); return { x: r.right - 3, y: r.top + r.height / 2 }; });
                await page.mouse.click(bar.x, bar.y);
            }],
            ['the notice text', async () => { const b = await box('#notice'); await page.mouse.click(b.x + 10, b.y); }],
            ['the black margin beside the screen', () => page.mouse.click(2, 2)],
            ['a cell of the screen without a hot spot', () => clickCell(page, 70, 12)],
            ['the page after the terminal lost the focus', async () => {
                await page.evaluate(() => document.activeElement.blur());
                await page.mouse.click(2, 2);
            }],
        ];
        for (const [what, click] of clicks) {
            await click();
            await keysReachTheGame(`a click on ${what}`);
        }
        // With the focus on the page itself (nothing clicked), a key goes to the game all the same.
        await page.evaluate(() => document.activeElement.blur());
        await press('F1');
        await waitForText(page, 5, 4, 'To Select options from the menu bar', 3000).catch(() => fail('a key pressed while the page itself had the focus did not reach the game'));
        await press('Space');
        await waitForText(page, 2, 5, 'Clue 1:');

        // The Add button: its dialog, left unanswered (as when cancelled),
        // leaves the focus on the terminal, where Space is the game's. The
        // browser tells of each dialog opened instead of showing it.
        const cdp = await page.target().createCDPSession();
        await cdp.send('Page.enable');
        await cdp.send('Page.setInterceptFileChooserDialog', { enabled: true });
        let dialogs = 0;
        cdp.on('Page.fileChooserOpened', () => { dialogs += 1; });
        const dialog = async (what, open) => {
            const before = dialogs;
            await open();
            for (let i = 0; i < 60 && dialogs === before; i++) await new Promise((r) => setTimeout(r, 50));
            if (dialogs === before) fail(`${what} opened no file dialog`);
        };
        const noDialog = async (what, action) => {
            const before = dialogs;
            await action();
            await new Promise((r) => setTimeout(r, 300));
            if (dialogs !== before) fail(`${what} opened the file dialog`);
        };
        await dialog('a click on Add puzzle file', () => page.click('#add-file'));
        await noDialog('Space after the dialog was cancelled', () => press('Space'));
        await keysReachTheGame('the file dialog cancelled');
        await page.click('#your-files');
        await page.waitForSelector('#files-box:not([hidden])', { timeout: 3000 }).catch(() => fail('Your files did not open its box'));
        await keysReachTheGame('a click on Your files');
        const inBox = await box('#files-title');
        await page.mouse.click(inBox.x + 5, inBox.y);
        await keysReachTheGame('a click inside the box of your files');
        await page.click('#files-close');
        if (await page.$eval('#files-box', (b) => !b.hidden)) fail('Close did not close the box of your files');
        await keysReachTheGame('a click on Close');

        // From the keyboard: Shift+Tab reaches the bar's buttons from the end, Tab goes on and back to the game.
        const focused = () => page.evaluate(() => (document.activeElement === window.tavTerm.textarea ? 'terminal' : document.activeElement.id));
        const shiftTab = async () => {
            await page.keyboard.down('Shift');
            await press('Tab');
            await page.keyboard.up('Shift');
        };
        const moves = [
            [shiftTab, 'your-files'], [shiftTab, 'add-file'], [shiftTab, 'terminal'],
            [shiftTab, 'your-files'], [() => press('Tab'), 'terminal'],
            [shiftTab, 'your-files'], [() => press('Escape'), 'terminal'],
        ];
        for (const [i, [move, want]] of moves.entries()) {
            await move();
            const got = await focused();
            if (got !== want) fail(`keyboard move ${i + 1}: the focus is on ${got}, not ${want}`);
        }
        // Tab on the terminal is the game's: the focus stays.
        await press('Tab');
        if ((await focused()) !== 'terminal') fail('Tab took the focus from the terminal');
        await shiftTab();
        await shiftTab();
        await dialog('Enter on Add puzzle file', () => press('Enter'));
        if ((await focused()) !== 'terminal') fail(`the dialog opened by Enter gave the focus to ${await focused()}`);
        // Any other key on a bar button goes to the game: a letter and a command.
        await shiftTab();
        await press('a');
        await waitForText(page, 10, 5, '>A_', 3000).catch(() => fail('a letter typed on the Your files button did not reach the game'));
        if ((await focused()) !== 'terminal') fail('a letter typed on a bar button left the focus there');
        await shiftTab();
        await press('F1');
        await waitForText(page, 5, 4, 'To Select options from the menu bar', 3000).catch(() => fail('F1 on a bar button did not reach the game'));
        await press('Space');
        await waitForText(page, 2, 5, 'Clue 1:');
        await cdp.send('Page.setInterceptFileChooserDialog', { enabled: false });
        await cdp.detach();
    }],

    ['a hidden tab holds the guess\'s clock: another tab in front for 4 s, and the elapsed seconds have not run meanwhile', 30000, async () => {
        await startTestGame('-1 -e -p1Pat');
        const elapsed = async () => Number((await row(page, 1)).slice(73).trim());
        await page.waitForFunction(() => Number(window.tavTerm.buffer.active.getLine(0).translateToString(true).slice(73).trim()) >= 1,
            { timeout: 5000, polling: 50 });
        const before = await elapsed();
        const other = await newPage(browser);
        try {
            await other.bringToFront();
            await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 3000 })
                .catch(() => fail('the game\'s tab was not hidden by the other tab in front'));
            await new Promise((r) => setTimeout(r, 4000));
            await page.bringToFront();
            await page.waitForFunction(() => document.visibilityState === 'visible', { timeout: 3000 });
        } finally {
            await other.close();
        }
        await new Promise((r) => setTimeout(r, 300));
        const after = await elapsed();
        if (after - before > 1) fail(`the elapsed seconds went from ${before} to ${after} while the tab was hidden for 4 s`);
        // And the clock runs on once the tab is seen.
        await page.waitForFunction((from) => Number(window.tavTerm.buffer.active.getLine(0).translateToString(true).slice(73).trim()) > from,
            { timeout: 3000, polling: 50 }, after).catch(() => fail(`the elapsed seconds stand at ${after} after the tab came back`));
    }],

    ['a paste of more than 1024 bytes reaches the game whole, nothing is written past its input buffer, and the game goes on', 30000, async () => {
        await startTestGame('-1 -p1Pat');
        await waitForText(page, 10, 5, '>__');
        // Every take of input is watched: guard bytes after the game's
        // buffer must stay as they were (and are put back after).
        await page.evaluate(() => {
            const web = window.Module.tavWeb;
            const take = web.takeInput;
            window.inputLog = { bytes: 0, full: 0, overruns: [] };
            web.takeInput = (pointer, size) => {
                const guard = 16;
                const heap = window.Module.HEAPU8;
                const saved = heap.slice(pointer + size, pointer + size + guard);
                heap.fill(0xa5, pointer + size, pointer + size + guard);
                const n = take(pointer, size);
                const after = window.Module.HEAPU8.subarray(pointer + size, pointer + size + guard);
                if (after.some((b) => b !== 0xa5)) window.inputLog.overruns.push(`${n} of ${size}: ${Array.from(after).join(' ')}`);
                window.Module.HEAPU8.set(saved, pointer + size);
                window.inputLog.bytes += n;
                if (n === size) window.inputLog.full += 1;
                return n;
            };
        });
        // Keys the game ignores, with a two-byte character across the first
        // 1024 bytes, so that later takes fill the buffer exactly. (The
        // game's own type-ahead of 64 keys drops most of them, as it drops
        // keys typed far ahead; the backend must hand every byte on.)
        const text = '#'.repeat(1023) + '\u00e9' + '#'.repeat(1022) + '\u00e9'.repeat(600) + '#'.repeat(700);
        const length = Buffer.byteLength(text);
        await page.evaluate((t) => {
            const data = new DataTransfer();
            data.setData('text/plain', t);
            window.tavTerm.textarea.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
        }, text);
        await page.waitForFunction((n) => window.inputLog.bytes >= n, { timeout: 5000, polling: 20 }, length)
            .catch(async () => fail(`the game took ${await page.evaluate(() => window.inputLog.bytes)} bytes of a paste of ${length}`));
        const log = await page.evaluate(() => window.inputLog);
        if (log.overruns.length) fail(`bytes after the input buffer were written: ${log.overruns.join('; ')}`);
        if (log.bytes !== length) fail(`the game took ${log.bytes} bytes of a paste of ${length}`);
        if (log.full === 0) fail('no take filled the input buffer');
        // The game goes on with the next keys.
        await press('a');
        await waitForText(page, 10, 5, '>A_');
        await press('b');
        await waitForText(page, 10, 5, '>AB');
    }],

    ['a file whose name holds a NUL is refused before anything is stored; a dropped file is added', 20000, async () => {
        await startTestGame('-1 -p1Pat');
        const drop = (name) => noticeAfter(page, `dropping ${JSON.stringify(name)}`, () => page.evaluate((n, bytes) => {
            const data = new DataTransfer();
            data.items.add(new File([new Uint8Array(bytes)], n));
            document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
        }, name, Array.from(testPuzzles)));
        for (const [name, refused] of [['nul.pzl\0.pzl', true], ['nul\0.pzl', true], ['dropped.pzl', false]]) {
            const result = await drop(name);
            if (refused) {
                if (result.kind !== 'refused' || result.text !== 'That file has no name the game can use.') {
                    fail(`dropping ${JSON.stringify(name)}: the notice is "${result.text}" (${result.kind}), not a refusal`);
                }
            } else if (result.kind !== 'added' || result.text.includes('did not store')) {
                fail(`dropping ${name}: "${result.text}"`);
            }
        }
        await waitStored(USER_PUZZLES, /\/dropped\.pzl$/, 5000);
        const inFolder = await page.evaluate((dir) => (window.Module.FS || window.FS).readdir(dir), USER_PUZZLES);
        const stored = await storedFiles(USER_PUZZLES);
        for (const names of [inFolder, stored]) {
            if (names.some((n) => n.includes('nul'))) fail(`a file of the refused names was kept: ${names.join(', ')}`);
        }
    }],

    ['two tabs erase none of each other\'s saves or added files, and each sees what the other stored when its chooser or Restore looks', 60000, async () => {
        const other = await newPage(browser);
        const fresh = await newPage(browser);
        try {
            await startTestGame('-1 -p1Ann');
            await startTestGame('-1 -p1Bob', other);
            // Tab A adds a file after tab B has started: B does not hold it.
            const added = await addFileThroughPage(fixture('tabs.pzl', testPuzzles));
            if (added.kind !== 'added' || added.text.includes('did not store')) fail(`tabs.pzl was not added: "${added.text}"`);
            await saveWithSuffix(page, '1');
            await waitStored(SAVES, /\/webtest\.SV1$/, 5000);
            await saveWithSuffix(other, '2');
            await waitStored(SAVES, /\/webtest\.SV2$/, 5000);
            const saves = await storedFiles(SAVES);
            const puzzles = await storedFiles(USER_PUZZLES);
            for (const [names, want] of [[saves, `${SAVES}/webtest.SV1`], [saves, `${SAVES}/webtest.SV2`],
                [puzzles, `${USER_PUZZLES}/tabs.pzl`], [puzzles, `${USER_PUZZLES}/${TEST_FILE}`]]) {
                if (!names.includes(want)) fail(`${want} is not stored after both tabs saved (stored: ${[...saves, ...puzzles].join(', ')})`);
            }
            // A tab opened now has all of them.
            await goto(undefined, fresh);
            await waitForText(fresh, 15, 24, 'Enter 1st character to change, ENTER to continue');
            for (const file of [`${SAVES}/webtest.SV1`, `${SAVES}/webtest.SV2`, `${USER_PUZZLES}/tabs.pzl`]) {
                if (!(await fileInGame(file, fresh))) fail(`a tab opened after the saves has no ${file}`);
            }
            // Tab A's Restore finds what tab B saved after A started.
            await press('F8');
            await waitForText(page, 24, 6, 'Enter Character for Suffix');
            await press('2');
            await waitForText(page, 24, 6, 'Restore players from saved file');
            await press('y');
            await waitForTextGone(page, 24, 6, 'Restore players from saved file');
            await waitForText(page, 3, 22, '* Bob');
            // Tab B's chooser lists the file tab A added after B started.
            await other.keyboard.press('F5');
            if (!(await screenHolds(other, 'tabs.pzl'))) fail(`tab B's chooser does not list tabs.pzl:\n${await screenText(other)}`);
            for (const p of [other, fresh]) if (p.problems.length) fail(p.problems.join('\n'));
        } finally {
            await other.close();
            await fresh.close();
        }
    }],

    ['the player\'s files are listed to delete: a save and a puzzle file deleted leave this tab and the storage, and another tab\'s Restore and chooser no longer find them', 60000, async () => {
        const other = await newPage(browser);
        try {
            await startTestGame('-1 -p1Ann');
            await saveWithSuffix(page, '4');
            await waitStored(SAVES, /\/webtest\.SV4$/, 5000);
            const added = await addFileThroughPage(fixture('gone.pzl', testPuzzles));
            if (added.kind !== 'added') fail(`gone.pzl was not added: "${added.text}"`);
            await waitStored(USER_PUZZLES, /\/gone\.pzl$/, 5000);
            await startTestGame('-1 -p1Bob', other);
            for (const file of [`${SAVES}/webtest.SV4`, `${USER_PUZZLES}/gone.pzl`]) {
                if (!(await fileInGame(file, other))) fail(`the other tab does not have ${file} before the deletion`);
            }
            await page.bringToFront();
            const listed = async () => page.$$eval('#files-list section', (parts) => parts.map((p) => ({
                title: p.querySelector('h2').textContent,
                names: Array.from(p.querySelectorAll('li span')).map((s) => s.textContent),
            })));
            // Opened from the keyboard: the focus is on its first Delete button, Escape closes it.
            await page.keyboard.down('Shift');
            await press('Tab');
            await page.keyboard.up('Shift');
            await press('Enter');
            await page.waitForSelector('#files-box:not([hidden])', { timeout: 3000 }).catch(() => fail('Enter on Your files did not open its box'));
            const first = await page.evaluate(() => document.activeElement.getAttribute('aria-label') || document.activeElement.textContent);
            if (!/^Delete /.test(first)) fail(`the box opened by Enter put the focus on "${first}"`);
            const parts = await listed();
            const names = (title) => (parts.find((p) => p.title === title) || { names: [] }).names;
            if (!names('Puzzle files you added').includes('gone.pzl')) fail(`the box lists no gone.pzl: ${JSON.stringify(parts)}`);
            if (!names('Saved games').includes('webtest.SV4')) fail(`the box lists no webtest.SV4: ${JSON.stringify(parts)}`);
            if (names('Puzzle files you added').includes('animals.pzl')) fail('the box lists a bundled puzzle file');
            await press('Escape');
            if (await page.$eval('#files-box', (b) => !b.hidden)) fail('Escape did not close the box of your files');
            if (!(await page.evaluate(() => document.activeElement === window.tavTerm.textarea))) fail('Escape in the box left the terminal without the focus');
            // Deleted by clicks.
            await page.click('#your-files');
            await page.waitForSelector('#files-box:not([hidden])', { timeout: 3000 });
            for (const [folder, name] of [[SAVES, 'webtest.SV4'], [USER_PUZZLES, 'gone.pzl']]) {
                const said = await noticeAfter(page, `deleting ${name}`, () => page.click(`#files-list button[aria-label="Delete ${name}"]`));
                if (said.text !== `Deleted ${name}.` || said.kind !== 'added') fail(`deleting ${name}: the notice says "${said.text}" (${said.kind})`);
                if (await fileInGame(`${folder}/${name}`)) fail(`${name} is still in this tab's folder`);
                if ((await storedFiles(folder)).includes(`${folder}/${name}`)) fail(`${name} is still in the browser's storage`);
                if ((await listed()).some((p) => p.names.includes(name))) fail(`the box still lists ${name}`);
            }
            await page.click('#files-close');
            // The other tab: its Restore finds no save of that suffix (no question whether to take the players) ...
            await other.bringToFront();
            await other.keyboard.press('F8');
            await waitForText(other, 24, 6, 'Enter Character for Suffix');
            await other.keyboard.press('4');
            await waitForTextGone(other, 24, 6, 'Enter Character for Suffix');
            await backAtTheGuess('the other tab after a restore of the deleted save', other);
            if ((await row(other, 6)).includes('Restore players')) fail('the other tab restored the deleted save');
            if (await fileInGame(`${SAVES}/webtest.SV4`, other)) fail('the other tab still has the deleted save after its Restore');
            // ... and its chooser lists no deleted puzzle file.
            await other.keyboard.press('F5');
            await waitForText(other, 2, 24, 'Enter puzzle number');
            if ((await screenText(other)).includes('gone.pzl')) fail(`the other tab's chooser lists the deleted gone.pzl:\n${await screenText(other)}`);
            if (!(await screenText(other)).includes(TEST_FILE)) fail(`the other tab's chooser lists no ${TEST_FILE}`);
            if (other.problems.length) fail(other.problems.join('\n'));
        } finally {
            await other.close();
        }
        await page.bringToFront();
    }],

    ['a full storage refuses a 3 MB file at once and holds up nothing; a Save it refuses shows the failure box, and the game goes on', 40000, async () => {
        // The quota is the browser's for a site until its storage is first
        // used: each case takes a browser context of its own, quota set first.
        const withQuota = async (quotaSize, fn) => {
            const context = await browser.createBrowserContext();
            try {
                const p = await newPage(context);
                const cdp = await p.target().createCDPSession();
                await cdp.send('Storage.overrideQuotaForOrigin', { origin: new URL(server.url).origin, quotaSize });
                await startBundledGame(p);
                await fn(p);
                if (p.problems.length) fail(p.problems.join('\n'));
            } finally {
                await context.close();
            }
        };
        await withQuota(2 * 1024 * 1024, async (p) => {
            const file = fixture('big.pzl', randomBytes(3 * 1024 * 1024));
            const t0 = Date.now();
            const big = await addFileThroughPage(file, p);
            const took = Date.now() - t0;
            if (big.kind !== 'added' || !big.text.includes('This browser did not store it (its storage is full or blocked).')) {
                fail(`a 3 MB file at a quota of 2 MB: "${big.text}"`);
            }
            // The refusal itself is the answer, not the time limit of 2 s.
            if (took > 1500) fail(`the refusal of the 3 MB file came after ${took} ms`);
            if ((await storedFiles(USER_PUZZLES, p)).some((n) => n.endsWith('/big.pzl'))) fail('big.pzl is stored beyond the quota');
            // The refused file holds up no later save: one that fits is stored.
            await saveWithSuffix(p, '5');
            await waitStored(SAVES, /\/animals\.SV5$/, 5000, p);
            if ((await row(p, 6)).includes('Could not write')) fail('a save that fits the quota was shown as failed');
        });
        await withQuota(1, async (p) => {
            await expectStorageRefusal(p, 'animals.SV6', '6', 5000);
            if ((await storedFiles(SAVES, p)).some((n) => n.endsWith('/animals.SV6'))) fail('animals.SV6 is stored beyond the quota');
        });
    }],

    ['a storage that another tab holds: Save shows the failure box after its time limit, and a later Save is stored', 30000, async () => {
        const holder = await newPage(browser);
        try {
            await startTestGame('-1 -p1Ann');
            await goto(undefined, holder);
            // The holder's tab came in front: the game's tab is seen again,
            // or it would hold still (the error tone's pause waits for that).
            await page.bringToFront();
            // A transaction on the saves' store kept open by one request after another.
            await holder.evaluate((dbName) => new Promise((resolve, reject) => {
                const req = indexedDB.open(dbName);
                req.onerror = () => reject(req.error);
                req.onsuccess = () => {
                    const store = req.result.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
                    window.holding = true;
                    const again = () => {
                        if (window.holding) store.get('none').onsuccess = again;
                    };
                    again();
                    resolve();
                };
            }), SAVES);
            const took = await expectStorageRefusal(page, 'webtest.SV7', '7', 6000);
            if (took < 1500) fail(`the failure box came after ${took} ms, before the storage's time limit`);
            await holder.evaluate(() => { window.holding = false; });
            await saveWithSuffix(page, '8');
            await waitStored(SAVES, /\/webtest\.SV8$/, 5000);
            if (await row(page, 6).then((r) => r.includes('Could not write'))) fail('the save after the storage was let go failed');
        } finally {
            await holder.close();
        }
    }],

    ['a storage that never answers at start: the game starts after the time limit, says once that it keeps no files, and Save says it could not keep one', 30000, async () => {
        const stalled = await newPage(browser);
        try {
            await stalled.evaluateOnNewDocument(() => {
                IDBFactory.prototype.open = function () {
                    return {};
                };
            });
            const t0 = Date.now();
            await goto('animals -1 -p1Ann', stalled);
            await waitForText(stalled, 32, 8, ' DESCRIPTION ', 8000);
            const took = Date.now() - t0;
            if (took < 2500) fail(`the game started after ${took} ms, before the storage's time limit`);
            const said = await stalled.$eval('#notice', (n) => ({ text: n.textContent, kind: n.className }));
            if (said.text !== 'This browser keeps no saved games or added puzzles (its storage did not answer).' || said.kind !== 'refused') {
                fail(`the notice says "${said.text}" (${said.kind})`);
            }
            await stalled.keyboard.press('Space');
            await waitForText(stalled, 30, 4, 'Puzzle: animals.pzl');
            await expectStorageRefusal(stalled, 'animals.SV9', '9', 5000);
            if (stalled.problems.length) fail(stalled.problems.join('\n'));
        } finally {
            await stalled.close();
        }
    }],

    ['an address of 300,000 words: the game takes 64 of at most 256 bytes and plays, and the end box says what was cut', 40000, async () => {
        const words = ['webtest', '-1', '-p1Pat', 'y'.repeat(300), ...new Array(300000 - 4).fill('x')];
        const address = `${server.url}?args=${words.join('+')}`;
        // The test's server takes request lines of 16 KB at most: the page
        // of this address of 600 KB is answered here, from the site folder.
        const wide = await newPage(browser);
        try {
            await wide.setRequestInterception(true);
            wide.on('request', (req) => {
                if (req.url() === address) req.respond({ status: 200, contentType: 'text/html', body: readFileSync(path.join(site, 'index.html')) });
                else req.continue();
            });
            await wide.goto(address, { waitUntil: 'load', timeout: 20000 });
            await waitForText(wide, 32, 8, ' DESCRIPTION ');
            await wide.keyboard.press('Space');
            await waitForText(wide, 30, 4, `Puzzle: ${TEST_FILE}`);
            await waitForText(wide, 3, 22, '* Pat');
            await wide.keyboard.press('F2');
            await wide.waitForSelector('#end-box:not([hidden])', { visible: true, timeout: 10000 })
                .catch(() => fail('no end box after Quit'));
            const box = await wide.$eval('#end-box', (b) => b.innerText);
            for (const want of ['The address gave 300000 arguments: the game took the first 64 and left out the other 299936.',
                '1 argument was longer than 256 bytes: the game took only the first 256 bytes of it.']) {
                if (!box.includes(want)) fail(`the end box does not say "${want}": "${box}"`);
            }
            if (box.includes('Exit status') || box.includes('stopped')) fail(`the game did not end normally: "${box}"`);
            if (wide.problems.length) fail(wide.problems.join('\n'));
        } finally {
            await wide.close();
        }
    }],

    ['every file the page loads is named in the page itself, so that all are asked for at once; the puzzles come in one bundle', 30000, async () => {
        const context = await browser.createBrowserContext();
        try {
            const p = await newPage(context);
            const asked = [];
            p.on('request', (req) => asked.push(new URL(req.url()).pathname));
            await goto(undefined, p);
            await waitForText(p, 15, 24, 'Enter 1st character to change, ENTER to continue', 10000);
            // What index.html names, the icons its manifest names (which the
            // browser may fetch for itself) and the service worker, which the
            // page registers once it has loaded.
            const named = new Set(['/', '/sw.js']);
            const html = readFileSync(path.join(site, 'index.html'), 'utf8');
            for (const m of html.matchAll(/<(?:link|script)\b[^>]*?\b(?:href|src)="([^"]+)"/g)) named.add(new URL(m[1], server.url).pathname);
            const manifest = JSON.parse(readFileSync(path.join(site, 'manifest.webmanifest'), 'utf8'));
            for (const icon of manifest.icons) named.add(new URL(icon.src, server.url).pathname);
            const unnamed = asked.filter((a) => !named.has(a));
            if (unnamed.length) fail(`the page fetched files that index.html does not name, in a chain after it: ${unnamed.join(', ')}`);
            for (const want of ['/page.js', '/page.css', '/xterm/xterm.js', '/tavrinel.js', '/tavrinel.wasm', '/puzzles.bin']) {
                if (!asked.includes(want)) fail(`the page did not load ${want}: ${asked.join(', ')}`);
            }
            if (p.problems.length) fail(p.problems.join('\n'));
        } finally {
            await context.close();
        }
    }],

    ['a bundle of puzzles cut short gives the whole files before the cut and says so; a missing one is told', 30000, async () => {
        const bundle = readFileSync(path.join(site, 'puzzles.bin'));
        // The files' names and where the third file's bytes begin.
        const names = [];
        let at = 8;
        let third = 0;
        while (at < bundle.length && names.length < 3) {
            const n = bundle[at];
            names.push(bundle.subarray(at + 1, at + 1 + n).toString('utf8'));
            third = at + 1 + n + 4;
            at = third + bundle.readUInt32LE(at + 1 + n);
        }
        // The game starts with the files it has; with none, it ends as a
        // terminal game does when no folder holds one.
        const cases = [
            ['cut in its third file', { status: 200, body: bundle.subarray(0, third + 10) }, names.slice(0, 2),
                'Some of the bundled puzzles could not be loaded (their bundle is cut short).'],
            ['missing', { status: 404, body: 'Not found' }, [], 'The bundled puzzles could not be loaded (puzzles.bin: 404).'],
        ];
        if (names.length < 3) fail(`the bundle holds ${names.length} files`);
        for (const [how, answer, files, said] of cases) {
            const context = await browser.createBrowserContext();
            try {
                const p = await newPage(context);
                await p.setRequestInterception(true);
                p.on('request', (req) => {
                    if (new URL(req.url()).pathname === '/puzzles.bin') req.respond({ ...answer, contentType: 'application/octet-stream' });
                    else req.continue();
                });
                await goto(undefined, p);
                if (files.length) {
                    await waitForText(p, 15, 24, 'Enter 1st character to change, ENTER to continue', 10000);
                } else {
                    await p.waitForSelector('#end-box:not([hidden])', { visible: true, timeout: 10000 })
                        .catch(() => fail(`a bundle ${how}: the game did not end for want of puzzle files`));
                    const box = await p.$eval('#end-box', (b) => b.innerText);
                    if (!box.includes('No puzzle files found')) fail(`a bundle ${how}: the end box says "${box}"`);
                }
                const inGame = await p.evaluate(() => (window.Module.FS).readdir('/usr/share/tavrinel/puzzles').filter((n) => n !== '.' && n !== '..').sort());
                if (JSON.stringify(inGame) !== JSON.stringify(files)) fail(`a bundle ${how}: the game has ${JSON.stringify(inGame)}, not ${JSON.stringify(files)}`);
                const notice = await p.$eval('#notice', (n) => n.textContent);
                if (notice !== said) fail(`a bundle ${how}: the notice says "${notice}", not "${said}"`);
                // The failed fetch of the missing bundle is what the case is about.
                const problems = p.problems.filter((e) => !(answer.status === 404 && e.includes('puzzles.bin') && e.includes('404')));
                if (problems.length) fail(problems.join('\n'));
            } finally {
                await context.close();
            }
        }
    }],

    ['the tones\' context is suspended 2 s after the last sound; a tone asked then resumes it, sounds and is stopped; one stopped before it could start never sounds', 40000, async () => {
        const p = await newPage(browser);
        try {
            await p.evaluateOnNewDocument(recordTones);
            // The key that closes the description box makes the context.
            await startTestGame('-1 -p1Pat', p);
            await expectSuspended(p, 'after the first key');
            // A hit after the pause: its tone is asked of the suspended context.
            const before = await p.evaluate(() => window.toneLog.length);
            await p.keyboard.press('a');
            await waitForText(p, 10, 5, '>A_');
            const heard = await p.waitForFunction((from) => {
                const t = window.toneLog.slice(from);
                return t.length > 0 && t.every((x) => x.ended) ? t : false;
            }, { timeout: 3000, polling: 50 }, before).then((h) => h.jsonValue()).catch(() => null);
            const log = JSON.stringify(await p.evaluate((from) => window.toneLog.slice(from), before));
            if (!heard || heard.map((t) => t.hz).join(' ') !== '750') fail(`the hit after a pause sounded ${log}, not one tone of 750 Hz that ended`);
            if (!heard[0].started || !heard[0].stopped) fail(`the hit's tone after a pause was not started and stopped: ${log}`);
            await expectSuspended(p, 'after the hit\'s tone');
            // A tone asked of the suspended context through the seam, as the
            // game asks it: it sounds once the context runs, and its stop comes.
            const asked = await p.evaluate(async () => {
                const web = window.Module.tavWeb;
                const from = window.toneLog.length;
                const state = window.audioContexts[0].state;
                web.toneOn(440);
                await new Promise((r) => setTimeout(r, 200));
                const during = window.audioContexts[0].state;
                web.toneOff();
                await new Promise((r) => setTimeout(r, 100));
                return { state, during, tones: window.toneLog.slice(from) };
            });
            if (asked.state !== 'suspended') fail(`the context was ${asked.state} when the tone was asked, not suspended`);
            const t = asked.tones;
            if (asked.during !== 'running' || t.length !== 1 || t[0].hz !== 440 || !t[0].started || !t[0].stopped || !t[0].ended) {
                fail(`a tone asked of the suspended context: the context was ${asked.during} while it was on, the tones ${JSON.stringify(t)}`);
            }
            // Asked and stopped at once, before the context runs: nothing sounds,
            // and the context goes quiet again.
            await expectSuspended(p, 'after the tone asked through the seam');
            const none = await p.evaluate(async () => {
                const from = window.toneLog.length;
                window.Module.tavWeb.toneOn(520);
                window.Module.tavWeb.toneOff();
                await new Promise((r) => setTimeout(r, 300));
                return window.toneLog.slice(from);
            });
            if (none.some((x) => x.started)) fail(`a tone stopped before the context ran sounded: ${JSON.stringify(none)}`);
            await expectSuspended(p, 'after a tone stopped before it started');
            if (p.problems.length) fail(p.problems.join('\n'));
        } finally {
            await p.close();
        }
    }],

    ['the page as an app: a manifest with icons of its sizes, a service worker that keeps every file of the site; with the network cut the page starts, plays and plays again', 60000, async () => {
        appSite = path.join(scratch, 'site');
        cpSync(site, appSite, { recursive: true });
        appServer = await serve(appSite);
        appContext = await browser.createBrowserContext();
        app = await newPage(appContext);
        await app.goto(pageUrl(appServer.url, 'animals -1 -p1Ann'), { waitUntil: 'load', timeout: 15000 });
        await waitForText(app, 32, 8, ' DESCRIPTION ');
        const manifest = await app.evaluate(async () => {
            const link = document.querySelector('link[rel=manifest]');
            const m = await (await fetch(link.href)).json();
            const icons = [];
            for (const icon of m.icons) {
                const r = await fetch(new URL(icon.src, link.href));
                const blob = await r.blob();
                let size = null;
                if (blob.type === 'image/png') {
                    const bitmap = await createImageBitmap(blob);
                    size = `${bitmap.width}x${bitmap.height}`;
                }
                icons.push({ ...icon, status: r.status, servedAs: blob.type, size });
            }
            return { ...m, icons };
        });
        for (const [key, want] of [['name', 'Tavrinel'], ['display', 'standalone'], ['start_url', './'], ['scope', './']]) {
            if (manifest[key] !== want) fail(`the manifest's ${key} is ${JSON.stringify(manifest[key])}, not "${want}"`);
        }
        for (const size of ['192x192', '512x512']) {
            if (!manifest.icons.some((i) => i.sizes === size && i.type === 'image/png' && i.size === size && i.status === 200)) {
                fail(`the manifest has no PNG icon of ${size} that is that size: ${JSON.stringify(manifest.icons)}`);
            }
        }
        for (const i of manifest.icons) if (i.status !== 200 || i.servedAs !== i.type) fail(`icon ${i.src}: ${i.status}, ${i.servedAs}`);
        // Once active, the worker keeps every file of the site but itself,
        // in one cache; and the browser finds nothing that keeps the page
        // from installing as an app.
        await activeWorker(app);
        const cdp = await app.createCDPSession();
        const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
        await cdp.detach();
        // The test's own browser context is one of those that install nothing.
        const errors = installabilityErrors.filter((e) => e.errorId !== 'in-incognito');
        if (errors.length) fail(`the page cannot install as an app: ${JSON.stringify(errors)}`);
        const listed = workerSite(readFileSync(path.join(appSite, 'sw.js'), 'utf8')).files.map(([f]) => f);
        const everyFile = filesBelow(appSite).filter((f) => f !== 'sw.js');
        if (JSON.stringify(listed) !== JSON.stringify(everyFile)) fail(`the worker lists ${listed.join(', ')}; the site has ${everyFile.join(', ')}`);
        const kept = await keptFiles(app, appServer.url);
        if (kept.names.length !== 1 || JSON.stringify(kept.files) !== JSON.stringify(everyFile)) fail(`kept: ${JSON.stringify(kept)}`);
        // The network cut: the server gone and the browser offline.
        await appServer.stop();
        await app.setOfflineMode(true);
        await app.reload({ waitUntil: 'load', timeout: 15000 });
        await waitForText(app, 32, 8, ' DESCRIPTION ');
        await app.keyboard.press('Space');
        await waitForText(app, 30, 4, 'Puzzle: animals.pzl');
        await quitAndPlayAgain(app);
        await waitForText(app, 32, 8, ' DESCRIPTION ');
        await app.keyboard.press('Space');
        await waitForText(app, 30, 4, 'Puzzle: animals.pzl');
    }],

    ['an update of the site is taken whole: the page stays of its version until Play again takes the new one, when no other page is open; a half-copied site is not taken', 90000, async () => {
        await app.setOfflineMode(false);
        appServer = await serve(appSite, Number(new URL(app.url()).port));
        const base = appServer.url;
        const listed = workerSite(readFileSync(path.join(appSite, 'sw.js'), 'utf8'));
        const names = listed.files.map(([f]) => f);
        // Version 2: the page and its script changed, as a new build would.
        const page = path.join(appSite, 'index.html');
        writeFileSync(page, readFileSync(page, 'utf8').replace('</body>', '<!-- version 2 -->\n</body>'));
        appendFileSync(path.join(appSite, 'page.js'), "\nwindow.tavSiteMark = 'version 2';\n");
        const second = writeServiceWorker(appSite, workerTemplate, names);
        if (second.version === listed.version) fail('a changed file did not change the version');
        // A reload stays with version 1, whole, while version 2 installs and waits.
        await app.reload({ waitUntil: 'load', timeout: 15000 });
        await waitForText(app, 32, 8, ' DESCRIPTION ');
        const found = await workerUpdate(app);
        if (found !== 'installed') fail(`version 2 of the site did not install and wait: ${found}`);
        await expectVersion(app, base, listed, null, second);
        // Play again with another page of the site open keeps version 1 ...
        const other = await newPage(appContext);
        await other.goto(pageUrl(base, 'animals -1 -p1Bob'), { waitUntil: 'load', timeout: 15000 });
        await waitForText(other, 32, 8, ' DESCRIPTION ');
        await app.bringToFront();
        await app.keyboard.press('Space');
        await quitAndPlayAgain(app);
        await waitForText(app, 32, 8, ' DESCRIPTION ');
        const stayed = await app.evaluate(() => window.tavSiteMark === undefined && !!navigator.serviceWorker.controller);
        if (!stayed) fail('Play again took version 2 while another page of version 1 was open');
        await other.close();
        // ... and takes it, whole, when it is the only one; the old cache goes.
        await app.keyboard.press('Space');
        await quitAndPlayAgain(app);
        await waitForText(app, 32, 8, ' DESCRIPTION ');
        await expectVersion(app, base, second, 'version 2');
        // Version 3 half copied: its worker names a script the server does
        // not have yet. Its install fails, and the page stays version 2.
        const secondScript = readFileSync(path.join(appSite, 'page.js'));
        appendFileSync(path.join(appSite, 'page.js'), "\nwindow.tavSiteMark = 'version 3';\n");
        writeServiceWorker(appSite, workerTemplate, names);
        writeFileSync(path.join(appSite, 'page.js'), secondScript);
        await app.reload({ waitUntil: 'load', timeout: 15000 });
        await waitForText(app, 32, 8, ' DESCRIPTION ');
        const refused = await workerUpdate(app);
        if (refused !== 'redundant' && refused !== 'none') fail(`a half-copied version 3 was not refused: ${refused}`);
        await app.reload({ waitUntil: 'load', timeout: 15000 });
        await waitForText(app, 32, 8, ' DESCRIPTION ');
        await expectVersion(app, base, second, 'version 2');
        if (app.problems.length) fail(app.problems.join('\n'));
    }],

    ['without a service worker (as over plain http to another machine) the page plays and plays again', 30000, async () => {
        const context = await browser.createBrowserContext();
        try {
            const p = await newPage(context);
            await p.evaluateOnNewDocument(() => {
                delete Navigator.prototype.serviceWorker;
            });
            await goto('animals -1 -p1Ann', p);
            await waitForText(p, 32, 8, ' DESCRIPTION ');
            if (await p.evaluate(() => 'serviceWorker' in navigator)) fail('the page still has a service worker');
            await p.keyboard.press('Space');
            await waitForText(p, 30, 4, 'Puzzle: animals.pzl');
            await quitAndPlayAgain(p);
            await waitForText(p, 32, 8, ' DESCRIPTION ');
            if ((await keptFiles(p, server.url)).names.length) fail('files were kept without a service worker');
            if (p.problems.length) fail(p.problems.join('\n'));
        } finally {
            await context.close();
        }
    }],
];

runSteps('page_test', steps, {
    page: () => page,
    cleanup: async () => {
        if (browser) await browser.close();
        if (server) await server.stop();
        if (appServer) await appServer.stop();
        rmSync(scratch, { recursive: true, force: true });
    },
    totalMs: 300000,
}).catch((e) => {
    console.error(`page_test: FAILED: ${e && e.stack ? e.stack : e}`);
    process.exit(1);
});
