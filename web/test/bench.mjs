// Benchmark of the browser build in headless Chromium, against the site
// folder served on a free local port, beside a bare xterm.js page (the
// floor: web/test/bare/index.html, xterm.js alone writing one line a second,
// served the same way from a folder of its own):
//
//   node web/test/bench.mjs build/web/site [--windows N] [--keys N] [--loads N]
//
// Prints a table of the figures against their budgets:
// - page load to the first screen: navigation start to the options screen's
//   text in xterm.js's buffer (and to its first paint), from a fresh browser
//   profile each time; the same with every request delayed by 100 ms (the
//   DevTools protocol's network conditions), against the bare page's load to
//   its first line; and a second visit at that delay, once the first has
//   left its files to the service worker;
// - what the page loads apart from xterm.js, as served and gzip -9;
// - the CPU while waiting at a guess, over windows of 10 s: the tab's main
//   thread (page.metrics().TaskDuration), and the whole Chromium process
//   tree (user and system time in /proc/PID/stat of the browser process and
//   all its descendants), each game and bare page in a browser of its own,
//   measured in the same windows;
// - the reply to a key: from the key's keydown in the page to xterm.js having
//   parsed the game's write that shows the change (and to its paint), for
//   keys that open and close Help at a guess.

import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import {
    siteFolder, serve, launchBrowser, newPage, recordTerminals, pageUrl, waitForText, within, fail, TestFailure,
} from './harness.mjs';

function option(name, fallback) {
    const i = process.argv.indexOf(name);
    return i > 0 ? Number(process.argv[i + 1]) : fallback;
}
const site = siteFolder(process.argv[2]);
const LOADS = option('--loads', 7);
const WINDOWS = option('--windows', 5);
const WINDOW_S = 10;
const KEYS = option('--keys', 50);
const ROUND_TRIP_MS = 100;
const here = path.dirname(fileURLToPath(import.meta.url));

const median = (xs) => {
    const s = [...xs].sort((a, b) => a - b);
    const m = s.length >> 1;
    return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const worst = (xs) => Math.max(...xs);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The two pages measured: the game's, to its options screen, and the bare
// one, to its first line.
const GAME = { name: 'game', firstRow: 23, firstText: 'Enter 1st character to change' };
const BARE = { name: 'bare page', firstRow: 0, firstText: 'Bare xterm.js page, line 1' };

// The bare page's folder: its page and xterm.js with its styles, as the
// site has them (web/node_modules), served by the same server as the site.
function bareFolder() {
    const folder = mkdtempSync(path.join(tmpdir(), 'tavrinel-bare-'));
    const xterm = path.join(here, '..', 'node_modules', '@xterm', 'xterm');
    mkdirSync(path.join(folder, 'xterm'));
    copyFileSync(path.join(here, 'bare', 'index.html'), path.join(folder, 'index.html'));
    copyFileSync(path.join(xterm, 'lib', 'xterm.js'), path.join(folder, 'xterm', 'xterm.js'));
    copyFileSync(path.join(xterm, 'css', 'xterm.css'), path.join(folder, 'xterm', 'xterm.css'));
    return folder;
}

// Installed before the page's own scripts, after recordTerminals: notes
// when `text` first stands in row `y` (0-based) of the buffer and when it is
// first painted after that.
function markFirstScreen(y, text) {
    window.addEventListener('tav-terminal', (e) => {
        const t = e.detail;
        t.onWriteParsed(() => {
            if (window.tavFirstScreen !== undefined) return;
            const line = t.buffer.active.getLine(y);
            if (line && line.translateToString(true).includes(text)) {
                window.tavFirstScreen = performance.now();
                const d = t.onRender(() => {
                    d.dispose();
                    window.tavFirstPaint = performance.now();
                });
            }
        });
    });
}

// Opens `url` in `page` and resolves to [in the buffer, painted] in ms from
// the navigation's start.
async function firstScreen(page, url, which) {
    const problems = [];
    page.on('pageerror', (e) => problems.push(String(e && e.message)));
    await page.goto(url, { waitUntil: 'load', timeout: 30000 });
    const t = await page.waitForFunction(() => window.tavFirstPaint !== undefined && [window.tavFirstScreen, window.tavFirstPaint],
        { timeout: 20000, polling: 10 }).then((h) => h.jsonValue()).catch(() => null);
    if (!t) fail(`the first screen of the ${which.name} did not appear within 20 s`);
    if (problems.length) fail(problems.join('\n'));
    return t;
}

async function preparedPage(context, which, roundTripMs) {
    const page = await context.newPage();
    if (roundTripMs > 0) {
        const cdp = await page.createCDPSession();
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions', {
            offline: false, latency: roundTripMs, downloadThroughput: -1, uploadThroughput: -1,
        });
    }
    await page.evaluateOnNewDocument(recordTerminals);
    await page.evaluateOnNewDocument(markFirstScreen, which.firstRow, which.firstText);
    return page;
}

// Loads from a fresh browser context each, at `roundTripMs` of delay per
// request (0: none). With `again`, the page is opened a second time in the
// same context, once a service worker (where the page has one) is active, and
// that second visit is measured too.
async function measureLoads(browser, url, which, { roundTripMs = 0, served = null, again = false } = {}) {
    const inBuffer = [];
    const painted = [];
    const second = [];
    for (let i = 0; i < LOADS; i++) {
        const context = await browser.createBrowserContext();
        try {
            const page = await preparedPage(context, which, roundTripMs);
            if (i === 0 && served) {
                page.on('response', (r) => {
                    if (r.status() === 200) served.set(new URL(r.url()).pathname, r.headers()['content-type'] || '');
                });
            }
            const t = await firstScreen(page, url, which);
            inBuffer.push(t[0]);
            painted.push(t[1]);
            if (again) {
                // The service worker, where there is one, has kept every file
                // once it is active.
                await page.evaluate(() => ('serviceWorker' in navigator
                    ? Promise.race([navigator.serviceWorker.ready, new Promise((r) => setTimeout(r, 10000))]) : null));
                await page.close();
                const next = await preparedPage(context, which, roundTripMs);
                second.push((await firstScreen(next, url, which))[0]);
            }
        } finally {
            await context.close();
        }
    }
    return { inBuffer, painted, second };
}

function sizes(served) {
    const rows = [];
    for (const [p] of served) {
        if (p.startsWith('/xterm/')) continue;
        const rel = decodeURIComponent(p.replace(/^\//, '')) || 'index.html';
        const bytes = readFileSync(path.join(site, rel.endsWith('/') ? rel + 'index.html' : rel));
        rows.push({ file: rel, bytes: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length });
    }
    rows.sort((a, b) => b.bytes - a.bytes);
    return rows;
}

async function atAGuess(browser, url) {
    const page = await newPage(browser);
    await page.goto(pageUrl(url, 'animals -1 -p1Ann -n'), { waitUntil: 'load', timeout: 15000 });
    await waitForText(page, 32, 8, ' DESCRIPTION ');
    await page.keyboard.press('Space');
    await waitForText(page, 66, 1, 'Elapsed:');
    await waitForText(page, 2, 3, 'Letters:');
    return page;
}

async function bareShown(browser, url) {
    const page = await newPage(browser);
    await page.goto(url, { waitUntil: 'load', timeout: 15000 });
    await page.waitForFunction(() => window.tavTerm
        && window.tavTerm.buffer.active.getLine(0).translateToString(true).includes('line 2'), { timeout: 10000, polling: 50 })
        .catch(() => fail('the bare page wrote no second line within 10 s'));
    return page;
}

// ---- The CPU of a whole process tree ----

const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;

// The CPU time, in clock ticks, of the process `root` and all its
// descendants, by process: user and system time, with that of children they
// have waited for. A process that has gone is missing.
function treeTicks(root) {
    const parents = new Map();
    const ticks = new Map();
    for (const name of readdirSync('/proc')) {
        if (!/^\d+$/.test(name)) continue;
        let stat;
        try {
            stat = readFileSync(`/proc/${name}/stat`, 'utf8');
        } catch {
            continue;
        }
        // The fields after the command's name, which may hold blanks and
        // parentheses: state, ppid, ..., utime (14th), stime, cutime, cstime.
        const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const pid = Number(name);
        parents.set(pid, Number(f[1]));
        ticks.set(pid, Number(f[11]) + Number(f[12]) + Number(f[13]) + Number(f[14]));
    }
    const inTree = (pid) => {
        for (let p = pid, hops = 0; p > 1 && hops < 64; p = parents.get(p), hops++) if (p === root) return true;
        return false;
    };
    const tree = new Map();
    for (const [pid, t] of ticks) if (inTree(pid)) tree.set(pid, t);
    return tree;
}

// The share of a core the tree used between two readings; a process that
// was not there at the first counts from nothing.
function treeShare(before, after, seconds) {
    let used = 0;
    for (const [pid, t] of after) used += t - (before.get(pid) || 0);
    return used / ticksPerSecond / seconds * 100;
}

// Windows of WINDOW_S seconds in which the main thread of each tab and the
// process tree of each browser are measured at once.
async function measureCpu(subjects) {
    const results = subjects.map(() => ({ shares: [], tree: [], processes: [], render: [] }));
    for (let i = 0; i < WINDOWS; i++) {
        const before = [];
        for (const s of subjects) before.push({ metrics: await s.page.metrics(), renders: await s.page.evaluate(() => window.tavRenders || 0) });
        const t0 = process.hrtime.bigint();
        const trees0 = subjects.map((s) => treeTicks(s.pid));
        await sleep(WINDOW_S * 1000);
        const trees1 = subjects.map((s) => treeTicks(s.pid));
        const wall = Number(process.hrtime.bigint() - t0) / 1e9;
        for (const [k, s] of subjects.entries()) {
            const after = await s.page.metrics();
            const rendersAfter = await s.page.evaluate(() => window.tavRenders || 0);
            const b = before[k].metrics;
            const seconds = after.Timestamp - b.Timestamp;
            const r = results[k];
            r.shares.push((after.TaskDuration - b.TaskDuration) / seconds * 100);
            r.tree.push(treeShare(trees0[k], trees1[k], wall));
            r.processes.push(trees1[k].size);
            r.render.push({
                layouts: after.LayoutCount - b.LayoutCount,
                styles: after.RecalcStyleCount - b.RecalcStyleCount,
                scriptS: after.ScriptDuration - b.ScriptDuration,
                layoutS: after.LayoutDuration - b.LayoutDuration,
                styleS: after.RecalcStyleDuration - b.RecalcStyleDuration,
                renders: rendersAfter - before[k].renders,
                seconds,
            });
        }
    }
    return results;
}

async function measureKeys(page) {
    await page.evaluate(() => {
        const term = window.tavTerm;
        window.tavKeys = { parsed: [], painted: [], pending: null };
        const helpShown = () => term.buffer.active.getLine(3).translateToString(true).includes('To Select options from the menu bar');
        window.addEventListener('keydown', (e) => {
            if (e.key === 'F1' || e.key === ' ') window.tavKeys.pending = { t0: performance.now(), want: e.key === 'F1', parsedAt: null };
        }, true);
        term.onWriteParsed(() => {
            const p = window.tavKeys.pending;
            if (!p || p.parsedAt !== null || helpShown() !== p.want) return;
            p.parsedAt = performance.now();
            window.tavKeys.parsed.push(p.parsedAt - p.t0);
            const d = term.onRender(() => {
                d.dispose();
                window.tavKeys.painted.push(performance.now() - p.t0);
                window.tavKeys.pending = null;
            });
        });
    });
    for (let i = 0; i < KEYS; i++) {
        const open = i % 2 === 0;
        const count = await page.evaluate(() => window.tavKeys.painted.length);
        await page.keyboard.press(open ? 'F1' : 'Space');
        await page.waitForFunction((n) => window.tavKeys.painted.length > n, { timeout: 5000, polling: 5 }, count)
            .catch(() => fail(`key ${i + 1} (${open ? 'F1' : 'Space'}) brought no change of the screen within 5 s`));
        await sleep(30);
    }
    return page.evaluate(() => ({ parsed: window.tavKeys.parsed, painted: window.tavKeys.painted }));
}

const f1 = (x) => x.toFixed(1);
const f2 = (x) => x.toFixed(2);
const mw = (xs, f, unit) => `${f(median(xs))} / ${f(worst(xs))}${unit}`;

function printTable(header, rows) {
    const widths = header.map((h, i) => Math.max(h.length, ...rows.map((r) => String(r[i]).length)));
    const line = (cells) => `| ${cells.map((c, i) => String(c).padEnd(widths[i])).join(' | ')} |`;
    console.log(line(header));
    console.log(`|${widths.map((w) => '-'.repeat(w + 2)).join('|')}|`);
    for (const r of rows) console.log(line(r));
}

async function main() {
    const bare = bareFolder();
    const server = await serve(site);
    const bareServer = await serve(bare);
    const browser = await launchBrowser();
    const bareBrowser = await launchBrowser();
    try {
        console.error(`Measuring ${LOADS} loads of each page, twice at ${ROUND_TRIP_MS} ms a request, ${WINDOWS} windows of ${WINDOW_S} s at a guess and ${KEYS} keys...`);
        const served = new Map();
        const loads = await within(LOADS * 20000, 'the page loads', () => measureLoads(browser, server.url, GAME, { served }));
        const bareLoads = await within(LOADS * 20000, 'the bare page\'s loads', () => measureLoads(bareBrowser, bareServer.url, BARE));
        const slow = await within(LOADS * 60000, 'the page loads at a round trip of 100 ms',
            () => measureLoads(browser, server.url, GAME, { roundTripMs: ROUND_TRIP_MS, again: true }));
        const bareSlow = await within(LOADS * 60000, 'the bare page\'s loads at a round trip of 100 ms',
            () => measureLoads(bareBrowser, bareServer.url, BARE, { roundTripMs: ROUND_TRIP_MS, again: true }));
        const files = sizes(served);

        const page = await within(30000, 'starting a game', () => atAGuess(browser, server.url));
        const barePage = await within(30000, 'opening the bare page', () => bareShown(bareBrowser, bareServer.url));
        for (const p of [page, barePage]) {
            await p.evaluate(() => {
                window.tavRenders = 0;
                window.tavTerm.onRender(() => { window.tavRenders += 1; });
            });
        }
        // The game's tones' context is suspended 2 s after the last sound
        // or key: the windows begin after that.
        await sleep(4000);
        const [cpu, bareCpu] = await within((WINDOWS * (WINDOW_S + 5) + 30) * 1000, 'the CPU at a guess', () => measureCpu([
            { page, pid: browser.process().pid },
            { page: barePage, pid: bareBrowser.process().pid },
        ]));
        const keys = await within(KEYS * 6000 + 10000, 'the reply to keys', () => measureKeys(page));
        for (const p of [page, barePage]) if (p.problems.length) fail(p.problems.join('\n'));

        const total = files.reduce((s, f) => s + f.bytes, 0);
        const totalGzip = files.reduce((s, f) => s + f.gzip, 0);
        const slowLimit = 1.3 * median(bareSlow.inBuffer);
        const treeLimit = 1.5 * median(bareCpu.tree);
        const yes = (ok) => (ok ? 'yes' : 'NO');
        printTable(['Figure', 'Game', 'Bare page', 'Budget', 'Within'], [
            ['page load to the first screen (in the buffer), median / worst',
                mw(loads.inBuffer, f1, ' ms'), mw(bareLoads.inBuffer, f1, ' ms'), '1000 ms', yes(worst(loads.inBuffer) <= 1000)],
            ['page load to the first screen painted, median / worst',
                mw(loads.painted, f1, ' ms'), mw(bareLoads.painted, f1, ' ms'), '(1000 ms)', yes(worst(loads.painted) <= 1000)],
            [`the same in the buffer, ${ROUND_TRIP_MS} ms a request, median / worst`,
                mw(slow.inBuffer, f1, ' ms'), mw(bareSlow.inBuffer, f1, ' ms'), `1.3x bare: ${f1(slowLimit)} ms`,
                yes(median(slow.inBuffer) <= slowLimit)],
            [`a second visit, ${ROUND_TRIP_MS} ms a request, median / worst`,
                mw(slow.second, f1, ' ms'), mw(bareSlow.second, f1, ' ms'), '', ''],
            ['size loaded apart from xterm.js', `${(total / 1024).toFixed(1)} KB`, '', '1024 KB', yes(total <= 1024 * 1024)],
            ['the same, gzip -9', `${(totalGzip / 1024).toFixed(1)} KB`, '', '400 KB', yes(totalGzip <= 400 * 1024)],
            [`CPU of the tab's main thread waiting, ${WINDOWS} windows of ${WINDOW_S} s, median / worst`,
                mw(cpu.shares, f2, ' %'), mw(bareCpu.shares, f2, ' %'), '1 %', yes(worst(cpu.shares) <= 1)],
            ['CPU of the whole Chromium process tree, the same windows, median / worst',
                mw(cpu.tree, f2, ' %'), mw(bareCpu.tree, f2, ' %'), `1.5x bare: ${f2(treeLimit)} %`,
                yes(median(cpu.tree) <= treeLimit)],
            [`reply to a key (Help opened and closed), ${keys.parsed.length} keys, median / worst`,
                mw(keys.parsed, f1, ' ms'), '', '16 ms', yes(worst(keys.parsed) <= 16)],
            // The paint waits for the browser's next frame: the reply is in
            // time when it is painted by the frame after it was written.
            ['the same, to the paint, median / worst', mw(keys.painted, f1, ' ms'), '', '(+1 frame)',
                yes(keys.painted.every((t, i) => t - keys.parsed[i] <= 1000 / 60 + 1))],
        ]);
        console.log('\nFiles loaded apart from xterm.js:');
        for (const f of files) console.log(`  ${f.file.padEnd(24)} ${String(f.bytes).padStart(8)} bytes  ${String(f.gzip).padStart(7)} gzip`);
        for (const [which, c] of [['game at a guess', cpu], ['bare page', bareCpu]]) {
            console.log(`\nThe ${which}, each window:`);
            c.render.forEach((r, i) => console.log(`  ${i + 1}: tab ${f2(c.shares[i])} %, tree ${f2(c.tree[i])} % (${c.processes[i]} processes);`
                + ` script ${f1(r.scriptS * 1000)} ms, style ${r.styles} (${f1(r.styleS * 1000)} ms), layout ${r.layouts} (${f1(r.layoutS * 1000)} ms),`
                + ` xterm.js renders ${r.renders}, over ${f2(r.seconds)} s`));
        }
        console.log(`\nLoads (ms in the buffer): ${loads.inBuffer.map(f1).join(', ')}; bare page ${bareLoads.inBuffer.map(f1).join(', ')}`);
        console.log(`At ${ROUND_TRIP_MS} ms a request: ${slow.inBuffer.map(f1).join(', ')}; bare page ${bareSlow.inBuffer.map(f1).join(', ')}`);
    } finally {
        await browser.close();
        await bareBrowser.close();
        await server.stop();
        await bareServer.stop();
        rmSync(bare, { recursive: true, force: true });
    }
}

main().catch((e) => {
    console.error(`bench: FAILED: ${e instanceof TestFailure ? e.message : e && e.stack ? e.stack : e}`);
    process.exit(1);
});
