// The seam between the page and the game, both ways, written once.
//
// The game reaches the page through Module.tavWeb: each EM_JS and
// EM_ASYNC_JS function of the web backend (src/platform/web/web_backend.cpp)
// calls one of its members, as declared in the typedef TavWeb below, and
// cites this file. The test web_seam (web/test/seam_check.mjs) fails when
// the C++ calls a member the typedef does not declare, when the typedef
// declares one the C++ never calls, and when makeTavWeb builds another set.
//
// Pointers are offsets into the game's memory (Module.HEAPU8). A member that
// returns a promise is awaited by an EM_ASYNC_JS function: the game sleeps
// (Asyncify) until it resolves, using no CPU meanwhile. None of those
// promises rejects. The members are looked up at each call, so a test may
// replace one on the object.
//
// The page reaches the game through the one function the program exports
// besides main, called in puzzleNameProblem below, and through the runtime's
// FS (the game's file system) and HEAPU8 (its memory), which the link
// exports (src/CMakeLists.txt) with the string helpers used here.

/**
 * @typedef {object} Folders
 * @property {string} saves  the user's save folder, kept in the browser's storage
 * @property {string} puzzles  the user's puzzle folder, kept as well; added files go there
 * @property {string} bundled  the folder the page fills with the bundled puzzles, read-only
 */

/**
 * @typedef {object} TavWeb
 * @property {(folders: Folders) => Promise<void>} prepareFiles
 *     Called once, before the game starts: makes the folders, puts the
 *     bundled puzzles in theirs and the stored files in the kept ones.
 *     Resolves when that is done, within about 3 s whatever the storage does
 *     (storage that refuses or does not answer keeps nothing, and the page
 *     says so once).
 * @property {(text: string) => void} write
 *     Writes what the screen writer made to the terminal.
 * @property {(pointer: number, size: number) => number} takeInput
 *     Moves what the terminal sent (keys, pastes, mouse reports) into the
 *     game's memory at `pointer` as UTF-8: whole characters, at most `size`
 *     bytes, no terminator. Returns the number of bytes, 0 when nothing waits;
 *     the rest waits for the next call.
 * @property {(timeoutMs: number) => Promise<void>} waitInput
 *     Resolves when input is waiting, after `timeoutMs` (no limit when
 *     negative), or when the game has ended; at once when input waits.
 * @property {(ms: number) => Promise<void>} sleep
 *     Resolves after `ms` milliseconds, or, when the page is hidden then,
 *     once it is seen again (the game's pauses count only the time the
 *     screen could be seen, see suspendedMs).
 * @property {(frequencyHz: number) => void} toneOn
 *     Starts a square wave of that frequency (stopping one that sounds).
 *     Silent until the player's first key or click, as browsers want, and
 *     while the page is hidden.
 * @property {() => void} toneOff
 *     Stops the tone, if one sounds.
 * @property {() => void} bell
 *     A short tone.
 * @property {() => number} realTones
 *     Whether toneOn sounds real tones: 1 once Web Audio has been allowed
 *     to sound (after the player's first key or click), 2 where the browser
 *     has no Web Audio, else 0 (not known yet). Does not wait.
 * @property {(text: string, isError: boolean) => void} print
 *     Keeps a line the game printed on its standard output or error, for
 *     the end box.
 * @property {() => Promise<string>} keepFiles
 *     Stores what the game changed in the kept folders since the last call:
 *     the files it wrote and the deletion of those it deleted. Resolves
 *     within 2 s to '' when everything is stored, else to why not, for the
 *     player.
 * @property {() => Promise<void>} refreshFiles
 *     Brings into the kept folders what other tabs stored meanwhile (and
 *     takes out what they deleted). Resolves within 2 s.
 * @property {(kind: 'keys'|'text'|'character'|'yesno'|'number') => void} inputExpected
 *     The game reads this kind of input from now on (until the next call):
 *     'keys' (the screen's letters, commands, Enter and Escape), 'text' (a
 *     name), 'character' (a save's suffix), 'yesno' (whether to take the
 *     saved players) or 'number' (the chooser's). The page's key pad shows
 *     the keys for it, and on a touch screen the phone's keyboard may open
 *     only for 'text' and 'character'. Told before the game reads.
 * @property {() => number} suspendedMs
 *     Milliseconds in all that the page has been hidden (another tab in
 *     front), on the clock of performance.now(), the game's monotonic clock:
 *     the game leaves that time out of the elapsed seconds and the time
 *     limits, as the terminal game leaves out the time it was suspended.
 * @property {(status: number) => void} ended
 *     The game has ended with the exit status `status`: the page takes no
 *     more input and shows the end box.
 */

/**
 * Module.tavWeb, from the parts of the page that serve each member.
 * @returns {TavWeb}
 */
export function makeTavWeb({ files, terminal, input, audio, storage, end, phone, hidden }) {
    return {
        prepareFiles: (folders) => files.prepare(folders),
        write: (text) => terminal.write(text),
        takeInput: (pointer, size) => input.take(pointer, size),
        waitInput: (timeoutMs) => input.wait(timeoutMs),
        sleep: (ms) => hidden.sleep(ms),
        toneOn: (frequencyHz) => audio.toneOn(frequencyHz),
        toneOff: () => audio.toneOff(),
        bell: () => audio.bell(),
        realTones: () => audio.realTones(),
        print: (text, isError) => end.print(text, isError),
        keepFiles: () => storage.keep(),
        refreshFiles: () => storage.refresh(),
        inputExpected: (kind) => phone.expect(kind),
        suspendedMs: () => hidden.suspendedMs(),
        ended: (status) => end.end(status),
    };
}

/**
 * The game's answer to whether its chooser can list a puzzle file of this
 * name: '' or why not. The name goes whole, with its length: a NUL in it
 * must not cut it. Called straight, not through ccall: a ccall made while
 * the game is suspended in a wait would hand back a promise of the game's end.
 * @param {object} game  the emscripten Module, once the game runs
 * @param {string} name
 * @returns {string}
 */
export function puzzleNameProblem(game, name) {
    const length = game.lengthBytesUTF8(name);
    const pointer = game._malloc(length + 1);
    try {
        game.stringToUTF8(name, pointer, length + 1);
        return game.UTF8ToString(game._tav_web_puzzle_name_problem(pointer, length));
    } finally {
        game._free(pointer);
    }
}
