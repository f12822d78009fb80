// The game's file system before the game starts: the folders the game
// names (through the seam's prepareFiles), the bundled puzzles in theirs,
// read-only, and the kept files brought in from the browser's storage.

const SAFE_NAME = /^[^/\\]+$/;

// Starts fetching the bundled puzzles (the names in puzzles/index.json, then
// each file, all at once), before the game asks for them. Resolves to a list
// of [name, bytes]; rejects when the list or a file cannot be fetched.
export async function fetchBundledPuzzles() {
    const res = await fetch('puzzles/index.json', { cache: 'no-cache' });
    if (!res.ok) throw new Error('puzzles/index.json: ' + res.status);
    const names = await res.json();
    if (!Array.isArray(names)) throw new Error('puzzles/index.json is not a list');
    return Promise.all(names.filter((n) => typeof n === 'string' && SAFE_NAME.test(n) && n !== '.' && n !== '..')
        .map(async (name) => {
            const r = await fetch('puzzles/' + encodeURIComponent(name), { cache: 'no-cache' });
            if (!r.ok) throw new Error('puzzles/' + name + ': ' + r.status);
            return [name, new Uint8Array(await r.arrayBuffer())];
        }));
}

export function describeError(e) {
    if (e && e.errno !== undefined) return 'error ' + e.errno;
    return String(e && e.message ? e.message : e);
}

// `fs()` is the game's file system, `bundled` the promise of
// fetchBundledPuzzles, `storage` the kept files' storage.
export function makeFiles({ fs, bundled, storage, notice }) {
    // Swallows a failure of the fetch until prepare reports it.
    bundled.catch(() => {});

    async function placeBundled(folder) {
        const FS = fs();
        try {
            for (const [name, bytes] of await bundled) {
                const path = folder + '/' + name;
                FS.writeFile(path, bytes);
                FS.chmod(path, 0o444);
            }
        } catch (e) {
            notice('The bundled puzzles could not be loaded (' + describeError(e) + ').', 'refused');
        }
        try {
            FS.chmod(folder, 0o555);
        } catch {
            // Left writable: no harm to the player.
        }
    }

    let userPuzzles = null;
    let saves = null;
    const folderOf = (which) => (which === 'puzzles' ? userPuzzles : which === 'saves' ? saves : null);
    const fileNames = (folder) => fs().readdir(folder)
        .filter((name) => name !== '.' && name !== '..' && fs().isFile(fs().stat(folder + '/' + name).mode))
        .sort();
    return {
        // The folders (seam.js, Folders) made and filled. Never rejects.
        async prepare(folders) {
            const FS = fs();
            for (const folder of [folders.saves, folders.puzzles, folders.bundled]) FS.mkdirTree(folder);
            await Promise.all([placeBundled(folders.bundled), storage.start([folders.saves, folders.puzzles])]);
            userPuzzles = folders.puzzles;
            saves = folders.saves;
        },
        // The player's own files, once prepared: the puzzle files added and
        // the saved games, by name, after the storage has been read again
        // (what other tabs stored or deleted meanwhile).
        async ownFiles() {
            if (userPuzzles === null) return { puzzles: [], saves: [] };
            await storage.refresh();
            return { puzzles: fileNames(userPuzzles), saves: fileNames(saves) };
        },
        // Deletes one of them ('puzzles' or 'saves', and its name) here and
        // in the storage: the promise of '' or why the storage still has
        // it. Throws what the file system throws.
        deleteOwnFile(which, name) {
            const folder = folderOf(which);
            if (folder === null || !SAFE_NAME.test(name) || name === '.' || name === '..') throw new Error('no such file');
            fs().unlink(folder + '/' + name);
            return storage.keep();
        },
        // Writes a puzzle file the player added into the user's puzzle
        // folder, once prepared. Throws what the file system throws.
        addPuzzle(name, bytes) {
            if (userPuzzles === null) throw new Error('the folders are not ready');
            fs().writeFile(userPuzzles + '/' + name, bytes);
        },
    };
}
