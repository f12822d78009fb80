// Shared by the end-to-end test and the benchmark of the browser build: the
// site served by web/serve.mjs on a free port, headless Chromium driven by
// puppeteer-core, the page's terminal found by the test and its rows read
// back from xterm.js, and a puzzle file built from plain text.

import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { existsSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const serveScript = path.join(here, '..', 'serve.mjs');
export const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

export const USER_PUZZLES = '/home/web_user/.local/share/tavrinel/puzzles';
export const SAVES = '/home/web_user/.local/share/tavrinel/saves';

export class TestFailure extends Error {}

export function fail(message) {
    throw new TestFailure(message);
}

// Runs fn, failing with `what` when it takes longer than ms.
export async function within(ms, what, fn) {
    let timer;
    const timeout = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new TestFailure(`${what}: no result within ${ms} ms`)), ms);
    });
    try {
        return await Promise.race([fn(), timeout]);
    } finally {
        clearTimeout(timer);
    }
}

// The folder of the site: the first argument, checked to hold the page and
// the game.
export function siteFolder(arg) {
    if (!arg) fail('usage: node <test> SITE_FOLDER (the folder scripts/web-build writes, build/web/site)');
    const folder = path.resolve(arg);
    for (const f of ['index.html', 'page.js', 'page.css', 'sw.js', 'tavrinel.js', 'tavrinel.wasm', 'xterm/xterm.js', 'puzzles.bin']) {
        if (!existsSync(path.join(folder, f)) || !statSync(path.join(folder, f)).isFile()) {
            fail(`the site folder ${folder} has no ${f}: build it first (scripts/web-build)`);
        }
    }
    return folder;
}

// Starts `node web/serve.mjs folder port` (a free port when 0) and reads the
// address from its first line. Returns { url, stop }.
export async function serve(folder, port = 0) {
    const child = spawn(process.execPath, [serveScript, folder, String(port)], { stdio: ['ignore', 'pipe', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (d) => { stderr += d; });
    // The server goes with the test, however the test ends.
    const killChild = () => child.kill('SIGTERM');
    process.on('exit', killChild);
    child.once('exit', () => process.off('exit', killChild));
    const lines = createInterface({ input: child.stdout });
    const url = await within(10000, 'starting the server', () => new Promise((resolve, reject) => {
        lines.once('line', (line) => resolve(line.trim()));
        child.once('exit', (code) => reject(new TestFailure(`the server ended with status ${code}: ${stderr.trim()}`)));
    }));
    if (!/^http:\/\/127\.0\.0\.1:\d+\/$/.test(url)) fail(`the server's first line is not its address: ${url}`);
    const stop = () => new Promise((resolve) => {
        if (child.exitCode !== null || child.signalCode !== null) {
            resolve();
            return;
        }
        child.once('exit', () => resolve());
        child.kill('SIGTERM');
    });
    return { url, stop };
}

export async function launchBrowser({ width = 1100, height = 800 } = {}) {
    if (!existsSync(chromiumPath)) fail(`no Chromium at ${chromiumPath} (apt-get install chromium)`);
    return within(30000, 'starting Chromium', () => puppeteer.launch({
        executablePath: chromiumPath,
        headless: true,
        args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', `--window-size=${width},${height}`],
        defaultViewport: { width, height },
        protocolTimeout: 30000,
    }));
}

// Run in the page before its scripts: xterm.js's class, as its script sets
// it on window, is wrapped so that each terminal made is recorded as
// window.tavTerm (the page keeps no such hook of its own) and announced by
// the event 'tav-terminal' on window, its detail the terminal.
export function recordTerminals() {
    let wrapped;
    Object.defineProperty(window, 'Terminal', {
        configurable: true,
        enumerable: true,
        get: () => wrapped,
        set: (Terminal) => {
            wrapped = new Proxy(Terminal, {
                construct(target, args, newTarget) {
                    const term = Reflect.construct(target, args, newTarget);
                    window.tavTerm = term;
                    window.dispatchEvent(new CustomEvent('tav-terminal', { detail: term }));
                    return term;
                },
            });
        },
    });
}

// A new tab (of a browser or a browser context) whose terminal the test can
// reach as window.tavTerm, and that records what reaches the console as an
// error and every uncaught exception.
export async function newPage(browser) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(recordTerminals);
    const problems = [];
    page.on('console', (msg) => {
        if (msg.type() === 'error') {
            const loc = msg.location();
            problems.push(`console error: ${msg.text()}${loc && loc.url ? ` (${loc.url}:${loc.lineNumber})` : ''}`);
        }
    });
    page.on('pageerror', (err) => problems.push(`uncaught exception: ${err && err.message ? err.message : err}`));
    page.on('requestfailed', (req) => {
        const failure = req.failure();
        // A request cut short by leaving the page is no fault of the page.
        if (failure && failure.errorText === 'net::ERR_ABORTED') return;
        problems.push(`request failed: ${req.url()} ${failure ? failure.errorText : ''}`);
    });
    page.problems = problems;
    return page;
}

export function pageUrl(base, args) {
    return args === undefined ? base : `${base}?args=${encodeURIComponent(args)}`;
}

// ---- Reading the terminal ----

// The text of a screen row, 1-based, with the trailing blanks cut.
export function row(page, r) {
    return page.evaluate((y) => {
        const line = window.tavTerm.buffer.active.getLine(y - 1);
        return line ? line.translateToString(true).trimEnd() : "";
    }, r);
}

export function screenText(page) {
    return page.evaluate(() => {
        const b = window.tavTerm ? window.tavTerm.buffer.active : null;
        if (!b) return '(no terminal)';
        const rows = [];
        for (let y = 0; y < window.tavTerm.rows; y++) rows.push(b.getLine(y).translateToString(true));
        return rows.join('\n');
    });
}

// Waits until `text` stands at (column, row), both 1-based.
export async function waitForText(page, column, r, text, ms = 10000) {
    try {
        await page.waitForFunction((x, y, t) => {
            const term = window.tavTerm;
            if (!term) return false;
            const line = term.buffer.active.getLine(y - 1);
            return !!line && line.translateToString(false, x - 1, x - 1 + t.length) === t;
        }, { timeout: ms, polling: 20 }, column, r, text);
    } catch {
        fail(`"${text}" did not appear at column ${column}, row ${r} within ${ms} ms; the screen:\n${await screenText(page)}`);
    }
}

// Waits until `text` no longer stands at (column, row).
export async function waitForTextGone(page, column, r, text, ms = 10000) {
    try {
        await page.waitForFunction((x, y, t) => {
            const line = window.tavTerm.buffer.active.getLine(y - 1);
            return !!line && line.translateToString(false, x - 1, x - 1 + t.length) !== t;
        }, { timeout: ms, polling: 20 }, column, r, text);
    } catch {
        fail(`"${text}" stayed at column ${column}, row ${r} for ${ms} ms; the screen:\n${await screenText(page)}`);
    }
}

// The colours of a cell as '#rrggbb' (24-bit colours as the game sends them).
export function cellColours(page, column, r) {
    return page.evaluate((x, y) => {
        const cell = window.tavTerm.buffer.active.getLine(y - 1).getCell(x - 1);
        const hex = (rgb, isRgb) => (isRgb ? '#' + rgb.toString(16).padStart(6, '0') : `(mode ${isRgb})`);
        return {
            char: cell.getChars(),
            fg: cell.isFgRGB() ? hex(cell.getFgColor(), true) : 'not 24-bit',
            bg: cell.isBgRGB() ? hex(cell.getBgColor(), true) : 'not 24-bit',
        };
    }, column, r);
}

// The pixel at the middle of a cell (1-based), from the size of the
// terminal's screen element.
export function cellCentre(page, column, r) {
    return page.evaluate((x, y) => {
        const screen = window.tavTerm.element.querySelector('.xterm-screen');
        const rect = screen.getBoundingClientRect();
        return {
            x: rect.left + (x - 0.5) * rect.width / 80,
            y: rect.top + (y - 0.5) * rect.height / 25,
        };
    }, column, r);
}

// How many pixels of the cells from (column, r), `count` wide and `rows`
// high, stand out from the background colour `background` ('#rrggbb'),
// from a screenshot decoded in the page: what the player sees, not what the
// buffer holds.
export async function inkInCells(page, column, r, count, rows, background) {
    const box = await page.evaluate((x, y, n, m) => {
        const rect = window.tavTerm.element.querySelector('.xterm-screen').getBoundingClientRect();
        const w = rect.width / 80, h = rect.height / 25;
        return { x: rect.left + (x - 1) * w, y: rect.top + (y - 1) * h, width: n * w, height: m * h };
    }, column, r, count, rows);
    const png = await page.screenshot({ clip: box, encoding: 'base64' });
    return page.evaluate(async (data, hex) => {
        const image = new Image();
        image.src = 'data:image/png;base64,' + data;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const pixels = context.getImageData(0, 0, image.width, image.height).data;
        const back = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
        let found = 0;
        for (let i = 0; i < pixels.length; i += 4)
            if (back.some((v, k) => Math.abs(pixels[i + k] - v) > 48)) found += 1;
        return found;
    }, png, background);
}

export async function clickCell(page, column, r) {
    const { x, y } = await cellCentre(page, column, r);
    await page.mouse.click(x, y);
}

// ---- A puzzle file built from plain text ----

// The two fixed letter tables of the puzzle file format: a capital at an even
// position of a line is stored as 'A' + its index in evenAlphabet, at an odd
// position in oddAlphabet.
const evenAlphabet = 'QMZTAKWERCYLBUXGOJVNHSIFPD';
const oddAlphabet = 'HXCOVJSBYNEUQAGLDIWMPTFKRZ';

function encipherLine(text) {
    let out = '';
    for (let p = 0; p < text.length; p++) {
        const c = text[p];
        if (c >= 'A' && c <= 'Z') {
            const table = p % 2 === 0 ? evenAlphabet : oddAlphabet;
            out += String.fromCharCode(65 + table.indexOf(c));
        } else {
            out += c;
        }
    }
    return out;
}

// puzzles: [{ clues: [four texts], solution: text }], each item one line.
// Returns the bytes of the .pzl file.
export function puzzleFile({ description = ['Puzzles for the browser test'], allClues = false, puzzles }) {
    const header = [17];
    for (let i = 0; i < 3; i++) {
        const line = Buffer.from(description[i] || '', 'latin1');
        for (let b = 0; b < 70; b++) header.push(b < line.length ? line[b] : 0);
    }
    header.push(allClues ? 1 : 0);
    header.push(puzzles.length & 0xff, puzzles.length >> 8);
    const records = puzzles.map((p) => {
        const lines = [];
        for (const item of [...p.clues, p.solution]) lines.push(item, '', '');
        return Buffer.from(lines.map((l) => encipherLine(l) + '\n').join(''), 'latin1');
    });
    let offset = header.length + 4 * puzzles.length;
    const table = [];
    for (const r of records) {
        table.push(offset & 0xff, (offset >> 8) & 0xff, (offset >> 16) & 0xff, (offset >>> 24) & 0xff);
        offset += r.length;
    }
    return Buffer.concat([Buffer.from(header), Buffer.from(table), ...records]);
}

// ---- Running a suite ----

// Runs the steps in order, each bounded in time; the first failure ends the
// run with its message and status 1. Fails a step also when an error reached
// the console during it.
export async function runSteps(title, steps, { page: getPage, cleanup, totalMs = 240000 }) {
    const started = Date.now();
    const overall = setTimeout(() => {
        console.error(`${title}: FAILED: the whole run took longer than ${totalMs} ms`);
        process.exit(1);
    }, totalMs);
    let failed = 0;
    let passed = 0;
    try {
        for (const [name, ms, fn] of steps) {
            const t0 = Date.now();
            try {
                await within(ms, name, fn);
                const page = getPage();
                if (page && page.problems.length) fail(page.problems.join('\n'));
                passed += 1;
                console.log(`ok ${passed} - ${name} (${Date.now() - t0} ms)`);
            } catch (e) {
                failed += 1;
                console.log(`not ok ${passed + failed} - ${name}`);
                console.error(`${title}: FAILED at "${name}":\n${e instanceof TestFailure ? e.message : e && e.stack ? e.stack : e}`);
                break;
            }
        }
    } finally {
        clearTimeout(overall);
        if (cleanup) await within(15000, 'closing the browser and the server', cleanup).catch((e) => console.error(e.message));
    }
    console.log(`${passed} passed, ${failed} failed (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    process.exit(failed ? 1 : 0);
}
