// Text from the phone's own keyboard while the game asks for a name or a
// save's suffix.
//
// A phone's keyboard sends no key event for each letter: Android's sends a
// keydown of keyCode 229 ('Unidentified') and the text in a later input
// event, or composes a word (composition events) that it changes while it
// is typed; iOS's sends input events. xterm.js loses letters of the first
// and can send wrong ones for the second. While text is asked the page reads
// the text itself from xterm.js's textarea instead, and xterm.js does not see
// those events: each change of the textarea's value goes to the game as the
// keys that make it, a DEL for each character taken back, then the new ones
// (a line break as Enter). Whole key events (Enter, Backspace on an empty
// field, the keys of a hardware keyboard) stay xterm.js's.
//
// On a touch screen the textarea asks for no on-screen keyboard
// (inputmode="none") except while text is asked, so that a tap on a hot spot
// never opens it.

const TAKES_TEXT = new Set(['text', 'character']);
const COMPOSITION_EVENTS = ['compositionstart', 'compositionupdate', 'compositionend'];

// `term` is the xterm.js terminal, `send(keys)` hands keys to the game,
// `touch` says whether the device has a touch screen.
export function makeTextEntry(term, { send, touch }) {
    const textarea = term.textarea;
    let kind = 'keys';
    // The textarea's value as the game has been sent it.
    let sent = '';

    const asking = () => TAKES_TEXT.has(kind);
    const ours = (e) => asking() && e.target === textarea;

    // Starts afresh: after an Enter, and at each change of what is asked.
    function reset() {
        textarea.value = '';
        sent = '';
    }

    function sendChanges() {
        const value = textarea.value;
        const before = Array.from(sent);
        const now = Array.from(value);
        let same = 0;
        while (same < before.length && same < now.length && before[same] === now[same]) same += 1;
        const typed = now.slice(same).join('');
        const keys = '\x7f'.repeat(before.length - same) + typed.replace(/\r?\n/g, '\r');
        sent = value;
        if (/[\r\n]/.test(typed)) reset();
        if (keys !== '') send(keys);
    }

    // Ahead of xterm.js's own listeners on its textarea: these run on the
    // way down, at the window.
    window.addEventListener('keydown', (e) => {
        if (!ours(e)) return;
        if (e.keyCode === 229 || e.key === 'Unidentified' || e.key === 'Process') {
            e.stopPropagation();
        } else if (e.key === 'Enter') {
            // xterm.js sends it and empties the textarea.
            reset();
        }
    }, true);
    for (const type of COMPOSITION_EVENTS) {
        window.addEventListener(type, (e) => {
            if (!ours(e)) return;
            e.stopPropagation();
            if (type === 'compositionend') sendChanges();
        }, true);
    }
    window.addEventListener('input', (e) => {
        if (!ours(e)) return;
        e.stopPropagation();
        sendChanges();
    }, true);

    // What the textarea asks of an on-screen keyboard, for what is asked
    // now; a focused textarea takes the focus again, for the browser to
    // look at it afresh.
    function askKeyboard() {
        if (!touch) return;
        textarea.setAttribute('inputmode', asking() ? 'text' : 'none');
        textarea.setAttribute('autocapitalize', kind === 'text' ? 'words' : 'off');
        textarea.setAttribute('enterkeyhint', 'done');
        if (document.activeElement === textarea) {
            textarea.blur();
            textarea.focus();
        }
    }
    askKeyboard();

    return {
        // The game reads this kind of input now (seam.js, inputExpected).
        expect(next) {
            if (next === kind) return;
            kind = next;
            reset();
            askKeyboard();
        },
        // The pad sent Enter: a new name starts.
        reset,
        // Opens the phone's keyboard: called in a tap's own handler, where
        // the browser lets a page do that.
        openKeyboard() {
            if (touch) textarea.setAttribute('inputmode', 'text');
            textarea.blur();
            textarea.focus();
        },
    };
}
