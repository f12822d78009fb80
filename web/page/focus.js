// Where the keys go: to the game, always, unless a text field of the page
// itself has the focus (or the game has ended).
//
// A click or a tap anywhere else (the bar, the notice, the margins, a
// button, the key pad) leaves the focus on the terminal. The page's own
// controls (the bar's buttons, and those of a box the bar opened) are
// reached from the keyboard by Shift+Tab from the terminal, which the game
// drops; Tab stays the game's. On a control, Tab and Shift+Tab move on to the
// next or the one before, and past either end back to the terminal; Escape
// goes back at once; Enter and Space press it; any other key goes to the
// game, as it does from anywhere else the focus may have gone (the page
// itself, when the window comes back).

const NOT_TEXT = new Set(['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit']);
const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock', 'OS']);

// A field of the page's own that takes typed text (xterm.js's textarea is
// the terminal, not one of them).
function isTextField(element, terminalInput) {
    if (!element || element === terminalInput) return false;
    if (element.isContentEditable || element.tagName === 'TEXTAREA' || element.tagName === 'SELECT') return true;
    return element.tagName === 'INPUT' && !NOT_TEXT.has(element.type);
}

const plainTab = (e) => e.key === 'Tab' && !e.ctrlKey && !e.altKey && !e.metaKey;

// Hands a key that arrived elsewhere to the terminal's textarea as if it had
// been pressed there: a copy of the keydown (with its key codes, which
// xterm.js reads) and, for a character that xterm.js takes from the
// keypress, a copy of that.
function forwardKey(textarea, e) {
    const init = {
        key: e.key, code: e.code, location: e.location, repeat: e.repeat,
        ctrlKey: e.ctrlKey, shiftKey: e.shiftKey, altKey: e.altKey, metaKey: e.metaKey,
        bubbles: true, cancelable: true, composed: true,
    };
    const copy = (type, codes) => {
        const event = new KeyboardEvent(type, init);
        for (const [name, value] of Object.entries(codes)) Object.defineProperty(event, name, { value });
        return event;
    };
    const down = copy('keydown', { keyCode: e.keyCode, which: e.which, charCode: 0 });
    textarea.dispatchEvent(down);
    if (down.defaultPrevented || [...e.key].length !== 1 || e.ctrlKey || e.altKey || e.metaKey) return;
    const code = e.key.codePointAt(0);
    textarea.dispatchEvent(copy('keypress', { keyCode: code, which: code, charCode: code }));
}

// `term` is the xterm.js terminal; `controls()` the page's controls that
// the keyboard reaches, in order (those shown and enabled).
export function makeFocus(term, { controls }) {
    const textarea = term.textarea;
    let closed = false;
    const toTerminal = () => {
        if (!closed) term.focus();
    };
    const inEndBox = (element) => !!(element && element.closest && element.closest('#end-box'));
    const reachable = () => controls().filter((c) => !c.disabled && !c.hidden && c.offsetParent !== null);

    // The default of a mousedown (and of the one a tap makes) is to move the
    // focus to what was clicked, or to the page when that takes none.
    document.addEventListener('mousedown', (e) => {
        if (closed || isTextField(e.target, textarea) || inEndBox(e.target)) return;
        e.preventDefault();
        toTerminal();
    }, true);
    window.addEventListener('focus', () => {
        const active = document.activeElement;
        if (!active || active === document.body) toTerminal();
    });

    window.addEventListener('keydown', (e) => {
        if (closed) return;
        const active = document.activeElement;
        if (active === textarea) {
            if (plainTab(e) && e.shiftKey) {
                const list = reachable();
                if (list.length === 0) return;
                e.preventDefault();
                e.stopPropagation();
                list[list.length - 1].focus();
            }
            return;
        }
        if (isTextField(active, textarea) || inEndBox(active)) return;
        const list = reachable();
        const at = list.indexOf(active);
        if (at >= 0) {
            if (plainTab(e)) {
                e.preventDefault();
                const next = at + (e.shiftKey ? -1 : 1);
                if (next < 0 || next >= list.length) toTerminal();
                else list[next].focus();
                return;
            }
            if (e.key === 'Escape') {
                e.preventDefault();
                toTerminal();
                return;
            }
            if (e.key === 'Enter' || e.key === ' ') return;
        }
        if (MODIFIERS.has(e.key)) return;
        e.preventDefault();
        e.stopPropagation();
        toTerminal();
        forwardKey(textarea, e);
    }, true);

    return {
        // At the end of the game: the focus is left where the end box puts it.
        close() {
            closed = true;
        },
    };
}
