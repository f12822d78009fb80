// The page around the game: an xterm.js terminal of 80x25 cells scaled to the
// window, the services the web backend of the game calls (Module.tavWeb), the
// game's file system (the bundled puzzles, and the user's saves and puzzles
// kept in IndexedDB), the command line from the address, and the way to add a
// puzzle file of one's own. Then it loads the game (tavrinel.js).
'use strict';

var Module = (function () {
    const COLS = 80;
    const ROWS = 25;
    const HOME = '/home/web_user';
    const USER_DATA = HOME + '/.local/share/tavrinel';
    const SAVES = USER_DATA + '/saves';
    const USER_PUZZLES = USER_DATA + '/puzzles';
    const BUNDLED_PUZZLES = '/usr/share/tavrinel/puzzles';
    const MAX_ADDED_FILE = 4 * 1024 * 1024;

    const $ = (id) => document.getElementById(id);

    // ---- The terminal ----

    const term = new Terminal({
        cols: COLS,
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
    const stage = $('stage');
    const holder = $('terminal');
    term.open(holder);
    window.tavTerm = term;

    const screenElement = () => term.element.querySelector('.xterm-screen') || term.element;

    // The size of the cells follows the window: measure the screen at the
    // present font size, scale the font by the room there is, then step down
    // until the 80x25 cells fit. The cell count never changes.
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
            size = Math.max(4, Math.floor(size * scale * 2) / 2);
        }
        term.options.fontSize = size;
        while (!fits() && size > 4) {
            size -= 0.5;
            term.options.fontSize = size;
        }
    }
    let resizeQueued = false;
    window.addEventListener('resize', () => {
        if (resizeQueued) return;
        resizeQueued = true;
        requestAnimationFrame(() => {
            resizeQueued = false;
            fitFont();
        });
    });
    fitFont();
    // The font may come in after the first measure; measure again then.
    if (document.fonts && document.fonts.ready) document.fonts.ready.then(fitFont, () => {});

    term.element.addEventListener('contextmenu', (e) => e.preventDefault());

    // ---- Focus and the browser's own keys ----

    const hasFocus = () => document.activeElement === term.textarea;
    let gameOver = false;
    const refocus = () => {
        if (!gameOver) term.focus();
    };
    document.addEventListener('mouseup', (e) => {
        if (e.target.closest && e.target.closest('#bar, #end-box')) return;
        refocus();
    });
    window.addEventListener('focus', refocus);

    // Keys the game uses that the browser would take for itself: F1 to F10,
    // Ctrl+letter and Alt+letter. Called before xterm.js sees the key, which
    // still turns it into the bytes a terminal sends. F11 and F12 stay the
    // browser's. Ctrl+Shift and Ctrl+Alt combinations are left alone.
    function isGameKey(e) {
        const f = /^F([0-9]{1,2})$/.exec(e.key);
        if (f) {
            const n = Number(f[1]);
            return n >= 1 && n <= 10;
        }
        const letter = /^Key[A-Z]$/.test(e.code);
        if (letter && e.ctrlKey && !e.altKey && !e.metaKey && !e.shiftKey) return true;
        if (letter && e.altKey && !e.ctrlKey && !e.metaKey) return true;
        return false;
    }
    // xterm.js would send F11 and F12 as keys too and keep them from the
    // browser: the game has no use for them, the browser does.
    term.attachCustomKeyEventHandler((e) => e.key !== 'F11' && e.key !== 'F12');
    window.addEventListener('keydown', (e) => {
        wakeAudio();
        if (!hasFocus()) return;
        if (isGameKey(e)) e.preventDefault();
        // A lone Alt would open the browser's menu bar in some browsers.
        else if (e.key === 'Alt') e.preventDefault();
    }, true);
    window.addEventListener('keyup', (e) => {
        if (hasFocus() && e.key === 'Alt') e.preventDefault();
    }, true);
    window.addEventListener('mousedown', () => wakeAudio(), true);
    window.addEventListener('touchstart', () => wakeAudio(), { capture: true, passive: true });

    // ---- Input for the game ----

    let pending = '';
    let waiters = [];
    function deliver(text) {
        if (gameOver || text === '') return;
        pending += text;
        const ws = waiters;
        waiters = [];
        for (const w of ws) w();
    }
    term.onData(deliver);
    term.onBinary(deliver);

    function waitInput(ms) {
        if (pending !== '' || gameOver) return Promise.resolve();
        return new Promise((resolve) => {
            let timer = null;
            const done = () => {
                if (timer !== null) clearTimeout(timer);
                resolve();
            };
            waiters.push(done);
            if (ms >= 0) {
                timer = setTimeout(() => {
                    timer = null;
                    waiters = waiters.filter((w) => w !== done);
                    resolve();
                }, ms);
            }
        });
    }

    // ---- Sound ----

    // Browsers let a page sound only after a key or a click: the context is
    // made (or resumed) then. Blocked or failing audio is silence.
    let audio = null;
    let tone = null;
    const TONE_LEVEL = 0.06;
    const RAMP = 0.004;
    function wakeAudio() {
        try {
            if (!audio) {
                const Ctx = window.AudioContext || window.webkitAudioContext;
                if (!Ctx) return;
                audio = new Ctx();
            }
            if (audio.state === 'suspended') audio.resume().catch(() => {});
        } catch {
            audio = null;
        }
    }
    function startTone(hz, at) {
        const osc = audio.createOscillator();
        const gain = audio.createGain();
        osc.type = 'square';
        osc.frequency.setValueAtTime(hz, at);
        gain.gain.setValueAtTime(0, at);
        gain.gain.linearRampToValueAtTime(TONE_LEVEL, at + RAMP);
        osc.connect(gain).connect(audio.destination);
        osc.start(at);
        return { osc, gain };
    }
    function stopTone(t, at) {
        t.gain.gain.cancelScheduledValues(at);
        t.gain.gain.setValueAtTime(t.gain.gain.value, at);
        t.gain.gain.linearRampToValueAtTime(0, at + RAMP);
        t.osc.stop(at + RAMP + 0.002);
        t.osc.onended = () => t.gain.disconnect();
    }
    function toneOn(hz) {
        toneOff();
        if (!audio || audio.state !== 'running' || !(hz > 0)) return;
        try {
            tone = startTone(hz, audio.currentTime);
        } catch {
            tone = null;
        }
    }
    function toneOff() {
        if (!tone) return;
        try {
            stopTone(tone, audio.currentTime);
        } catch {
            // Nothing to stop.
        }
        tone = null;
    }
    function bell() {
        if (!audio || audio.state !== 'running') return;
        try {
            const at = audio.currentTime;
            stopTone(startTone(800, at), at + 0.08);
        } catch {
            // Silence.
        }
    }

    // ---- Notices, messages and the end ----

    const messages = [];
    let noticeTimer = null;
    function notice(text, kind) {
        const n = $('notice');
        n.textContent = text;
        n.className = kind || '';
        if (noticeTimer !== null) clearTimeout(noticeTimer);
        noticeTimer = setTimeout(() => {
            noticeTimer = null;
            n.textContent = '';
            n.className = '';
        }, 20000);
    }
    function print(text, isError) {
        messages.push({ text: String(text), isError: !!isError });
    }
    function ended(status) {
        if (gameOver) return;
        gameOver = true;
        toneOff();
        if (audio) audio.close().catch(() => {});
        const ws = waiters;
        waiters = [];
        for (const w of ws) w();
        term.options.disableStdin = true;
        // The screen stays as the game left it, without a cursor.
        term.write('\x1b[?25l');
        term.blur();
        $('add-file').disabled = true;
        const box = $('end-box');
        const text = messages.map((m) => m.text.replace(/\n+$/, '')).join('\n');
        if (text !== '') {
            $('end-messages').textContent = text;
            $('end-messages').hidden = false;
        }
        if (status !== 0) {
            $('end-status').textContent = 'Exit status: ' + status;
            $('end-status').hidden = false;
        }
        box.hidden = false;
        $('play-again').focus();
    }
    $('play-again').addEventListener('click', () => location.reload());

    // ---- Files ----

    let persistent = false;
    let syncChain = Promise.resolve();
    const fs = () => Module.FS || window.FS;

    // Stores the persistent folders in IndexedDB, one store at a time.
    function keepFiles() {
        if (!persistent) return Promise.resolve(false);
        const run = () => new Promise((resolve) => {
            try {
                fs().syncfs(false, (err) => resolve(!err));
            } catch {
                resolve(false);
            }
        });
        const p = syncChain.then(run, run);
        syncChain = p.then(() => undefined, () => undefined);
        return p;
    }

    // The game's answer to whether its chooser can list a file of this name:
    // '' or why not. Called straight, not through ccall: ccall made while the
    // game is suspended in a wait would hand back a promise of the game's end.
    function puzzleNameProblem(name) {
        const size = Module.lengthBytesUTF8(name) + 1;
        const ptr = Module._malloc(size);
        try {
            Module.stringToUTF8(name, ptr, size);
            return Module.UTF8ToString(Module._tav_web_puzzle_name_problem(ptr));
        } finally {
            Module._free(ptr);
        }
    }

    // Adds puzzle files the player chose or dropped to the user's puzzle
    // folder, where the chooser finds them.
    async function addFiles(files) {
        for (const file of Array.from(files)) {
            if (gameOver) break;
            if (!running) {
                notice('The game is still loading: add ' + file.name + ' again in a moment.', 'refused');
                continue;
            }
            const problem = puzzleNameProblem(file.name);
            if (problem !== '') {
                notice(problem, 'refused');
                continue;
            }
            if (file.size > MAX_ADDED_FILE) {
                notice(file.name + ' is not added: it is larger than any puzzle file can be.', 'refused');
                continue;
            }
            let bytes;
            try {
                bytes = new Uint8Array(await file.arrayBuffer());
            } catch {
                notice(file.name + ' could not be read.', 'refused');
                continue;
            }
            try {
                fs().writeFile(USER_PUZZLES + '/' + file.name, bytes);
            } catch (e) {
                notice(file.name + ' could not be added (' + describeError(e) + ').', 'refused');
                continue;
            }
            const kept = await keepFiles();
            let text = 'Added ' + file.name + ': the puzzle file chooser lists it ' +
                '(choose Puzzles, F5, to open the chooser again, or reload the page).';
            if (!kept) text += ' This browser did not store it (its storage is full or blocked).';
            notice(text, 'added');
        }
        refocus();
    }
    function describeError(e) {
        if (e && e.errno !== undefined) return 'error ' + e.errno;
        return String(e && e.message ? e.message : e);
    }

    const input = $('file-input');
    $('add-file').addEventListener('click', () => input.click());
    input.addEventListener('change', () => {
        const files = Array.from(input.files || []);
        input.value = '';
        addFiles(files);
    });
    let dragDepth = 0;
    const hint = $('drop-hint');
    const hasFiles = (e) => e.dataTransfer && Array.from(e.dataTransfer.types || []).includes('Files');
    document.addEventListener('dragenter', (e) => {
        if (!hasFiles(e)) return;
        e.preventDefault();
        dragDepth += 1;
        if (!gameOver) hint.hidden = false;
    });
    document.addEventListener('dragover', (e) => {
        if (!hasFiles(e)) return;
        e.preventDefault();
        e.dataTransfer.dropEffect = gameOver ? 'none' : 'copy';
    });
    document.addEventListener('dragleave', () => {
        dragDepth = Math.max(0, dragDepth - 1);
        if (dragDepth === 0) hint.hidden = true;
    });
    document.addEventListener('drop', (e) => {
        if (!hasFiles(e)) return;
        e.preventDefault();
        dragDepth = 0;
        hint.hidden = true;
        if (!gameOver) addFiles(e.dataTransfer.files);
    });

    // The file system before main runs: the folders, the bundled puzzles
    // (read-only), the persistent folders loaded from IndexedDB.
    function prepareFiles() {
        const FS = fs();
        const addDep = Module.addRunDependency || window.addRunDependency;
        const removeDep = Module.removeRunDependency || window.removeRunDependency;
        FS.mkdirTree(SAVES);
        FS.mkdirTree(USER_PUZZLES);
        FS.mkdirTree(BUNDLED_PUZZLES);
        FS.chdir(HOME);

        addDep('tav-puzzles');
        loadBundledPuzzles(FS).catch((e) => {
            notice('The bundled puzzles could not be loaded (' + describeError(e) + ').', 'refused');
        }).finally(() => {
            try {
                FS.chmod(BUNDLED_PUZZLES, 0o555);
            } catch {
                // Left writable: no harm to the player.
            }
            removeDep('tav-puzzles');
        });

        const IDBFS = FS.filesystems && FS.filesystems.IDBFS;
        if (!IDBFS || !idbAvailable()) return;
        try {
            FS.mount(IDBFS, {}, SAVES);
            FS.mount(IDBFS, {}, USER_PUZZLES);
        } catch {
            return;
        }
        addDep('tav-idbfs');
        try {
            FS.syncfs(true, (err) => {
                // When the stored files cannot be read, nothing is stored
                // either: a store would replace them with this empty folder.
                persistent = !err;
                if (err) notice('This browser keeps no saved games or added puzzles (its storage is blocked).', 'refused');
                removeDep('tav-idbfs');
            });
        } catch {
            removeDep('tav-idbfs');
        }
    }
    function idbAvailable() {
        try {
            return typeof indexedDB !== 'undefined' && indexedDB !== null;
        } catch {
            return false;
        }
    }
    async function loadBundledPuzzles(FS) {
        const res = await fetch('puzzles/index.json', { cache: 'no-cache' });
        if (!res.ok) throw new Error('puzzles/index.json: ' + res.status);
        const names = await res.json();
        if (!Array.isArray(names)) throw new Error('puzzles/index.json is not a list');
        const files = await Promise.all(names.filter((n) => typeof n === 'string' && /^[^/\\]+$/.test(n) && n !== '.' && n !== '..')
            .map(async (name) => {
                const r = await fetch('puzzles/' + encodeURIComponent(name), { cache: 'no-cache' });
                if (!r.ok) throw new Error('puzzles/' + name + ': ' + r.status);
                return [name, new Uint8Array(await r.arrayBuffer())];
            }));
        for (const [name, bytes] of files) {
            const path = BUNDLED_PUZZLES + '/' + name;
            FS.writeFile(path, bytes);
            FS.chmod(path, 0o444);
        }
    }

    // ---- The command line: ?args=-2%20-d ----

    function argumentsFromAddress() {
        const text = new URLSearchParams(location.search).get('args');
        if (text === null) return [];
        return text.split(/\s+/).filter((a) => a !== '');
    }

    // ---- The game ----

    let running = false;
    const mod = {
        arguments: argumentsFromAddress(),
        noInitialRun: false,
        preRun: [prepareFiles],
        onRuntimeInitialized: () => {
            running = true;
        },
        print: (text) => print(text, false),
        printErr: (text) => {
            print(text, true);
            console.warn(text);
        },
        onAbort: (what) => {
            print('The game stopped: ' + what, true);
            ended(-1);
        },
        locateFile: (path) => path,
        tavWeb: {
            write: (text) => term.write(text),
            takeInput: () => {
                const t = pending;
                pending = '';
                return t;
            },
            waitInput,
            sleep: (ms) => new Promise((resolve) => setTimeout(resolve, Math.max(0, ms))),
            toneOn,
            toneOff,
            bell,
            print,
            keepFiles,
            ended,
        },
    };

    refocus();

    const script = document.createElement('script');
    script.src = 'tavrinel.js';
    script.onerror = () => {
        print('The game (tavrinel.js) could not be loaded.', true);
        ended(-1);
    };
    document.body.appendChild(script);
    return mod;
})();
