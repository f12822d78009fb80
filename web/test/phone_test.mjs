// End-to-end test of the browser page on phones, in headless Chromium with
// touch emulation (puppeteer's Pixel 5 and iPhone 13 profiles), against the
// site folder served on a free local port:
//
//   node web/test/phone_test.mjs build/web/site
//
// The key pad: its keys send the bytes xterm.js sends for the same keys on a
// keyboard, play a whole puzzle and every command by taps, and change with
// what the game reads; the layouts in portrait (the pad below the screen)
// and landscape (the pad on both sides), each key at least 40 CSS px high;
// names of several letters typed on the phone's keyboard by Android's two
// input paths (keydown 229 then the text; a composition then the text), and
// a save's suffix; the textarea's inputmode, which lets the phone's keyboard
// open only while text is asked. The iPhone profile checks the layouts and
// taps. With TAVRINEL_SCREENSHOTS set to a folder, the layouts are saved
// there as PNG files, to look at.

import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { KnownDevices } from 'puppeteer-core';
import {
    fail, siteFolder, serve, launchBrowser, newPage, pageUrl, row, screenText, waitForText, waitForTextGone,
    cellCentre, puzzleFile, runSteps, SAVES,
} from './harness.mjs';
import { PAD_KEYS } from '../page/pad.js';

const site = siteFolder(process.argv[2]);
const shots = process.env.TAVRINEL_SCREENSHOTS || '';

// Two puzzles alike: clue 1 AB, the solution CD (Solution Only).
const TEST_FILE = 'webtest.pzl';
const testPuzzles = puzzleFile({
    description: ['Two small puzzles for the phone test'],
    puzzles: [0, 1].map(() => ({ clues: ['AB', 'EF', 'GH', 'IJ'], solution: 'CD' })),
});

const scratch = mkdtempSync(path.join(tmpdir(), 'tavrinel-phone-test-'));
const MIN_KEY_PX = 40;

let server;
let browser;
let page;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function goto(args, p = page) {
    await p.goto(pageUrl(server.url, args), { waitUntil: 'load', timeout: 15000 });
    await p.waitForFunction(() => !!window.tavTerm, { timeout: 5000 });
}

async function shoot(name, p = page) {
    if (shots) await p.screenshot({ path: path.join(shots, `${name}.png`) });
}

// The ids of the pad's keys shown now.
function padKeys(p = page) {
    return p.$$eval('#pad button.pad-key', (keys) => keys.filter((k) => !k.hidden && k.offsetParent !== null).map((k) => k.dataset.key));
}

// Taps a key of the pad, as a finger does (touch events).
async function tap(id, p = page) {
    const key = await p.$(`#pad button.pad-key[data-key="${id}"]`);
    if (!key) fail(`the pad has no key ${id}`);
    if (!(await key.evaluate((k) => !k.hidden && k.offsetParent !== null))) fail(`the pad does not show its key ${id} (it shows ${(await padKeys(p)).join(' ')})`);
    await key.tap();
}

async function tapCell(column, r, p = page) {
    const { x, y } = await cellCentre(p, column, r);
    await p.touchscreen.tap(x, y);
}

const inputMode = (p = page) => p.evaluate(() => window.tavTerm.textarea.getAttribute('inputmode'));

async function expectInputMode(want, where, p = page) {
    const got = await inputMode(p);
    if (got !== want) fail(`${where}: the terminal's textarea has inputmode "${got}", not "${want}"`);
}

// The pad shows exactly `want` (ids, in any order).
async function expectPad(want, where, p = page) {
    const got = await padKeys(p);
    const missing = want.filter((k) => !got.includes(k));
    const extra = got.filter((k) => !want.includes(k));
    if (missing.length || extra.length) fail(`${where}: the pad shows ${got.join(' ')} (missing: ${missing.join(' ') || 'none'}; not wanted: ${extra.join(' ') || 'none'})`);
}

const LETTERS = 'abcdefghijklmnopqrstuvwxyz'.split('');
const DIGITS = '0123456789'.split('');
const COMMANDS = ['quit', 'next', 'options', 'puzzles', 'describe', 'save', 'restore', 'help'];
const PADS = {
    keys: [...COMMANDS, ...LETTERS, 'escape', 'backspace', 'enter'],
    text: ['keyboard', 'backspace', 'enter'],
    character: [...LETTERS, ...DIGITS, 'keyboard', 'escape', 'enter'],
    yesno: ['yes', 'no'],
    number: [...DIGITS, 'escape', 'backspace', 'enter'],
};

// Where the screen, the pad, its keys and the bar stand.
function measure(p = page) {
    return p.evaluate(() => {
        const box = (e) => {
            const r = e.getBoundingClientRect();
            return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
        };
        const keys = Array.from(document.querySelectorAll('#pad button.pad-key'))
            .filter((k) => !k.hidden && k.offsetParent !== null)
            .map((k) => ({ id: k.dataset.key, ...box(k) }));
        return {
            width: window.innerWidth, height: window.innerHeight,
            scrollW: document.documentElement.scrollWidth, scrollH: document.documentElement.scrollHeight,
            screen: box(window.tavTerm.element.querySelector('.xterm-screen')),
            bar: box(document.getElementById('bar')),
            keys,
        };
    });
}

const overlaps = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;

// The layout of `orientation` as it must be: every key at least 40 px high
// and inside the window, none over the screen or the bar, no scrolling; in
// portrait the screen as wide as the window with the pad below it, in
// landscape the keys split on both sides of the screen (A to M on the left,
// N to Z on the right), which keeps the height above the bar.
async function expectLayout(orientation, where, p = page) {
    await sleep(150);
    const m = await measure(p);
    const describe = () => JSON.stringify({ ...m, keys: m.keys.length });
    if ((orientation === 'portrait') !== (m.height > m.width)) fail(`${where}: the window is ${m.width}x${m.height}, not ${orientation}`);
    if (m.scrollW > m.width || m.scrollH > m.height) fail(`${where}: the page scrolls (${m.scrollW}x${m.scrollH} in ${m.width}x${m.height})`);
    if (m.keys.length === 0) fail(`${where}: the pad shows no keys`);
    const s = m.screen;
    if (s.left < 0 || s.top < 0 || s.right > m.width + 0.5 || s.bottom > m.bar.top + 0.5) fail(`${where}: the screen is not inside the room above the bar: ${describe()}`);
    for (const k of m.keys) {
        if (k.height < 40) fail(`${where}: the key ${k.id} is ${k.height} px high`);
        if (k.left < 0 || k.top < 0 || k.right > m.width + 0.5 || k.bottom > m.bar.top + 0.5) fail(`${where}: the key ${k.id} is outside the room above the bar: ${JSON.stringify(k)}`);
        if (overlaps(k, s)) fail(`${where}: the key ${k.id} stands over the screen: ${JSON.stringify(k)} ${JSON.stringify(s)}`);
    }
    if (orientation === 'portrait') {
        if (s.width < m.width * 0.95) fail(`${where}: the screen is ${s.width} px wide in a window of ${m.width}`);
        const above = m.keys.filter((k) => k.top < s.bottom - 0.5);
        if (above.length) fail(`${where}: keys stand beside or above the screen: ${above.map((k) => k.id).join(' ')}`);
    } else {
        const left = m.keys.filter((k) => k.right <= s.left + 0.5);
        const right = m.keys.filter((k) => k.left >= s.right - 0.5);
        if (left.length + right.length !== m.keys.length) fail(`${where}: keys stand above or below the screen: ${describe()}`);
        if (left.length === 0 || right.length === 0) fail(`${where}: the pad is not split on both sides of the screen (${left.length} left, ${right.length} right)`);
        // The whole height, but for what the font's steps of half a pixel leave.
        if (s.height < 0.9 * m.bar.top) fail(`${where}: the screen is ${s.height} px high of ${m.bar.top} above the bar`);
        const lettersLeft = m.keys.filter((k) => /^[a-m]$/.test(k.id) && k.right <= s.left + 0.5).length;
        const lettersRight = m.keys.filter((k) => /^[n-z]$/.test(k.id) && k.left >= s.right - 0.5).length;
        const letters = m.keys.filter((k) => /^[a-z]$/.test(k.id)).length;
        if (letters > 0 && (lettersLeft !== 13 || lettersRight !== 13)) fail(`${where}: of the letters ${lettersLeft} of A to M stand left of the screen and ${lettersRight} of N to Z right of it`);
    }
    return m;
}

async function emulate(device, p = page) {
    await p.emulate(KnownDevices[device]);
    // The page's own viewport (device-width) once it is loaded.
    if (!p.url().startsWith(server.url)) return;
    await p.waitForFunction((w) => window.innerWidth === w, { timeout: 3000 }, KnownDevices[device].viewport.width)
        .catch(() => fail(`the window did not take the size of the ${device}`));
}

// Android's keyboard: each letter as a keydown of keyCode 229 with the key
// unidentified, then the letter as inserted text.
async function typeByKeyCode229(cdp, text) {
    for (const ch of text) {
        await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', windowsVirtualKeyCode: 229, key: 'Unidentified' });
        await cdp.send('Input.insertText', { text: ch });
        await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', windowsVirtualKeyCode: 229, key: 'Unidentified' });
    }
}

// Android's keyboard composing a word: the composition as it grows, then
// the word it commits.
async function typeByComposition(cdp, steps) {
    for (const text of steps) await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
    await cdp.send('Input.insertText', { text: steps[steps.length - 1] });
}

// The keyboard corrects the word it committed (a suggestion taken): it
// composes the whole word afresh, over the `length` characters before the
// cursor, and commits the correction.
async function correctWord(cdp, length, corrected) {
    await cdp.send('Input.imeSetComposition', {
        text: corrected, selectionStart: corrected.length, selectionEnd: corrected.length, replacementStart: 0, replacementEnd: length,
    });
    await cdp.send('Input.insertText', { text: corrected });
}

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

async function waitStored(folder, name, ms, p = page) {
    const deadline = Date.now() + ms;
    while (Date.now() < deadline) {
        if ((await storedFiles(folder, p)).includes(`${folder}/${name}`)) return;
        await sleep(50);
    }
    fail(`${name} was not stored in ${folder} within ${ms} ms`);
}

// The keyboard key (puppeteer's name) that sends what each key of the pad sends.
const KEYBOARD_KEY = {
    ...Object.fromEntries(LETTERS.map((c) => [c, c])),
    ...Object.fromEntries(DIGITS.map((c) => [c, c])),
    yes: 'y', no: 'n',
    help: 'F1', quit: 'F2', next: 'F3', options: 'F4', puzzles: 'F5', describe: 'F6', save: 'F7', restore: 'F8',
    escape: 'Escape', backspace: 'Backspace', enter: 'Enter',
};

const steps = [
    ['the page opens on the Pixel 5 and the test puzzle file is added', 30000, async () => {
        server = await serve(site);
        browser = await launchBrowser();
        page = await newPage(browser);
        await emulate('Pixel 5');
        await goto(undefined);
        await waitForText(page, 15, 24, 'Enter 1st character to change, ENTER to continue', 10000);
        const file = path.join(scratch, TEST_FILE);
        writeFileSync(file, testPuzzles);
        await page.$eval('#notice', (n) => { n.textContent = ''; });
        await (await page.$('#file-input')).uploadFile(file);
        await page.waitForFunction(() => document.getElementById('notice').className === 'added', { timeout: 10000 })
            .catch(async () => fail(`the test file was not added: "${await page.$eval('#notice', (n) => n.textContent)}"`));
    }],

    ['each key of the pad sends the bytes xterm.js sends for that key on a keyboard', 30000, async () => {
        // What xterm.js sends, from a terminal of its own in the page (made
        // through the same class; the game's terminal is put back as the one
        // the test reads).
        // The pad's table, from the page's own module (the site has it
        // bundled into page.js).
        const padBytes = Object.fromEntries(Object.entries(PAD_KEYS).filter(([, k]) => k.bytes !== undefined).map(([id, k]) => [id, k.bytes]));
        const unchecked = Object.keys(padBytes).filter((id) => !(id in KEYBOARD_KEY));
        if (unchecked.length) fail(`the test knows no keyboard key for the pad's ${unchecked.join(', ')}`);
        await page.evaluate(() => {
            const game = window.tavTerm;
            const holder = document.createElement('div');
            holder.style.cssText = 'position:fixed;left:0;top:0;width:400px;height:200px;opacity:0';
            document.body.appendChild(holder);
            const probe = new window.Terminal({ cols: 20, rows: 5 });
            window.tavTerm = game;
            probe.open(holder);
            window.probe = { term: probe, holder, sent: [] };
            probe.onData((d) => window.probe.sent.push(d));
            probe.focus();
        });
        const mismatches = [];
        for (const [id, key] of Object.entries(KEYBOARD_KEY)) {
            await page.evaluate(() => { window.probe.sent = []; window.probe.term.focus(); });
            await page.keyboard.press(key);
            const sent = await page.evaluate(() => window.probe.sent.join(''));
            if (sent !== padBytes[id]) mismatches.push(`${id}: the pad sends ${JSON.stringify(padBytes[id])}, xterm.js ${JSON.stringify(sent)} for ${key}`);
        }
        await page.evaluate(() => {
            window.probe.term.dispose();
            window.probe.holder.remove();
            window.tavTerm.focus();
        });
        if (mismatches.length) fail(mismatches.join('\n'));
        // The game is where it was: the options screen.
        await waitForText(page, 15, 24, 'Enter 1st character to change, ENTER to continue');
    }],

    ['in portrait the screen is as wide as the window with the pad below it, each key at least 40 px high', 20000, async () => {
        await expectPad(PADS.keys, 'the options screen');
        await expectInputMode('none', 'the options screen');
        await expectLayout('portrait', 'the Pixel 5 in portrait');
        await shoot('pixel5-portrait-options');
    }],

    ['in landscape the pad stands on both sides of the screen, which keeps the height', 20000, async () => {
        await emulate('Pixel 5 landscape');
        await expectLayout('landscape', 'the Pixel 5 in landscape');
        await shoot('pixel5-landscape-options');
        await emulate('Pixel 5');
        await expectLayout('portrait', 'the Pixel 5 back in portrait');
    }],

    ['names of several letters reach the game by both of Android\'s keyboard paths, the keyboard opens only for them, and the pad changes with what is asked', 40000, async () => {
        await goto(`webtest -2 -n`);
        await waitForText(page, 4, 2, 'Player #1 first name');
        await expectPad(PADS.text, 'the name entry');
        await expectInputMode('text', 'the name entry');
        await expectLayout('portrait', 'the name entry');
        await shoot('pixel5-portrait-name');
        // The pad's Keyboard key focuses the textarea (where the phone's keyboard types).
        await page.evaluate(() => document.activeElement.blur());
        await tap('keyboard');
        if (!(await page.evaluate(() => document.activeElement === window.tavTerm.textarea))) fail('the Keyboard key did not give the textarea the focus');
        const cdp = await page.target().createCDPSession();
        await typeByKeyCode229(cdp, 'Annabel');
        await waitForText(page, 36, 2, 'Annabel', 5000);
        await tap('enter');
        await waitForText(page, 4, 3, 'Player #2 first name');
        // A word composed with a typo, committed, then corrected by the keyboard.
        await typeByComposition(cdp, ['B', 'Be', 'Bea', 'Beat', 'Beatr', 'Beatrx']);
        await waitForText(page, 36, 3, 'Beatrx', 5000);
        await correctWord(cdp, 'Beatrx'.length, 'Beatrix');
        await waitForText(page, 36, 3, 'Beatrix', 5000);
        await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', windowsVirtualKeyCode: 13, key: 'Enter', code: 'Enter', text: '\r' });
        await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', windowsVirtualKeyCode: 13, key: 'Enter', code: 'Enter' });
        await waitForText(page, 32, 8, ' DESCRIPTION ');
        await expectPad(PADS.keys, 'the description box');
        await expectInputMode('none', 'the description box');
        await tap('enter');
        await waitForText(page, 30, 4, `Puzzle: ${TEST_FILE}`);
        for (const [r, name] of [[22, 'Annabel'], [23, 'Beatrix']]) {
            const line = await row(page, r);
            if (line.slice(4, 24).trimEnd() !== name) fail(`row ${r} of the players' table is "${line}", not ${name}'s`);
        }
        // A save's suffix from the phone's keyboard.
        await tap('save');
        await waitForText(page, 24, 6, 'Enter Character for Suffix');
        await expectPad(PADS.character, 'the save prompt');
        await expectInputMode('text', 'the save prompt');
        await shoot('pixel5-portrait-suffix');
        await typeByKeyCode229(cdp, '6');
        await waitForTextGone(page, 24, 6, 'Enter Character for Suffix');
        await waitStored(SAVES, 'webtest.SV6', 5000);
        await expectInputMode('none', 'the game screen after the save');
        await expectPad(PADS.keys, 'the game screen after the save');
        // A tap on a hot spot (B on the Letters row) is a guess, and opens no keyboard.
        await tapCell(17, 3);
        await waitForText(page, 10, 5, '>_B', 5000);
        await expectInputMode('none', 'after a tap on the Letters row');
        if (!(await page.evaluate(() => document.activeElement === window.tavTerm.textarea))) fail('a tap on the screen took the focus from the terminal');
        await shoot('pixel5-portrait-game');
    }],

    ['the pad\'s keys play a whole puzzle and reach every command', 60000, async () => {
        await goto('webtest -1 -p1Pat');
        await waitForText(page, 32, 8, ' DESCRIPTION ');
        await tap('enter');
        await waitForText(page, 30, 4, `Puzzle: ${TEST_FILE}`);
        await waitForText(page, 60, 4, '(   1 remaining)');
        for (const [key, column, r, text] of [['a', 10, 5, '>A_'], ['b', 10, 5, '>AB'], ['c', 10, 17, '>C_'], ['d', 10, 17, '>CD']]) {
            await tap(key);
            await waitForText(page, column, r, text, 5000);
        }
        await tap('enter');
        await waitForText(page, 60, 4, '(   0 remaining)');
        const commands = [
            ['help', [5, 4, 'To Select options from the menu bar'], 'enter'],
            ['describe', [32, 8, ' DESCRIPTION '], 'enter'],
            ['options', [15, 24, 'Enter 1st character to change, ENTER to continue'], 'escape'],
        ];
        for (const [command, [column, r, text], close] of commands) {
            await tap(command);
            await waitForText(page, column, r, text, 5000);
            await tap(close);
            await waitForText(page, 2, 5, 'Clue 1:', 5000);
            await waitForText(page, 30, 4, `Puzzle: ${TEST_FILE}`);
        }
        await tap('save');
        await waitForText(page, 24, 6, 'Enter Character for Suffix');
        await tap('5');
        await waitForTextGone(page, 24, 6, 'Enter Character for Suffix');
        await waitStored(SAVES, 'webtest.SV5', 5000);
        await tap('restore');
        await waitForText(page, 24, 6, 'Enter Character for Suffix');
        await tap('5');
        await waitForText(page, 24, 6, 'Restore players from saved file');
        await expectPad(PADS.yesno, 'the question whether to take the saved players');
        await expectLayout('portrait', 'the yes-or-no question');
        await shoot('pixel5-portrait-yesno');
        await tap('yes');
        await waitForTextGone(page, 24, 6, 'Restore players from saved file');
        await waitForText(page, 30, 4, `Puzzle: ${TEST_FILE}`);
        // Next: the file is played, its box, then the chooser, by digits.
        await tap('next');
        await waitForText(page, 23, 11, 'You have completed all puzzles', 5000);
        await tap('enter');
        await waitForText(page, 2, 24, 'Enter puzzle number');
        await expectPad(PADS.number, 'the chooser');
        await shoot('pixel5-portrait-chooser');
        const listed = await screenText(page);
        if (!listed.includes(`  1 ${TEST_FILE}`)) fail(`the chooser does not list ${TEST_FILE} first:\n${listed}`);
        await tap('1');
        await tap('enter');
        await waitForText(page, 32, 8, ' DESCRIPTION ');
        await tap('enter');
        await waitForText(page, 60, 4, '(   1 remaining)');
        // Puzzles: the chooser again.
        await tap('puzzles');
        await waitForText(page, 2, 24, 'Enter puzzle number');
        await tap('1');
        await tap('enter');
        await waitForText(page, 32, 8, ' DESCRIPTION ');
        await tap('enter');
        await waitForText(page, 30, 4, `Puzzle: ${TEST_FILE}`);
        await tap('quit');
        await page.waitForSelector('#end-box:not([hidden])', { visible: true, timeout: 10000 }).catch(() => fail('no end box after Quit on the pad'));
        await expectPad([], 'after the end');
    }],

    ['the iPhone 13: the layouts in portrait and landscape, and taps on the pad and on the screen reach the game', 40000, async () => {
        const phone = await newPage(browser);
        try {
            await emulate('iPhone 13', phone);
            await goto('webtest -1 -p1Pat', phone);
            await waitForText(phone, 32, 8, ' DESCRIPTION ');
            await expectLayout('portrait', 'the iPhone 13 in portrait', phone);
            await tap('enter', phone);
            await waitForText(phone, 30, 4, `Puzzle: ${TEST_FILE}`);
            await tap('a', phone);
            await waitForText(phone, 10, 5, '>A_');
            await tapCell(17, 3, phone);
            await waitForText(phone, 10, 5, '>AB');
            await shoot('iphone13-portrait-game', phone);
            await emulate('iPhone 13 landscape', phone);
            await expectLayout('landscape', 'the iPhone 13 in landscape', phone);
            await shoot('iphone13-landscape-game', phone);
            await tap('c', phone);
            await waitForText(phone, 10, 17, '>C_');
            await tap('help', phone);
            await waitForText(phone, 5, 4, 'To Select options from the menu bar');
            if (phone.problems.length) fail(phone.problems.join('\n'));
        } finally {
            await phone.close();
        }
    }],
];

runSteps('phone_test', steps, {
    page: () => page,
    cleanup: async () => {
        if (browser) await browser.close();
        if (server) await server.stop();
        rmSync(scratch, { recursive: true, force: true });
    },
    totalMs: 280000,
}).catch((e) => {
    console.error(`phone_test: FAILED: ${e && e.stack ? e.stack : e}`);
    process.exit(1);
});
