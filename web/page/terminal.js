// The terminal: an xterm.js terminal of 80x25 cells, its font scaled so that
// the cells fill the room the page gives them (fit, which the page's layout
// calls whenever that room changes).

export const COLUMNS = 80;
export const ROWS = 25;

const SMALLEST_FONT = 4;
const FONT_STEP = 0.5;

// Makes the terminal in `holder`, sized to the room of `stage`.
// xterm.js is loaded before the page's modules (index.html) as a plain
// script, which gives its class as window.Terminal.
export function makeTerminal(stage, holder) {
    const term = new window.Terminal({
        cols: COLUMNS,
        rows: ROWS,
        scrollback: 0,
        cursorBlink: false,
        cursorStyle: 'underline',
        cursorInactiveStyle: 'underline',
        fontFamily: '"DejaVu Sans Mono", "Liberation Mono", "Noto Mono", monospace',
        fontSize: 16,
        lineHeight: 1,
        letterSpacing: 0,
        macOptionIsMeta: true,
        altClickMovesCursor: false,
        rightClickSelectsWord: false,
        drawBoldTextInBrightColors: false,
        smoothScrollDuration: 0,
        theme: { background: '#000000', foreground: '#AAAAAA', cursor: '#AAAAAA' },
    });
    term.open(holder);
    const screenElement = () => term.element.querySelector('.xterm-screen') || term.element;

    // Measures the screen at the present font size, scales the font by the
    // room there is, then steps down until the 80x25 cells fit. The cell
    // count never changes.
    function fitFont() {
        const roomW = stage.clientWidth;
        const roomH = stage.clientHeight;
        if (roomW <= 0 || roomH <= 0) return;
        const fits = () => {
            const r = screenElement().getBoundingClientRect();
            return r.width <= roomW && r.height <= roomH && r.width > 0;
        };
        let size = term.options.fontSize;
        const r = screenElement().getBoundingClientRect();
        if (r.width > 0 && r.height > 0) {
            const scale = Math.min(roomW / r.width, roomH / r.height);
            size = Math.max(SMALLEST_FONT, Math.floor(size * scale / FONT_STEP) * FONT_STEP);
        }
        term.options.fontSize = size;
        while (!fits() && size > SMALLEST_FONT) {
            size -= FONT_STEP;
            term.options.fontSize = size;
        }
    }
    fitFont();

    term.element.addEventListener('contextmenu', (e) => e.preventDefault());

    return {
        term,
        // Fits the font to the room of the stage as it is now.
        fit: fitFont,
        // The screen's width over its height at the present font: what a
        // layout needs to know how much room the screen can fill.
        ratio() {
            const r = screenElement().getBoundingClientRect();
            return r.width > 0 && r.height > 0 ? r.width / r.height : COLUMNS * 0.6 / (ROWS * 1.2);
        },
        write: (text) => term.write(text),
        // At the end of the game: no more input, and the screen stays as the
        // game left it, without a cursor.
        close() {
            term.options.disableStdin = true;
            term.write('\x1b[?25l');
            term.blur();
        },
    };
}
