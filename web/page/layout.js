// Where the screen, the key pad and the bar stand. Without the pad (a
// desktop window) the screen fills the window above the bar. On a touch
// screen or in a narrow window the pad is shown: in portrait the screen is
// as large as the width allows, at the top, with the pad below it; in
// landscape the pad stands beside the screen, each group of keys split in
// halves left and right, and the screen keeps the whole height above the
// bar as far as the pad's sides leave room.

// A window narrower than this shows the pad whatever its pointer.
const NARROW_PX = 640;
// The least width of each side of a pad beside the screen: half the letters
// in three columns of keys at least 36 px wide (the commands in two).
const SIDE_PX = 3 * 36 + 2 * 3 + 8;

// `touch` says whether the device has a touch screen; `arrange(beside)`
// sets the pad's keys out below or beside the screen (pad.js). `terminal`
// is terminal.js's. Returns apply(), for when what the pad shows has
// changed.
export function makeLayout({ pad, bar }, terminal, { touch, arrange }) {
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
        arrange(beside);
        root.style.setProperty('--bar-height', bar.offsetHeight + 'px');
        const room = height - bar.offsetHeight;
        const ratio = terminal.ratio();
        if (beside) {
            // The screen as wide as the whole height asks, if the sides keep
            // their least width; what is left goes to the sides.
            const screen = Math.max(0, Math.min(room * ratio, width - 2 * SIDE_PX));
            root.style.setProperty('--pad-side-width', Math.floor((width - screen) / 2) + 'px');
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
