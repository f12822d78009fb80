// The key pad for a touch screen or a narrow window: the keys the game reads
// besides the screen's hot spots, each sending exactly the bytes xterm.js
// sends for that key on a keyboard, so that the game reads them through its
// own key decoder. Which keys stand on it is the caller's list: the page
// shows those of what the game reads now (KEYS_FOR); a page that plays
// through another (a seated device) may show fewer.

const LETTERS = 'abcdefghijklmnopqrstuvwxyz'.split('');
const DIGITS = '0123456789'.split('');

// Each key: its label, its bytes (or what it does instead), its group, the
// half of its group it stands in on a pad split beside the screen (1 on the
// left, 2 on the right), and its name for a screen reader. The commands send
// their F-key (F1 to F8), the Escape key a lone ESC, Backspace DEL, as
// xterm.js does.
const leftHalf = (c, all) => (all.indexOf(c) < all.length / 2 ? 1 : 2);
export const PAD_KEYS = Object.freeze({
    ...Object.fromEntries(LETTERS.map((c) => [c, { label: c.toUpperCase(), bytes: c, group: 'letters', half: leftHalf(c, LETTERS) }])),
    ...Object.fromEntries(DIGITS.map((c) => [c, { label: c, bytes: c, group: 'digits', half: leftHalf(c, DIGITS) }])),
    yes: { label: 'Yes', bytes: 'y', group: 'answer', half: 1 },
    no: { label: 'No', bytes: 'n', group: 'answer', half: 2 },
    quit: { label: 'Quit', bytes: '\x1bOQ', group: 'commands', half: 1, name: 'Quit (F2)' },
    next: { label: 'Next', bytes: '\x1bOR', group: 'commands', half: 1, name: 'Next puzzle (F3)' },
    options: { label: 'Options', bytes: '\x1bOS', group: 'commands', half: 1, name: 'Options (F4)' },
    puzzles: { label: 'Puzzles', bytes: '\x1b[15~', group: 'commands', half: 1, name: 'Puzzles: another file (F5)' },
    describe: { label: 'Describe', bytes: '\x1b[17~', group: 'commands', half: 2, name: 'Describe the file (F6)' },
    save: { label: 'Save', bytes: '\x1b[18~', group: 'commands', half: 2, name: 'Save (F7)' },
    restore: { label: 'Restore', bytes: '\x1b[19~', group: 'commands', half: 2, name: 'Restore (F8)' },
    help: { label: 'Help', bytes: '\x1bOP', group: 'commands', half: 2, name: 'Help (F1)' },
    keyboard: { label: 'Keyboard', action: 'keyboard', group: 'edit', half: 1, name: "Open the phone's keyboard" },
    escape: { label: 'Esc', bytes: '\x1b', group: 'edit', half: 1, name: 'Escape' },
    backspace: { label: '\u232b', bytes: '\x7f', group: 'edit', half: 2, name: 'Backspace' },
    enter: { label: 'Enter', bytes: '\r', group: 'edit', half: 2, name: 'Enter' },
});

// The groups, in the order they stand on a pad below the screen, and on
// each side of a pad beside it, from the top.
const GROUPS = ['commands', 'letters', 'answer', 'digits', 'edit'];

const COMMANDS = ['quit', 'next', 'options', 'puzzles', 'describe', 'save', 'restore', 'help'];

// The keys for each kind of input the game says it reads (seam.js,
// inputExpected). A name or a suffix comes from the phone's keyboard
// (`keyboard` opens it); a name takes no Escape, which it would keep as a
// character.
export const KEYS_FOR = Object.freeze({
    keys: [...COMMANDS, ...LETTERS, 'escape', 'backspace', 'enter'],
    text: ['keyboard', 'backspace', 'enter'],
    character: [...LETTERS, ...DIGITS, 'keyboard', 'escape', 'enter'],
    yesno: ['yes', 'no'],
    number: [...DIGITS, 'escape', 'backspace', 'enter'],
});

// Makes the pad in `holder`: every key of PAD_KEYS, those of `keys` shown.
// A key pressed calls send(bytes), or action(name) for a key that sends
// nothing of its own (the keyboard). Pressing a key never takes the focus
// from where it is (the terminal, where the phone's keyboard types).
export function makePad(holder, { keys = [], send, action = () => {} }) {
    // Two sides, each with a place for every group: a pad below the screen
    // uses the first side's, a pad beside it both (arrange).
    const places = { 1: {}, 2: {} };
    for (const half of [1, 2]) {
        const side = document.createElement('div');
        side.className = `pad-side pad-${half === 1 ? 'first' : 'second'}`;
        for (const group of GROUPS) {
            const place = document.createElement('div');
            place.className = `pad-group pad-${group}`;
            places[half][group] = place;
            side.appendChild(place);
        }
        holder.appendChild(side);
    }
    const buttons = new Map();
    for (const [id, key] of Object.entries(PAD_KEYS)) {
        const button = document.createElement('button');
        button.type = 'button';
        button.tabIndex = -1;
        button.className = 'pad-key';
        button.dataset.key = id;
        button.textContent = key.label;
        if (key.name) button.setAttribute('aria-label', key.name);
        buttons.set(id, button);
    }
    // The press acts on click; the mousedown before it (also the one a tap
    // makes) must not move the focus.
    holder.addEventListener('mousedown', (e) => e.preventDefault());
    holder.addEventListener('click', (e) => {
        const button = e.target.closest && e.target.closest('button.pad-key');
        if (!button || button.hidden) return;
        const key = PAD_KEYS[button.dataset.key];
        if (key.action) action(key.action);
        else send(key.bytes);
    });

    // Each place hidden when it shows no key, and told how many it shows.
    function count() {
        for (const half of [1, 2]) {
            for (const place of Object.values(places[half])) {
                const shown = Array.from(place.children).filter((b) => !b.hidden).length;
                place.hidden = shown === 0;
                place.dataset.count = String(shown);
            }
        }
    }
    let split = null;
    // Beside the screen (true) each group is split in its halves, one on
    // each side; below it (false) each stands whole.
    function arrange(beside) {
        if (split === beside) return;
        split = beside;
        for (const [id, button] of buttons) {
            const key = PAD_KEYS[id];
            places[beside ? key.half : 1][key.group].appendChild(button);
        }
        count();
    }
    function show(ids) {
        const shown = new Set(ids);
        for (const [id, button] of buttons) button.hidden = !shown.has(id);
        count();
    }
    arrange(false);
    show(keys);
    return { show, arrange };
}
