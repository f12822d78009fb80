// The page hidden (another tab in front, the window minimised): the players
// cannot see the screen, so the game holds still, as the terminal game does
// while it is suspended (Ctrl+Z). The game leaves the hidden time out of its
// clocks (suspendedMs), so that the elapsed seconds and a guess's time limit
// stand still; its pauses wait until the page is seen again (sleep); and a
// tone that sounds stops meanwhile and sounds on after (quietWhileHidden).

const hiddenNow = () => document.visibilityState === 'hidden';

export function makeHiddenTime() {
    let total = 0;
    let since = hiddenNow() ? performance.now() : null;
    let onShown = [];
    const watchers = [];
    document.addEventListener('visibilitychange', () => {
        if (hiddenNow()) {
            if (since === null) since = performance.now();
        } else if (since !== null) {
            total += performance.now() - since;
            since = null;
            const waiting = onShown;
            onShown = [];
            for (const resolve of waiting) resolve();
        }
        for (const watch of watchers) watch(hiddenNow());
    });

    return {
        // Milliseconds in all that the page has been hidden, until now, on
        // the clock of performance.now() (the game's monotonic clock).
        suspendedMs: () => total + (since === null ? 0 : performance.now() - since),
        // Resolves after `ms` milliseconds; when the page is hidden then,
        // once it is seen again.
        sleep: (ms) => new Promise((resolve) => {
            setTimeout(() => {
                if (hiddenNow()) onShown.push(resolve);
                else resolve();
            }, Math.max(0, ms));
        }),
        // The tones of `audio` (audio.js), silent while the page is hidden:
        // a tone that sounds when it is hidden stops, and sounds again when
        // it is seen, if the game has not stopped it meanwhile.
        quietWhileHidden(audio) {
            let toneHz = 0;
            watchers.push((hidden) => {
                if (toneHz === 0) return;
                if (hidden) audio.toneOff();
                else audio.toneOn(toneHz);
            });
            return {
                ...audio,
                toneOn(hz) {
                    toneHz = hz;
                    if (hiddenNow()) audio.toneOff();
                    else audio.toneOn(hz);
                },
                toneOff() {
                    toneHz = 0;
                    audio.toneOff();
                },
                bell() {
                    if (!hiddenNow()) audio.bell();
                },
            };
        },
    };
}
