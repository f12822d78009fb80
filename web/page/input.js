// Input for the game: the keys the game uses kept from the browser, and what
// the terminal sends for keys, pastes and clicks (and the page's key pad
// and the phone's keyboard for theirs), queued until the game takes it.
// Where the focus goes is focus.js's.

// The length, in UTF-16 units, of the longest start of `text` made of
// whole characters that takes at most `limit` bytes of UTF-8.
export function fittingStart(text, limit) {
    let used = 0;
    let end = 0;
    while (end < text.length) {
        const code = text.codePointAt(end);
        const width = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (used + width > limit) break;
        used += width;
        end += code >= 0x10000 ? 2 : 1;
    }
    return end;
}

// Keys the game uses that the browser would take for itself: F1 to F10,
// Ctrl+letter and Alt+letter. Ctrl+Shift and Ctrl+Alt combinations are left
// alone.
function isGameKey(e) {
    const f = /^F([0-9]{1,2})$/.exec(e.key);
    if (f) {
        const n = Number(f[1]);
        return n >= 1 && n <= 10;
    }
    const letter = /^Key[A-Z]$/.test(e.code);
    if (letter && e.ctrlKey && !e.altKey && !e.metaKey && !e.shiftKey) return true;
    if (letter && e.altKey && !e.ctrlKey && !e.metaKey) return true;
    return false;
}

// The input of the terminal `term` for the game, whose memory `memory()`
// gives (it moves when it grows). `onGesture` is called at every key, click
// and touch, before anything else sees it.
export function makeInput(term, { memory, onGesture }) {
    let closed = false;
    let pending = '';
    let waiters = [];
    const wakeWaiters = () => {
        const ws = waiters;
        waiters = [];
        for (const w of ws) w();
    };

    const hasFocus = () => document.activeElement === term.textarea;
    const focus = () => {
        if (!closed) term.focus();
    };

    // xterm.js would send F11 and F12 as keys too and keep them from the
    // browser: the game has no use for them, the browser does.
    term.attachCustomKeyEventHandler((e) => e.key !== 'F11' && e.key !== 'F12');
    // Called before xterm.js sees the key, which still turns it into the
    // bytes a terminal sends.
    window.addEventListener('keydown', (e) => {
        onGesture();
        if (!hasFocus()) return;
        if (isGameKey(e)) e.preventDefault();
        // A lone Alt would open the browser's menu bar in some browsers.
        else if (e.key === 'Alt') e.preventDefault();
    }, true);
    window.addEventListener('keyup', (e) => {
        if (hasFocus() && e.key === 'Alt') e.preventDefault();
    }, true);
    window.addEventListener('mousedown', () => onGesture(), true);
    window.addEventListener('touchstart', () => onGesture(), { capture: true, passive: true });

    function deliver(text) {
        if (closed || text === '') return;
        pending += text;
        wakeWaiters();
    }
    term.onData(deliver);
    term.onBinary(deliver);

    const utf8 = new TextEncoder();
    return {
        focus,
        // Keys from elsewhere than the terminal (the key pad, the phone's
        // keyboard), as the bytes a terminal sends for them.
        send: deliver,
        // Moves what the terminal sent into the game's memory at `pointer`
        // as UTF-8: whole characters, at most `size` bytes and nothing after
        // them. Returns the number of bytes; the rest waits for the next call.
        take(pointer, size) {
            const taken = fittingStart(pending, size);
            if (taken === 0) return 0;
            const bytes = utf8.encode(pending.slice(0, taken));
            pending = pending.slice(taken);
            memory().set(bytes, pointer);
            return bytes.length;
        },
        // Resolves when input waits, after `ms` (never when negative), or
        // when the input is closed.
        wait(ms) {
            if (pending !== '' || closed) return Promise.resolve();
            return new Promise((resolve) => {
                let timer = null;
                const done = () => {
                    if (timer !== null) clearTimeout(timer);
                    resolve();
                };
                waiters.push(done);
                if (ms >= 0) {
                    timer = setTimeout(() => {
                        timer = null;
                        waiters = waiters.filter((w) => w !== done);
                        resolve();
                    }, ms);
                }
            });
        },
        // At the end of the game: nothing more is taken, and every wait
        // ends.
        close() {
            closed = true;
            wakeWaiters();
        },
    };
}
