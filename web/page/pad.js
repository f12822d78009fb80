// The key pad for a touch screen or a narrow window: the keys the game reads
// besides the screen's hot spots, each sending exactly the bytes xterm.js
// sends for that key on a keyboard, so that the game reads them through its
// own key decoder. Which keys stand on it is the caller's list: the page
// shows those of what the game reads now (KEYS_FOR); a page that plays
// through another (a seated device) may show fewer.

const LETTERS = 'abcdefghijklmnopqrstuvwxyz'.split('');
const DIGITS = '0123456789'.split('');

// Each key: its label, its bytes (or what it does instead), its group, and
// its name for a screen reader. The commands send their F-key (F1 to F8),
// the Escape key a lone ESC, Backspace DEL, as xterm.js does.
export const PAD_KEYS = Object.freeze({
    ...Object.fromEntries(LETTERS.map((c) => [c, { label: c.toUpperCase(), bytes: c, group: 'letters' }])),
    ...Object.fromEntries(DIGITS.map((c) => [c, { label: c, bytes: c, group: 'digits' }])),
    yes: { label: 'Yes', bytes: 'y', group: 'answer' },
    no: { label: 'No', bytes: 'n', group: 'answer' },
    quit: { label: 'Quit', bytes: '\x1bOQ', group: 'commands', name: 'Quit (F2)' },
    next: { label: 'Next', bytes: '\x1bOR', group: 'commands', name: 'Next puzzle (F3)' },
    options: { label: 'Options', bytes: '\x1bOS', group: 'commands', name: 'Options (F4)' },
    puzzles: { label: 'Puzzles', bytes: '\x1b[15~', group: 'commands', name: 'Puzzles: another file (F5)' },
    describe: { label: 'Describe', bytes: '\x1b[17~', group: 'commands', name: 'Describe the file (F6)' },
    save: { label: 'Save', bytes: '\x1b[18~', group: 'commands', name: 'Save (F7)' },
    restore: { label: 'Restore', bytes: '\x1b[19~', group: 'commands', name: 'Restore (F8)' },
    help: { label: 'Help', bytes: '\x1bOP', group: 'commands', name: 'Help (F1)' },
    keyboard: { label: 'Keyboard', action: 'keyboard', group: 'edit', name: "Open the phone's keyboard" },
    escape: { label: 'Esc', bytes: '\x1b', group: 'edit', name: 'Escape' },
    backspace: { label: '\u232b', bytes: '\x7f', group: 'edit', name: 'Backspace' },
    enter: { label: 'Enter', bytes: '\r', group: 'edit', name: 'Enter' },
});

// The groups in the order they stand; in a pad beside the screen the first
// side holds the letters and the answers, the other the rest.
const GROUPS = [['commands', 'second'], ['letters', 'first'], ['answer', 'first'], ['digits', 'second'], ['edit', 'second']];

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
    const sides = {};
    for (const side of ['first', 'second']) {
        sides[side] = document.createElement('div');
        sides[side].className = `pad-side pad-${side}`;
        holder.appendChild(sides[side]);
    }
    const groups = {};
    for (const [group, side] of GROUPS) {
        groups[group] = document.createElement('div');
        groups[group].className = `pad-group pad-${group}`;
        sides[side].appendChild(groups[group]);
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
        groups[key.group].appendChild(button);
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

    function show(ids) {
        const shown = new Set(ids);
        for (const [id, button] of buttons) button.hidden = !shown.has(id);
        for (const element of Object.values(groups)) {
            const count = Array.from(element.children).filter((b) => !b.hidden).length;
            element.hidden = count === 0;
            element.dataset.count = String(count);
        }
    }
    show(keys);
    return { show };
}
