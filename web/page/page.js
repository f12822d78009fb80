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

    // The length, in UTF-16 units, of the longest start of `text` made of
    // whole characters that takes at most `limit` bytes of UTF-8.
    function fittingStart(text, limit) {
        let used = 0;
        let end = 0;
        while (end < text.length) {
            const code = text.codePointAt(end);
            const width = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
            if (used + width > limit) break;
            used += width;
            end += code >= 0x10000 ? 2 : 1;
        }
        return end;
    }

    // Moves what the terminal sent into the game's memory at `pointer` as
    // UTF-8: whole characters, at most `size` bytes and nothing after them.
    // Returns the number of bytes; the rest waits for the next call.
    const utf8 = new TextEncoder();
    function takeInput(pointer, size) {
        const taken = fittingStart(pending, size);
        if (taken === 0) return 0;
        const bytes = utf8.encode(pending.slice(0, taken));
        pending = pending.slice(taken);
        Module.HEAPU8.set(bytes, pointer);
        return bytes.length;
    }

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

    // ---- Files kept in the browser's storage ----

    // The user's save and puzzle folders are kept in IndexedDB file by file:
    // a database for each folder, named by its path, whose store FILE_DATA
    // holds a record for each file (the key its path; its contents, mode and
    // time), the layout in which earlier versions of the page kept them. A
    // tab stores only the files it changed and deletes only those it
    // deleted, so that tabs open at once never erase each other's files, and
    // reads the store again before the game lists puzzle files or looks for
    // a saved game. Every wait on the storage has a time limit: storage that
    // does not answer counts as storage that refused.
    const KEPT_FOLDERS = [SAVES, USER_PUZZLES];
    const STORE_VERSION = 21;
    const STORE_NAME = 'FILE_DATA';
    const STORAGE_LIMIT_MS = 2000;
    const STORAGE_START_LIMIT_MS = 3000;

    // 'starting' until the stored files are in memory, then 'kept'; 'off'
    // when files cannot be kept at all (the page said so once).
    let storage = 'starting';
    const fs = () => Module.FS || window.FS;
    const databases = new Map();  // folder -> the promise of its open database
    // What this tab knows of each kept file it has met: the version in
    // memory it last dealt with (its node and mtime) and the time of the
    // record that holds that version (null: not stored, or not yet).
    const known = new Map();

    function withinMs(ms, promise) {
        let timer;
        const late = new Promise((resolve, reject) => {
            timer = setTimeout(() => reject(new Error('no answer within ' + ms + ' ms')), ms);
        });
        return Promise.race([promise, late]).finally(() => clearTimeout(timer));
    }
    const requestDone = (req) => new Promise((resolve, reject) => {
        req.onsuccess = () => resolve(req.result);
        req.onerror = () => reject(req.error);
    });
    // A transaction refused at its commit (the storage is full) fires abort
    // alone, neither error nor complete.
    const transactionDone = (tx) => new Promise((resolve, reject) => {
        tx.oncomplete = () => resolve();
        tx.onabort = () => reject(tx.error || new Error('the transaction was aborted'));
    });

    function openDatabase(folder) {
        return new Promise((resolve, reject) => {
            const req = indexedDB.open(folder, STORE_VERSION);
            req.onupgradeneeded = () => {
                const store = req.result.objectStoreNames.contains(STORE_NAME)
                    ? req.transaction.objectStore(STORE_NAME) : req.result.createObjectStore(STORE_NAME);
                if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
            };
            req.onsuccess = () => resolve(req.result);
            req.onerror = () => reject(req.error);
        });
    }
    // The folder's database, opened once and kept open until something
    // needs it closed (the site's data being deleted); then opened again.
    function database(folder) {
        let opening = databases.get(folder);
        if (opening) return opening;
        const forget = () => {
            if (databases.get(folder) === opening) databases.delete(folder);
        };
        opening = openDatabase(folder).then((db) => {
            db.onversionchange = () => {
                db.close();
                forget();
            };
            db.onclose = forget;
            return db;
        });
        opening.catch(forget);
        databases.set(folder, opening);
        return opening;
    }

    const inFolder = (path, folder) => path.startsWith(folder + '/');
    // Whether a record's key names a file right inside `folder`.
    function keptName(folder, path) {
        if (!inFolder(path, folder)) return false;
        const name = path.slice(folder.length + 1);
        return name !== '' && name !== '.' && name !== '..' && !/[/\0]/.test(name);
    }
    // The regular file at `path` in memory, or null.
    function memoryFile(path) {
        const FS = fs();
        try {
            const node = FS.lookupPath(path).node;
            return FS.isFile(node.mode) ? { node, mtime: FS.stat(path).mtime.getTime(), mode: node.mode } : null;
        } catch {
            return null;
        }
    }
    function filesInMemory(folder) {
        const files = new Map();
        for (const name of fs().readdir(folder)) {
            if (name === '.' || name === '..') continue;
            const file = memoryFile(folder + '/' + name);
            if (file) files.set(folder + '/' + name, file);
        }
        return files;
    }
    const changedHere = (file, k) => !k || k.node !== file.node || k.mtime !== file.mtime;

    // Stores one file as it is in memory now, in a transaction of its own,
    // so that a file the storage refuses takes no other with it.
    function storeFile(folder, path, file) {
        const entry = { node: file.node, mtime: file.mtime, stored: null };
        known.set(path, entry);
        let contents;
        try {
            contents = fs().readFile(path);
        } catch {
            return Promise.resolve(false);
        }
        return database(folder).then((db) => {
            const tx = db.transaction(STORE_NAME, 'readwrite');
            tx.objectStore(STORE_NAME).put({ timestamp: new Date(file.mtime), mode: file.mode, contents }, path);
            return transactionDone(tx);
        }).then(() => {
            entry.stored = file.mtime;
            return true;
        }, () => false);
    }
    function deleteStoredFile(folder, path) {
        known.delete(path);
        return database(folder).then((db) => {
            const tx = db.transaction(STORE_NAME, 'readwrite');
            tx.objectStore(STORE_NAME).delete(path);
            return transactionDone(tx);
        }).then(() => true, () => false);
    }

    // Stores what this tab changed in the kept folders since it last
    // stored or read them: the files it wrote, and the deletion of those it
    // deleted. True when all of it is stored within the time limit. A file
    // that was refused is not tried again until it changes.
    function keepFiles() {
        if (storage !== 'kept') return Promise.resolve(false);
        const work = [];
        try {
            for (const folder of KEPT_FOLDERS) {
                const files = filesInMemory(folder);
                for (const [path, file] of files) {
                    if (changedHere(file, known.get(path))) work.push(storeFile(folder, path, file));
                }
                for (const [path, k] of known) {
                    if (!inFolder(path, folder) || files.has(path)) continue;
                    if (k.stored === null) known.delete(path);
                    else work.push(deleteStoredFile(folder, path));
                }
            }
        } catch {
            return Promise.resolve(false);
        }
        return withinMs(STORAGE_LIMIT_MS, Promise.all(work)).then((kept) => kept.every(Boolean), () => false);
    }

    // The time of every record in a folder's store, by its key.
    function storedTimes(db) {
        return new Promise((resolve, reject) => {
            const times = new Map();
            const req = db.transaction(STORE_NAME, 'readonly').objectStore(STORE_NAME).index('timestamp').openKeyCursor();
            req.onsuccess = () => {
                const cursor = req.result;
                if (!cursor) {
                    resolve(times);
                    return;
                }
                if (cursor.key instanceof Date) times.set(String(cursor.primaryKey), cursor.key.getTime());
                cursor.continue();
            };
            req.onerror = () => reject(req.error);
        });
    }
    // Puts a stored record in memory, unless the file in memory is newer
    // (written here and not stored).
    function placeFile(path, record) {
        const FS = fs();
        if (!record || !(record.contents instanceof Uint8Array) || !(record.timestamp instanceof Date) ||
            !FS.isFile(record.mode)) return;
        const time = record.timestamp.getTime();
        const here = memoryFile(path);
        if (here && here.mtime > time) return;
        if (here) FS.unlink(path);
        FS.writeFile(path, record.contents);
        FS.chmod(path, record.mode & 0o777);
        FS.utime(path, time, time);
        known.set(path, { node: FS.lookupPath(path).node, mtime: time, stored: time });
    }
    // Brings a folder in memory up to its store: records this tab has not
    // met (another tab stored them) come in, and files another tab deleted
    // go, unless this tab changed them since.
    async function readFolder(folder) {
        const db = await database(folder);
        const times = await storedTimes(db);
        if (storage === 'off') return;
        const wanted = [];
        for (const [path, time] of times) {
            const k = known.get(path);
            if (keptName(folder, path) && !(k && k.stored === time)) wanted.push(path);
        }
        const files = filesInMemory(folder);
        for (const [path, k] of known) {
            if (!inFolder(path, folder) || k.stored === null || times.has(path)) continue;
            const here = files.get(path);
            if (here && changedHere(here, k)) continue;
            if (here) fs().unlink(path);
            known.delete(path);
        }
        if (wanted.length === 0) return;
        const store = db.transaction(STORE_NAME, 'readonly').objectStore(STORE_NAME);
        const records = await Promise.all(wanted.map((path) => requestDone(store.get(path))));
        if (storage === 'off') return;
        wanted.forEach((path, i) => placeFile(path, records[i]));
    }
    // Called by the game before it lists puzzle files or looks for a saved
    // game. Resolves when the folders are read or the time limit passed.
    function refreshFiles() {
        if (storage !== 'kept') return Promise.resolve();
        return withinMs(STORAGE_LIMIT_MS, Promise.all(KEPT_FOLDERS.map(readFolder))).then(() => undefined, () => undefined);
    }
    // Before the game starts: the stored files into memory, within
    // STORAGE_START_LIMIT_MS. Storage that refuses or does not answer in
    // that time keeps nothing for the rest of the page's life, and the page
    // says so once.
    function startStorage() {
        return withinMs(STORAGE_START_LIMIT_MS, Promise.all(KEPT_FOLDERS.map(readFolder))).then(() => {
            storage = 'kept';
        }, (e) => {
            storage = 'off';
            const late = e && /^no answer within/.test(e.message);
            notice('This browser keeps no saved games or added puzzles (its storage ' +
                (late ? 'did not answer' : 'is blocked') + ').', 'refused');
            for (const opening of databases.values()) opening.then((db) => db.close(), () => {});
            databases.clear();
        });
    }

    // ---- Files ----

    // The game's answer to whether its chooser can list a file of this name:
    // '' or why not. Called straight, not through ccall: ccall made while the
    // game is suspended in a wait would hand back a promise of the game's end.
    // The name goes whole, with its length: a NUL in it must not cut it.
    function puzzleNameProblem(name) {
        const length = Module.lengthBytesUTF8(name);
        const ptr = Module._malloc(length + 1);
        try {
            Module.stringToUTF8(name, ptr, length + 1);
            return Module.UTF8ToString(Module._tav_web_puzzle_name_problem(ptr, length));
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
    // (read-only), the kept files loaded from the browser's storage.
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

        addDep('tav-storage');
        startStorage().finally(() => removeDep('tav-storage'));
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

    // The program's arguments go on its stack: an address may give at most
    // this many, each of at most this many bytes of UTF-8. What is cut is
    // told in the end box.
    const MAX_ARGUMENTS = 64;
    const MAX_ARGUMENT_BYTES = 256;
    function argumentsFromAddress() {
        const text = new URLSearchParams(location.search).get('args');
        if (text === null) return [];
        const words = text.split(/\s+/).filter((a) => a !== '');
        const taken = words.slice(0, MAX_ARGUMENTS).map((a) => a.slice(0, fittingStart(a, MAX_ARGUMENT_BYTES)));
        if (words.length > MAX_ARGUMENTS) {
            print('The address gave ' + words.length + ' arguments: the game took the first ' + MAX_ARGUMENTS +
                ' and left out the other ' + (words.length - MAX_ARGUMENTS) + '.', true);
        }
        const cut = taken.filter((a, i) => a !== words[i]).length;
        if (cut > 0) {
            print((cut === 1 ? '1 argument was' : cut + ' arguments were') + ' longer than ' + MAX_ARGUMENT_BYTES +
                ' bytes: the game took only the first ' + MAX_ARGUMENT_BYTES + ' bytes of ' + (cut === 1 ? 'it' : 'each') + '.', true);
        }
        return taken;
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
            takeInput,
            waitInput,
            sleep: (ms) => new Promise((resolve) => setTimeout(resolve, Math.max(0, ms))),
            toneOn,
            toneOff,
            bell,
            print,
            keepFiles,
            refreshFiles,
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
