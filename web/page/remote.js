// A first remote page for the host mode (docs/architecture.md, "The
// WebSocket protocol"): the game's screen from the host, the keys and clicks
// of xterm.js sent back, and a bar to sit as a player or watch. The room key
// is the address's fragment; the device token stays in sessionStorage, so
// that a reload gets the seat back.

import { makeTerminal } from './terminal.js';

const $ = (id) => document.getElementById(id);
const terminal = makeTerminal($('stage'), $('terminal'));
const notice = $('notice');
const room = location.hash.slice(1);
const socketUrl = new URL('ws', location.href);
socketUrl.protocol = location.protocol === 'https:' ? 'wss:' : 'ws:';

const socket = new WebSocket(socketUrl);
socket.binaryType = 'arraybuffer';
let mine = { device: 0, seat: 0 };

const send = (message) => {
    if (socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
};

function showSeats(seats) {
    const bar = $('seats');
    bar.textContent = '';
    const button = (label, seat, pressed) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.tabIndex = -1;
        b.textContent = label;
        b.setAttribute('aria-pressed', String(pressed));
        b.addEventListener('click', () => send({ t: 'seat', seat }));
        bar.append(b);
    };
    seats.seats.forEach((s, i) => {
        const name = s.name ? ` (${s.name})` : '';
        button(`Player ${i + 1}${name}`, i + 1, s.device === mine.device && mine.device !== 0);
    });
    button('Watch', 0, !seats.seats.some((s) => s.device === mine.device));
}

socket.addEventListener('open', () => {
    send({ t: 'hello', room, token: sessionStorage.getItem('tavrinel-token') || '' });
});
socket.addEventListener('message', (event) => {
    if (typeof event.data !== 'string') {
        terminal.term.write(new Uint8Array(event.data));
        return;
    }
    const message = JSON.parse(event.data);
    switch (message.t) {
    case 'welcome':
        sessionStorage.setItem('tavrinel-token', message.token);
        mine = { device: message.device, seat: message.seat };
        break;
    case 'seats': showSeats(message); break;
    case 'state': notice.textContent = message.paused ? 'The host has paused the game' : ''; break;
    case 'notice': notice.textContent = message.text; break;
    case 'link': notice.textContent = message.url; break;
    case 'end': notice.textContent = message.text || 'The game has ended.'; break;
    default: break;
    }
});
socket.addEventListener('close', (event) => {
    if (event.code !== 1001) notice.textContent = event.reason || 'The connection to the host is gone.';
    terminal.close();
});
terminal.term.onData((data) => send({ t: 'in', d: data }));
terminal.term.onBinary((data) => send({ t: 'in', d: data }));
terminal.term.focus();
