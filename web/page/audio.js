// The game's tones: square waves in Web Audio. Browsers let a page sound
// only after a key or a click, so the context is made (or resumed) then, by
// wake. Blocked or failing audio is silence.

const TONE_LEVEL = 0.06;
const RAMP_S = 0.004;
const BELL_HZ = 800;
const BELL_S = 0.08;

// realTones answers with the game's values (seam.js).
const REAL_TONES_NOT_KNOWN_YET = 0;
const REAL_TONES_YES = 1;
const REAL_TONES_NO = 2;

export function makeAudio() {
    let context = null;
    let tone = null;
    let allowed = false;  // the context has run once: the browser lets the page sound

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
        const now = context !== null && context.state === 'running';
        if (now) allowed = true;
        return now;
    };

    function toneOff() {
        if (!tone) return;
        try {
            stopTone(tone, context.currentTime);
        } catch {
            // Nothing to stop.
        }
        tone = null;
    }

    return {
        // Called at every key, click and touch.
        wake() {
            try {
                if (!context) {
                    const Context = window.AudioContext || window.webkitAudioContext;
                    if (!Context) return;
                    context = new Context();
                }
                if (context.state === 'suspended') context.resume().catch(() => {});
            } catch {
                context = null;
            }
        },
        toneOn(hz) {
            toneOff();
            if (!running() || !(hz > 0)) return;
            try {
                tone = startTone(hz, context.currentTime);
            } catch {
                tone = null;
            }
        },
        toneOff,
        realTones() {
            if (allowed || running()) return REAL_TONES_YES;
            if (!(window.AudioContext || window.webkitAudioContext)) return REAL_TONES_NO;
            return REAL_TONES_NOT_KNOWN_YET;
        },
        bell() {
            if (!running()) return;
            try {
                const at = context.currentTime;
                stopTone(startTone(BELL_HZ, at), at + BELL_S);
            } catch {
                // Silence.
            }
        },
        // At the end of the game.
        close() {
            toneOff();
            if (context) context.close().catch(() => {});
        },
    };
}
