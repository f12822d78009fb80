#!/usr/bin/env node
// The host mode's limits, against the real program on loopback:
//   node limits_test.mjs PROGRAM PUZZLE_FOLDER WEB_NODE_MODULES PUZZLE_TOOL
// It starts `tavrinel --host 127.0.0.1:0 --no-terminal`, reads the link it
// prints, and plays the host's device itself (the first to join) while raw
// clients push at the limits: node:net for what no WebSocket client would
// send (broken frames, half-open sockets), the npm ws client for the rest
// (a wrong key, a wrong Origin, 16 devices and the 17th, a message too
// large, a flood, a device that stops reading). Each check is bounded in
// time; the whole run ends within a few minutes at most.

import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [program, puzzles, nodeModules, puzzleTool] = process.argv.slice(2).map((a) => path.resolve(a));
if (!program || !puzzles || !nodeModules || !puzzleTool) {
    console.error('usage: limits_test.mjs PROGRAM PUZZLE_FOLDER WEB_NODE_MODULES PUZZLE_TOOL');
    process.exit(2);
}
const { default: WebSocket } = await import(pathToFileURL(path.join(nodeModules, 'ws', 'index.js')).href);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
let failures = 0;
function check(condition, what) {
    if (condition) {
        console.log(`ok - ${what}`);
    } else {
        failures += 1;
        console.log(`not ok - ${what}`);
    }
}

// Runs one group of checks; a group that fails (a wait that times out)
// counts as a failure and the next group goes on.
async function section(name, run) {
    try {
        await run();
    } catch (e) {
        failures += 1;
        console.log(`not ok - ${name}: ${e.message}`);
    }
}

// Resolves when `test()` holds, checking at every event of `emitter` and
// every 50 ms; rejects after `ms`.
function until(test, ms, what) {
    return new Promise((resolve, reject) => {
        const started = Date.now();
        const look = () => {
            let value;
            try {
                value = test();
            } catch (e) {
                clearInterval(timer);
                reject(e);
                return;
            }
            if (value) {
                clearInterval(timer);
                resolve(value);
            } else if (Date.now() - started > ms) {
                clearInterval(timer);
                reject(new Error(`timed out after ${ms} ms: ${what}`));
            }
        };
        const timer = setInterval(look, 20);
        look();
    });
}

// The 80x25 screen as the host's bytes draw it: cursor moves, colours
// (skipped), the screen cleared, and characters written at the cursor.
class Screen {
    constructor() {
        this.clear();
    }
    clear() {
        this.rows = Array.from({ length: 25 }, () => Array(80).fill(' '));
        this.row = 0;
        this.column = 0;
    }
    write(text) {
        for (let i = 0; i < text.length; ) {
            if (text[i] === '\x1b' && text[i + 1] === '[') {
                let j = i + 2;
                while (j < text.length && !/[A-Za-z]/.test(text[j])) j += 1;
                const body = text.slice(i + 2, j);
                const final = text[j];
                if (final === 'H') {
                    const [r, c] = body.split(';').map(Number);
                    this.row = (r || 1) - 1;
                    this.column = (c || 1) - 1;
                } else if (final === 'J' && body === '2') {
                    this.clear();
                }
                i = j + 1;
                continue;
            }
            const ch = String.fromCodePoint(text.codePointAt(i));
            if (this.row < 25 && this.column < 80) this.rows[this.row][this.column] = ch;
            this.column += 1;
            i += ch.length;
        }
    }
    text() {
        return this.rows.map((r) => r.join('')).join('\n');
    }
}

// One device: a ws client that keeps what the host sent.
class Device {
    constructor(link, { origin, key, token = '', hello = true } = {}) {
        const url = new URL(link);
        this.port = url.port;
        this.key = key ?? url.hash.slice(1);
        this.texts = [];
        this.screens = 0;
        this.screenBytes = 0;
        this.screen = new Screen();
        this.closed = null;
        this.httpStatus = null;
        this.ws = new WebSocket(`ws://127.0.0.1:${this.port}/ws`, {
            origin: origin ?? `http://127.0.0.1:${this.port}`,
        });
        this.ws.on('open', () => {
            if (hello) this.send({ t: 'hello', room: this.key, token });
        });
        this.ws.on('message', (data, binary) => {
            if (binary) {
                this.screens += 1;
                this.screenBytes += data.length;
                this.screen.write(data.toString('utf8'));
            } else {
                this.texts.push(JSON.parse(data.toString('utf8')));
            }
        });
        this.ws.on('close', (code, reason) => {
            this.closed = { code, reason: reason.toString() };
        });
        this.ws.on('unexpected-response', (request, response) => {
            this.httpStatus = response.statusCode;
            this.closed = { code: 0, reason: 'http' };
            request.destroy();
        });
        this.ws.on('error', () => {});
    }
    send(message) {
        if (this.ws.readyState === WebSocket.OPEN) this.ws.send(JSON.stringify(message));
    }
    last(type) {
        for (let i = this.texts.length - 1; i >= 0; i -= 1) if (this.texts[i].t === type) return this.texts[i];
        return null;
    }
    welcomed() {
        return this.last('welcome');
    }
    shows(text) {
        return this.screen.text().includes(text);
    }
    close() {
        this.ws.terminate();
    }
}

// A raw TCP client: what it is sent, and whether the host closed it.
function rawClient(port) {
    return new Promise((resolve, reject) => {
        const socket = net.connect(port, '127.0.0.1');
        const client = { socket, received: Buffer.alloc(0), ended: false };
        socket.on('data', (data) => {
            client.received = Buffer.concat([client.received, data]);
        });
        socket.on('close', () => {
            client.ended = true;
        });
        socket.on('error', () => {});
        socket.on('connect', () => resolve(client));
        setTimeout(() => reject(new Error('no connection')), 2000);
    });
}

function upgradeRequest(port) {
    return (
        'GET /ws HTTP/1.1\r\n' +
        `Host: 127.0.0.1:${port}\r\n` +
        `Origin: http://127.0.0.1:${port}\r\n` +
        'Upgrade: websocket\r\nConnection: Upgrade\r\n' +
        'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n'
    );
}

// A masked client frame (mask of zeros), or an unmasked one.
function frame(opcode, payload, { masked = true, fin = true } = {}) {
    const body = Buffer.from(payload);
    const head = [(fin ? 0x80 : 0) | opcode];
    const mask = masked ? 0x80 : 0;
    if (body.length < 126) head.push(mask | body.length);
    else head.push(mask | 126, body.length >> 8, body.length & 0xff);
    return Buffer.concat([Buffer.from(head), masked ? Buffer.alloc(4) : Buffer.alloc(0), body]);
}

// The players' table's heading, which the help box covers.
const GuessScreen = 'Player Name';

// --- The program -------------------------------------------------------------

const folder = mkdtempSync(path.join(os.tmpdir(), 'tavrinel-host-'));
const game = spawn(program, ['--host', '127.0.0.1:0', '--no-terminal', '-1', '-n'], {
    cwd: folder,
    env: { ...process.env, TAVRINEL_PUZZLES: puzzles, LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8' },
    stdio: ['ignore', 'pipe', 'pipe'],
});
let printed = '';
let exited = null;
game.stdout.on('data', (d) => {
    printed += d.toString();
});
game.stderr.on('data', (d) => process.stderr.write(d));
game.on('exit', (code, signal) => {
    exited = { code, signal };
});
const overall = setTimeout(() => {
    console.log('not ok - the whole run took too long');
    game.kill('SIGKILL');
    process.exit(1);
}, 240000);

try {
    const link = await until(() => /http:\/\/127\.0\.0\.1:\d+\/#[A-Za-z0-9_-]+/.exec(printed)?.[0], 10000,
                            'the link printed');
    const port = Number(new URL(link).port);
    check(/Listening on 127\.0\.0\.1 only/.test(printed), 'it says it listens on this machine only');

    // The host's device: the first to join. It takes the default name, the
    // first puzzle file, and passes the description, to the guess.
    const host = new Device(link);
    await until(() => host.welcomed(), 3000, 'the host welcomed');
    check(host.welcomed().host === true, 'the first device is the host');
    await until(() => host.last('link'), 3000, 'the link sent to the host');
    check(host.last('link').url === link && host.last('link').qr.size >= 21, 'the host is sent the link and its QR code');
    await until(() => host.shows('Player #1 first name'), 3000, 'the name entry');
    host.send({ t: 'in', d: '\r' });
    await until(() => host.shows('Enter puzzle number'), 3000, 'the chooser');
    host.send({ t: 'in', d: '\r' });
    await until(() => host.shows('Press any key to continue'), 3000, 'the description box');
    host.send({ t: 'in', d: 'x' });
    await until(() => host.shows('Alt - Quit') && host.shows(GuessScreen), 3000, 'the guess screen');

    // How long the game takes to answer the host: F1 opens the help box and a
    // key closes it; the time until the screen shows the change.
    // The host's keys are paced below a device's limit of 30 a second.
    let lastKeyAt = 0;
    async function hostKey(bytes) {
        const wait = lastKeyAt + 45 - Date.now();
        if (wait > 0) await sleep(wait);
        lastKeyAt = Date.now();
        host.send({ t: 'in', d: bytes });
        return lastKeyAt;
    }
    async function hostRoundTrip(limitMs) {
        const opened = await hostKey('\x1bOP');
        await until(() => !host.shows(GuessScreen), limitMs, 'the help box');
        const openMs = Date.now() - opened;
        const closed = await hostKey('x');
        await until(() => host.shows(GuessScreen), limitMs, 'back at the guess');
        return Math.max(openMs, Date.now() - closed);
    }
    check((await hostRoundTrip(2000)) < 2000, 'the host opens and closes Help');

    // --- The page's files, and nothing else ---------------------------------------
    await section('The page files', async () => {
        const base = `http://127.0.0.1:${port}`;
        const root = await fetch(`${base}/`);
        const body = await root.text();
        check(root.status === 200 && root.headers.get('content-type') === 'text/html; charset=utf-8' &&
              body.includes('remote.js'), '/ is the remote page, as HTML');
        check(root.headers.get('x-content-type-options') === 'nosniff' &&
              root.headers.get('referrer-policy') === 'no-referrer' &&
              /default-src 'self'/.test(root.headers.get('content-security-policy') ?? ''),
              'with nosniff, no referrer and a policy of its own origin');
        const script = await fetch(`${base}/xterm/xterm.js`);
        check(script.status === 200 && script.headers.get('content-type') === 'text/javascript; charset=utf-8' &&
              (await script.text()).length > 10000, 'xterm.js is served as JavaScript');
        const statuses = [];
        for (const [what, request] of [
            ['a path off the list', fetch(`${base}/index.html`)],
            ['the socket path without an upgrade', fetch(`${base}/ws`)],
            ['a POST', fetch(`${base}/`, { method: 'POST' })],
            ['a body', fetch(`${base}/`, { method: 'PUT', body: 'x'.repeat(100000) })],
        ]) {
            const response = await request;
            statuses.push(`${what}: ${response.status}`);
        }
        check(statuses.join(', ') === 'a path off the list: 404, ' +
              'the socket path without an upgrade: 400, a POST: 405, a body: 413', statuses.join(', '));
        // A path that climbs out, sent as it is (fetch would tidy it first).
        const raw = await rawClient(port);
        raw.socket.write(`GET /xterm/../../remote.html HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`);
        await until(() => raw.received.includes('\r\n\r\n'), 3000, 'an answer');
        check(raw.received.toString().startsWith('HTTP/1.1 404'), 'a path that climbs out of the folder: 404');
        raw.socket.destroy();
    });

    // --- A wrong Origin, no Origin, a wrong room key, no hello ------------------------------
    await section('A wrong Origin, no Origin', async () => {
        const foreign = new Device(link, { origin: 'http://evil.example' });
        const none = new Device(link, { origin: '' });
        const other = new Device(link, { origin: `http://127.0.0.1:${port + 1}` });
        await until(() => foreign.closed && none.closed && other.closed, 3000, 'the Origins refused');
        check(foreign.httpStatus === 403, 'a foreign Origin is refused (403)');
        check(none.httpStatus === 403, 'no Origin is refused (403)');
        check(other.httpStatus === 403, 'an Origin of another port is refused (403)');
    });

    await section('A wrong room key, no hello', async () => {

        const wrong = new Device(link, { key: link.split('#')[1].slice(0, -1) + 'x' });
        await until(() => wrong.closed, 3000, 'the wrong key closed');
        check(wrong.closed.code === 1008, `a wrong room key is closed with 1008 (${wrong.closed.code})`);
        check(wrong.texts.length === 0 && wrong.screens === 0, 'a wrong room key gets nothing, no screen');

        const silent = new Device(link, { hello: false });
        await until(() => silent.closed, 8000, 'no hello closed');
        check(silent.closed.code === 1008 && silent.texts.length === 0 && silent.screens === 0,
              'a connection without a hello is closed after a few seconds, with nothing sent');
    });

    // --- Sixteen devices, and the seventeenth ---------------------------------------
    await section('Sixteen devices, and the seventeenth', async () => {
        const devices = [];
        for (let i = 0; i < 15; i += 1) devices.push(new Device(link));
        await until(() => devices.every((d) => d.welcomed()), 5000, '15 more devices welcomed');
        check(devices.every((d) => d.screens >= 1 && d.shows(GuessScreen)), 'each of 16 devices has the whole screen');
        const seventeenth = new Device(link);
        await until(() => seventeenth.closed, 3000, 'the 17th closed');
        check(seventeenth.closed.code === 1013 && seventeenth.closed.reason === 'The room is full',
              `the 17th is closed: the room is full (${seventeenth.closed.code} ${seventeenth.closed.reason})`);
        check(!seventeenth.welcomed() && seventeenth.screens === 0, 'the 17th gets no screen');
        devices[0].close();
        await sleep(300);
        const again = new Device(link);
        await until(() => again.welcomed(), 3000, 'a device welcomed once one left');
        check(true, 'once one has gone, another device is welcomed');
        // A change of the screen reaches all of them.
        const before = devices.slice(1).map((d) => d.screens);
        await hostRoundTrip(2000);
        await until(() => devices.slice(1).every((d, i) => d.screens > before[i] && d.shows(GuessScreen)), 3000,
                    'the change at every device');
        check(true, 'a change of the screen reaches every device');
        for (const d of [...devices, again]) d.close();
        await sleep(300);
    });

    // --- A message too large, a flood -------------------------------------------------
    await section('A message too large, a flood', async () => {
        const large = new Device(link);
        await until(() => large.welcomed(), 3000, 'welcomed');
        large.ws.send(JSON.stringify({ t: 'in', d: 'a'.repeat(5000) }));
        await until(() => large.closed, 3000, 'the large message closed');
        check(large.closed.code === 1009, `a message over 4 KB closes with 1009 (${large.closed.code})`);

        const flood = new Device(link);
        await until(() => flood.welcomed(), 3000, 'welcomed');
        // Seated as a player who never has a turn (the game has one player):
    // its keys queue up for a read that never takes them.
    flood.send({ t: 'seat', seat: 2 });
        let sent = 0;
        const message = JSON.stringify({ t: 'in', d: 'abcdefghij'.repeat(300) });
        const pushing = setInterval(() => {
            for (let i = 0; i < 200 && flood.ws.readyState === WebSocket.OPEN && flood.ws.bufferedAmount < (1 << 20);
             i += 1) {
                flood.ws.send(message);
                sent += 1;
            }
        }, 5);
        await sleep(500);
        const times = [];
        for (let i = 0; i < 3; i += 1) times.push(await hostRoundTrip(3000));
        clearInterval(pushing);
        console.log(`# ${sent} messages of 3 KB flooded; the host's round trips meanwhile: ${times.join(', ')} ms`);
        check(Math.max(...times) < 1000, 'during a flood the game answers the host within a second');
        flood.close();
    });

    // --- A device that stops reading ------------------------------------------------
    await section('A device that stops reading', async () => {
        const reader = new Device(link);
        const stalled = new Device(link);
        await until(() => reader.welcomed() && stalled.welcomed(), 3000, 'both welcomed');
        const stalledId = stalled.welcomed().device;
        stalled.send({ t: 'seat', seat: 3 });  // seat 2 is kept a minute for the flood's device, gone
        await until(() => reader.last('seats')?.seats[2].device === stalledId, 3000, 'the seat taken');
        stalled.ws._socket.pause();
        // The host makes the screen change, and change again, as fast as a
        // device's keys may come: the stalled device's queue grows until it
        // is dropped.
        const started = Date.now();
        let dropped = false;
        while (!dropped && Date.now() - started < 30000) {
            await hostRoundTrip(3000);
            dropped = reader.last('seats')?.seats[2].away === true;
        }
        check(dropped, `a device that stops reading is dropped (after ${Date.now() - started} ms and ` +
                   `${reader.screenBytes >> 10} KB sent to the others), its seat kept away`);
        const got = reader.screens;
        const time = await hostRoundTrip(2000);
        check(reader.screens > got && time < 1000, 'the other devices and the host go on as before');
        stalled.close();
        reader.close();
    });

    // --- Raw sockets: broken frames and half-open ones --------------------------------
    await section('Raw sockets: broken frames and half-open ones', async () => {
        // Not HTTP at all.
        const junk = await rawClient(port);
        junk.socket.write(Buffer.from([0x16, 0x03, 0x01, 0x02, 0x00, 0x01, 0x00, 0x01, 0xfc, 0x03, 0x03]));
        junk.socket.write('\r\n\r\n');
        await until(() => junk.ended, 12000, 'junk closed');
        check(true, 'bytes that are no HTTP are answered and closed');

        // A request cut off: held until the idle limit, the game meanwhile unhurt.
        const halfHttp = await rawClient(port);
        halfHttp.socket.write(`GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n`);

        // An upgraded socket, its hello, then half a frame, and nothing more.
        const halfFrame = await rawClient(port);
        halfFrame.socket.write(upgradeRequest(port));
        await until(() => halfFrame.received.includes('101 Switching Protocols'), 3000, 'the upgrade');
        halfFrame.socket.write(frame(1, JSON.stringify({ t: 'hello', room: link.split('#')[1], token: '' })));
        await until(() => halfFrame.received.includes('"welcome"'), 3000, 'welcomed');
        halfFrame.socket.write(Buffer.concat([Buffer.from([0x81, 0x80 | 100, 0, 0, 0, 0]), Buffer.from('{"t":"in"')]));

        // Broken frames: each closes its connection, nothing else.
        const broken = [
            ['an unmasked frame', frame(1, '{"t":"in","d":"a"}', { masked: false })],
            ['a reserved opcode', frame(3, 'x')],
            ['garbage', Buffer.from('\xff\xfe\xfd\xfc garbage \x00\x01\x02', 'latin1')],
            ['a ping in pieces', frame(9, 'p', { fin: false })],
        ];
        for (const [what, bytes] of broken) {
            const raw = await rawClient(port);
            raw.socket.write(upgradeRequest(port));
            await until(() => raw.received.includes('101 Switching Protocols'), 3000, 'the upgrade');
            raw.socket.write(frame(1, JSON.stringify({ t: 'hello', room: link.split('#')[1], token: '' })));
            await until(() => raw.received.includes('"welcome"'), 3000, 'welcomed');
            raw.socket.write(bytes);
            try {
                await until(() => raw.ended, 3000, what);
                check(true, `${what} ends its connection`);
            } catch {
                check(false, `${what} ends its connection`);
                raw.socket.destroy();
            }
        }
        const time = await hostRoundTrip(2000);
        check(time < 1000 && !halfFrame.ended, `with half-open sockets held the game answers the host (${time} ms)`);
        await until(() => halfHttp.ended, 15000, 'the cut-off request closed');
        check(true, 'a request cut off is closed after the idle limit');
        halfFrame.socket.destroy();
    });

    // --- The end after a signal reaches every device --------------------------------
    await section('The end after a signal reaches every device', async () => {
        const watcher = new Device(link);
        await until(() => watcher.welcomed(), 3000, 'welcomed');
        game.kill('SIGTERM');
        await until(() => watcher.closed && host.closed, 3000, 'closed at the end');
        const end = watcher.last('end');
        check(end?.text === 'The game was stopped' && host.last('end')?.text === 'The game was stopped',
              'after a signal every device is told the game was stopped');
        check(watcher.closed.code === 1001, `and closed with 1001 (${watcher.closed.code})`);
        await until(() => exited, 3000, 'the program ended');
        check(exited.code === 143 || exited.signal === 'SIGTERM', `the program ends with status 143 (${exited.code})`);
    });
} catch (e) {
    failures += 1;
    console.log(`not ok - ${e.message}`);
    console.log(printed);
    if (exited) console.log(`# the program ended: status ${exited.code}, signal ${exited.signal}`);
    if (process.env.HOST_TEST_HOLD) {
        console.log(`# holding the program ${game.pid} for a look`);
        await sleep(Number(process.env.HOST_TEST_HOLD));
    }
}

if (exited === null) game.kill('SIGKILL');

// --- The standings at the end reach every device ---------------------------------
// A second game, in a folder with one tiny puzzle file: the host's device
// finds clue 1 and quits, and every device is sent the standings the game
// prints after it has shut down.
await section('The standings at the end', async () => {
    writeFileSync(path.join(folder, 'solo.txt'),
                  'Description: A tiny file\nMode: All Clues\n\nPuzzle\nClue 1: AA\nClue 2: BB\n' +
                  'Clue 3: CC\nClue 4: DD\nSolution: EE\n');
    execFileSync(puzzleTool, ['build', 'solo.txt'], { cwd: folder });
    const second = spawn(program, ['--host', '127.0.0.1:0', '--no-terminal', '-1', '-n', '-p1Ann'], {
        cwd: folder,
        env: { ...process.env, TAVRINEL_PUZZLES: '', LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8' },
        stdio: ['ignore', 'pipe', 'inherit'],
    });
    let out = '';
    let ended = null;
    second.stdout.on('data', (d) => {
        out += d.toString();
    });
    second.on('exit', (code) => {
        ended = { code };
    });
    try {
        const secondLink = await until(() => /http:\/\/127\.0\.0\.1:\d+\/#[A-Za-z0-9_-]+/.exec(out)?.[0], 10000,
                                       'the second link');
        const owner = new Device(secondLink);
        // One file: the chooser takes it, and its description shows.
        await until(() => owner.welcomed(), 3000, 'the owner welcomed');
        const watcher = new Device(secondLink);
        await until(() => watcher.welcomed(), 3000, 'the watcher welcomed');
        await until(() => owner.shows('Press any key to continue'), 3000, 'the description box');
        owner.send({ t: 'in', d: 'x' });
        await until(() => owner.shows(GuessScreen), 3000, 'the guess screen');
        await sleep(100);
        owner.send({ t: 'in', d: 'a' });  // clue 1 found
        await sleep(1500);                // the clue's tones and drawing
        owner.send({ t: 'in', d: '\x1bOQ' });  // F2: Quit
        await until(() => owner.closed && watcher.closed, 5000, 'closed at the end');
        const text = watcher.last('end')?.text ?? '';
        check(text.includes('Ann') && text === owner.last('end')?.text && out.includes(text),
              `every device is sent the standings the game printed (${JSON.stringify(text.slice(0, 60))})`);
        await until(() => ended, 3000, 'the second program ended');
        check(ended.code === 0, `the game ended with status 0 (${ended.code})`);
    } finally {
        if (ended === null) second.kill('SIGKILL');
    }
});

clearTimeout(overall);
rmSync(folder, { recursive: true, force: true });
console.log(failures === 0 ? '# all passed' : `# ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
