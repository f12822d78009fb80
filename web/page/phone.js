// The page on a touch screen or in a narrow window: the key pad with the
// keys of what the game reads now, the phone's own keyboard for a name or a
// suffix, and the layout that leaves the pad its room.

import { makePad, KEYS_FOR } from './pad.js';
import { makeTextEntry } from './textentry.js';
import { makeLayout } from './layout.js';

const hasTouchScreen = () =>
    (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) || navigator.maxTouchPoints > 0;

// `elements`: the pad's holder and the bar.
// `terminal` is terminal.js's, `input` input.js's.
export function makePhone(elements, { terminal, input }) {
    const touch = hasTouchScreen();
    const text = makeTextEntry(terminal.term, { send: input.send, touch });
    // Without a touch screen there is a keyboard at hand already.
    const keysFor = (kind) => (KEYS_FOR[kind] || KEYS_FOR.keys).filter((id) => touch || id !== 'keyboard');
    const pad = makePad(elements.pad, {
        keys: keysFor('keys'),
        send(bytes) {
            input.send(bytes);
            if (bytes === '\r') text.reset();
        },
        action(name) {
            if (name === 'keyboard') text.openKeyboard();
        },
    });
    const layout = makeLayout(elements, terminal, { touch, arrange: pad.arrange });
    return {
        // The game reads this kind of input now (seam.js, inputExpected).
        expect(kind) {
            pad.show(keysFor(kind));
            text.expect(kind);
            layout.apply();
        },
        // At the end of the game: the pad sends nothing more.
        close() {
            pad.show([]);
            layout.apply();
        },
    };
}
