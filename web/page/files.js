// The game's file system before the game starts: the folders the game
// names (through the seam's prepareFiles), the bundled puzzles in theirs,
// read-only, and the kept files brought in from the browser's storage.

const SAFE_NAME = /^[^/\\]+$/;

// The bundled puzzles come in one file, puzzles.bin (written by
// web/tools/puzzle-bundle.mjs): BUNDLE_MAGIC, then for each file the length
// of its name (one byte), the name in UTF-8, its size (four bytes,
// little-endian) and its bytes.
export const BUNDLE_MAGIC = 'TAVPZLS1';

// The files of a bundle as [name, bytes], and whether it ends in the middle
// of one (the whole files before it are kept). Throws when `bytes` is no
// bundle at all.
export function readPuzzleBundle(bytes) {
    const magic = new TextEncoder().encode(BUNDLE_MAGIC);
    if (bytes.length < magic.length || magic.some((b, i) => bytes[i] !== b)) throw new Error('puzzles.bin is not a bundle of puzzle files');
    const names = new TextDecoder('utf-8', { fatal: true });
    const files = [];
    let at = magic.length;
    while (at < bytes.length) {
        const nameLength = bytes[at];
        const sizeAt = at + 1 + nameLength;
        if (sizeAt + 4 > bytes.length) return { files, damaged: true };
        const size = (bytes[sizeAt] | bytes[sizeAt + 1] << 8 | bytes[sizeAt + 2] << 16) + bytes[sizeAt + 3] * 0x1000000;
        const end = sizeAt + 4 + size;
        if (end > bytes.length) return { files, damaged: true };
        let name;
        try {
            name = names.decode(bytes.subarray(at + 1, sizeAt));
        } catch {
            name = '';
        }
        if (SAFE_NAME.test(name) && name !== '.' && name !== '..') files.push([name, bytes.slice(sizeAt + 4, end)]);
        at = end;
    }
    return { files, damaged: false };
}

// Starts fetching the bundled puzzles (index.html names the bundle in a
// preload hint, so that its download has begun with the page's), before the
// game asks for them. Resolves to what readPuzzleBundle gives; rejects when
// the bundle cannot be fetched or is none.
export async function fetchBundledPuzzles() {
    const res = await fetch('puzzles.bin');
    if (!res.ok) throw new Error('puzzles.bin: ' + res.status);
    return readPuzzleBundle(new Uint8Array(await res.arrayBuffer()));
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
            const { files, damaged } = await bundled;
            for (const [name, bytes] of files) {
                const path = folder + '/' + name;
                FS.writeFile(path, bytes);
                FS.chmod(path, 0o444);
            }
            if (damaged) notice('Some of the bundled puzzles could not be loaded (their bundle is cut short).', 'refused');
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
