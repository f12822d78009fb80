// The game's tones: square waves in Web Audio. Browsers let a page sound
// only after a key or a click, so the context is made then, by wake. Blocked
// or failing audio is silence.
//
// A running context keeps the browser's audio service busy even in silence,
// so the context is suspended once it has been quiet for IDLE_MS. A tone
// asked of a suspended context resumes it and starts when it runs again:
// late by the resume, while its stop, which the game times, comes when the
// game says (a tone stopped before the context runs never starts).

const TONE_LEVEL = 0.06;
const RAMP_S = 0.004;
const BELL_HZ = 800;
const BELL_S = 0.08;
const IDLE_MS = 2000;

// realTones answers with the game's values (seam.js).
const REAL_TONES_NOT_KNOWN_YET = 0;
const REAL_TONES_YES = 1;
const REAL_TONES_NO = 2;

export function makeAudio() {
    let context = null;
    let tone = null;            // the oscillator sounding, with its gain
    let wanted = null;          // { hz } or { bell: true }, asked while the context did not run
    let suspendAsked = false;   // a suspend is asked and no resume since
    let idleTimer = null;
    let allowed = false;        // the context has run once: the browser lets the page sound

    function startTone(hz, at) {
        const osc = context.createOscillator();
        const gain = context.createGain();
        osc.type = 'square';
        osc.frequency.setValueAtTime(hz, at);
        gain.gain.setValueAtTime(0, at);
        gain.gain.linearRampToValueAtTime(TONE_LEVEL, at + RAMP_S);
        osc.connect(gain).connect(context.destination);
        osc.start(at);
        return { osc, gain };
    }
    function stopTone(t, at) {
        t.gain.gain.cancelScheduledValues(at);
        t.gain.gain.setValueAtTime(t.gain.gain.value, at);
        t.gain.gain.linearRampToValueAtTime(0, at + RAMP_S);
        t.osc.stop(at + RAMP_S + 0.002);
        t.osc.onended = () => t.gain.disconnect();
    }
    const running = () => {
        if (context === null || context.state !== 'running') return false;
        allowed = true;
        return !suspendAsked;
    };

    // The context is suspended IDLE_MS from now, unless a tone sounds or
    // waits by then.
    function quietFrom() {
        if (idleTimer !== null) clearTimeout(idleTimer);
        idleTimer = setTimeout(() => {
            idleTimer = null;
            if (tone || wanted || !running()) return;
            suspendAsked = true;
            context.suspend().catch(() => {});
        }, IDLE_MS);
    }

    // Plays what was asked, now that the context runs.
    function whenRunning() {
        if (!running()) return;
        const w = wanted;
        wanted = null;
        try {
            if (w && w.bell) {
                const at = context.currentTime;
                stopTone(startTone(BELL_HZ, at), at + BELL_S);
            } else if (w) {
                tone = startTone(w.hz, context.currentTime);
            }
        } catch {
            tone = null;
        }
        if (!tone) quietFrom();
    }

    // Asks the context to run (after a suspend under way, which the context
    // finishes first); whenRunning follows, by the resume's end or by the
    // change of state, whichever comes first.
    function wakeContext() {
        suspendAsked = false;
        context.resume().then(whenRunning, () => {});
    }

    function play(w) {
        if (!context || context.state === 'closed') return;
        wanted = w;
        if (running()) whenRunning();
        else wakeContext();
    }

    function toneOff() {
        wanted = null;
        if (!tone) return;
        try {
            stopTone(tone, context.currentTime);
        } catch {
            // Nothing to stop.
        }
        tone = null;
        quietFrom();
    }

    return {
        // Called at every key, click and touch: makes the context at the
        // first, and wakes it at each (a key often brings a tone, and a
        // browser may let a context run only from within a key or a click).
        wake() {
            try {
                if (!context) {
                    const Context = window.AudioContext || window.webkitAudioContext;
                    if (!Context) return;
                    context = new Context();
                    context.addEventListener('statechange', whenRunning);
                }
                if (context.state === 'closed') return;
                if (!running()) wakeContext();
                else if (!tone && !wanted) quietFrom();
            } catch {
                context = null;
            }
        },
        toneOn(hz) {
            toneOff();
            if (hz > 0) play({ hz });
        },
        toneOff,
        realTones() {
            if (allowed || running()) return REAL_TONES_YES;
            if (!(window.AudioContext || window.webkitAudioContext)) return REAL_TONES_NO;
            return REAL_TONES_NOT_KNOWN_YET;
        },
        bell() {
            if (!wanted) play({ bell: true });
        },
        // At the end of the game.
        close() {
            toneOff();
            if (idleTimer !== null) clearTimeout(idleTimer);
            idleTimer = null;
            if (context) context.close().catch(() => {});
        },
    };
}
