// Where the screen, the key pad and the bar stand. Without the pad (a
// desktop window) the screen fills the window above the bar. On a touch
// screen or in a narrow window the pad is shown: in portrait the screen is
// as large as the width allows, at the top, with the pad below it; in
// landscape the pad stands beside the screen, split left and right, and the
// screen keeps the whole height above the bar as far as the pad leaves room.

// A window narrower than this shows the pad whatever its pointer.
const NARROW_PX = 640;
// The least width of the two sides of a pad beside the screen: the letters
// in four columns, the commands in two (each key at least 38 px wide).
const FIRST_SIDE_PX = 4 * 38 + 3 * 4 + 8;
const SECOND_SIDE_PX = 2 * 64 + 4 + 8;

// `touch` says whether the device has a touch screen. `terminal` is
// terminal.js's. Returns apply(), for when what the pad shows has changed.
export function makeLayout({ stage, pad, bar }, terminal, { touch }) {
    const root = document.documentElement;
    const body = document.body;

    function apply() {
        const width = window.innerWidth;
        const height = window.innerHeight;
        const withPad = touch || width < NARROW_PX;
        const beside = withPad && width > height;
        body.classList.toggle('with-pad', withPad);
        body.classList.toggle('pad-beside', beside);
        body.classList.toggle('pad-below', withPad && !beside);
        root.style.setProperty('--bar-height', bar.offsetHeight + 'px');
        const room = height - bar.offsetHeight;
        const ratio = terminal.ratio();
        if (beside) {
            // The screen as wide as the whole height asks, if the sides keep
            // their least width; what is left goes to the sides.
            const screen = Math.max(0, Math.min(room * ratio, width - FIRST_SIDE_PX - SECOND_SIDE_PX));
            const spare = (width - screen - FIRST_SIDE_PX - SECOND_SIDE_PX) / 2;
            root.style.setProperty('--pad-first-width', Math.floor(FIRST_SIDE_PX + spare) + 'px');
            root.style.setProperty('--pad-second-width', Math.floor(SECOND_SIDE_PX + spare) + 'px');
        } else if (withPad) {
            // The pad at its own height above the bar; the screen as high as
            // the width allows in the rest, at the top, where it stays
            // whatever the pad shows.
            const screen = Math.max(0, Math.min(width / ratio, room - pad.offsetHeight));
            root.style.setProperty('--stage-height', Math.floor(screen) + 'px');
        }
        terminal.fit();
    }

    let queued = false;
    const later = () => {
        if (queued) return;
        queued = true;
        requestAnimationFrame(() => {
            queued = false;
            apply();
        });
    };
    window.addEventListener('resize', later);
    // The bar grows when its notice takes more lines.
    if (window.ResizeObserver) new ResizeObserver(later).observe(bar);
    apply();
    // The font may come in after the first measure; measure again then.
    if (document.fonts && document.fonts.ready) document.fonts.ready.then(apply, () => {});
    return { apply };
}
