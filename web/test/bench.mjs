// Benchmark of the browser build in headless Chromium, against the site
// folder served on a free local port:
//
//   node web/test/bench.mjs build/web/site [--windows N] [--keys N] [--loads N]
//
// Prints a table of the figures against their budgets:
// - page load to the first screen: navigation start to the options screen's
//   text in xterm.js's buffer (and to its first paint), from a fresh browser
//   profile each time;
// - what the page loads apart from xterm.js, as served and gzip -9;
// - the tab's CPU while waiting at a guess: main-thread task time
//   (page.metrics().TaskDuration) over windows of 10 s;
// - the reply to a key: from the key's keydown in the page to xterm.js having
//   parsed the game's write that shows the change (and to its paint), for
//   keys that open and close Help at a guess.

import { readFileSync } from 'node:fs';
import path from 'node:path';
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

const median = (xs) => {
    const s = [...xs].sort((a, b) => a - b);
    const m = s.length >> 1;
    return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const worst = (xs) => Math.max(...xs);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Installed before the page's own scripts, after recordTerminals: notes
// when the options screen's last line reaches the buffer and when it is
// first painted after that.
function markFirstScreen() {
    window.addEventListener('tav-terminal', (e) => {
        const t = e.detail;
        t.onWriteParsed(() => {
            if (window.tavFirstScreen !== undefined) return;
            const line = t.buffer.active.getLine(23);
            if (line && line.translateToString(true).includes('Enter 1st character to change')) {
                window.tavFirstScreen = performance.now();
                const d = t.onRender(() => {
                    d.dispose();
                    window.tavFirstPaint = performance.now();
                });
            }
        });
    });
}

async function measureLoads(browser, url) {
    const inBuffer = [];
    const painted = [];
    const served = new Map();
    for (let i = 0; i < LOADS; i++) {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        const problems = [];
        page.on('pageerror', (e) => problems.push(String(e && e.message)));
        if (i === 0) {
            page.on('response', (r) => {
                if (r.status() === 200) served.set(new URL(r.url()).pathname, r.headers()['content-type'] || '');
            });
        }
        await page.evaluateOnNewDocument(recordTerminals);
        await page.evaluateOnNewDocument(markFirstScreen);
        await page.goto(url, { waitUntil: 'load', timeout: 15000 });
        const t = await page.waitForFunction(() => window.tavFirstPaint !== undefined && [window.tavFirstScreen, window.tavFirstPaint],
            { timeout: 10000, polling: 10 }).then((h) => h.jsonValue()).catch(() => null);
        if (!t) fail('the options screen did not appear within 10 s');
        if (problems.length) fail(problems.join('\n'));
        inBuffer.push(t[0]);
        painted.push(t[1]);
        await context.close();
    }
    return { inBuffer, painted, served };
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

async function measureCpu(page) {
    await sleep(2000);
    const shares = [];
    const render = [];
    for (let i = 0; i < WINDOWS; i++) {
        const before = await page.metrics();
        const rendersBefore = await page.evaluate(() => window.tavRenders || 0);
        await sleep(WINDOW_S * 1000);
        const after = await page.metrics();
        const rendersAfter = await page.evaluate(() => window.tavRenders || 0);
        const seconds = (after.Timestamp - before.Timestamp);
        shares.push((after.TaskDuration - before.TaskDuration) / seconds * 100);
        render.push({
            layouts: after.LayoutCount - before.LayoutCount,
            styles: after.RecalcStyleCount - before.RecalcStyleCount,
            scriptS: after.ScriptDuration - before.ScriptDuration,
            layoutS: after.LayoutDuration - before.LayoutDuration,
            styleS: after.RecalcStyleDuration - before.RecalcStyleDuration,
            renders: rendersAfter - rendersBefore,
            seconds,
        });
    }
    return { shares, render };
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

async function main() {
    const server = await serve(site);
    const browser = await launchBrowser();
    try {
        console.error(`Measuring ${LOADS} loads, ${WINDOWS} windows of ${WINDOW_S} s at a guess and ${KEYS} keys...`);
        const loads = await within(120000, 'the page loads', () => measureLoads(browser, server.url));
        const files = sizes(loads.served);
        const page = await within(30000, 'starting a game', () => atAGuess(browser, server.url));
        await page.evaluate(() => {
            window.tavRenders = 0;
            window.tavTerm.onRender(() => { window.tavRenders += 1; });
        });
        const cpu = await within((WINDOWS * WINDOW_S + 30) * 1000, 'the CPU at a guess', () => measureCpu(page));
        const keys = await within(KEYS * 6000 + 10000, 'the reply to keys', () => measureKeys(page));
        if (page.problems.length) fail(page.problems.join('\n'));

        const total = files.reduce((s, f) => s + f.bytes, 0);
        const totalGzip = files.reduce((s, f) => s + f.gzip, 0);
        const rows = [
            ['page load to the first screen (in the buffer), median / worst',
                `${f1(median(loads.inBuffer))} / ${f1(worst(loads.inBuffer))} ms`, '1000 ms', worst(loads.inBuffer) <= 1000],
            ['page load to the first screen painted, median / worst',
                `${f1(median(loads.painted))} / ${f1(worst(loads.painted))} ms`, '(1000 ms)', worst(loads.painted) <= 1000],
            ['size loaded apart from xterm.js', `${(total / 1024).toFixed(1)} KB`, '1024 KB', total <= 1024 * 1024],
            ['the same, gzip -9', `${(totalGzip / 1024).toFixed(1)} KB`, '400 KB', totalGzip <= 400 * 1024],
            [`CPU at a guess, ${WINDOWS} windows of ${WINDOW_S} s, median / worst`,
                `${f2(median(cpu.shares))} / ${f2(worst(cpu.shares))} % of a core`, '1 %', worst(cpu.shares) <= 1],
            [`reply to a key (Help opened and closed), ${keys.parsed.length} keys, median / worst`,
                `${f1(median(keys.parsed))} / ${f1(worst(keys.parsed))} ms`, '16 ms', worst(keys.parsed) <= 16],
            // The paint waits for the browser's next frame: the reply is in
            // time when it is painted by the frame after it was written.
            ['the same, to the paint, median / worst',
                `${f1(median(keys.painted))} / ${f1(worst(keys.painted))} ms`, '(+1 frame)',
                keys.painted.every((t, i) => t - keys.parsed[i] <= 1000 / 60 + 1)],
        ];
        const w0 = Math.max(...rows.map((r) => r[0].length));
        const w1 = Math.max(...rows.map((r) => r[1].length));
        console.log(`| ${'Figure'.padEnd(w0)} | ${'Measured'.padEnd(w1)} | Budget     | Within |`);
        console.log(`|${'-'.repeat(w0 + 2)}|${'-'.repeat(w1 + 2)}|------------|--------|`);
        for (const [a, b, c, ok] of rows) console.log(`| ${a.padEnd(w0)} | ${b.padEnd(w1)} | ${c.padEnd(10)} | ${ok ? 'yes' : 'NO'}    |`);
        console.log('\nFiles loaded apart from xterm.js:');
        for (const f of files) console.log(`  ${f.file.padEnd(24)} ${String(f.bytes).padStart(8)} bytes  ${String(f.gzip).padStart(7)} gzip`);
        console.log('\nAt a guess, each window:');
        cpu.render.forEach((r, i) => console.log(`  ${i + 1}: ${f2(cpu.shares[i])} %  script ${f1(r.scriptS * 1000)} ms, style ${r.styles} (${f1(r.styleS * 1000)} ms), layout ${r.layouts} (${f1(r.layoutS * 1000)} ms), xterm.js renders ${r.renders}, over ${f2(r.seconds)} s`));
        console.log(`\nLoads (ms in the buffer): ${loads.inBuffer.map(f1).join(', ')}`);
    } finally {
        await browser.close();
        await server.stop();
    }
}

main().catch((e) => {
    console.error(`bench: FAILED: ${e instanceof TestFailure ? e.message : e && e.stack ? e.stack : e}`);
    process.exit(1);
});
