// Files kept in the browser's storage.
//
// The user's save and puzzle folders are kept in IndexedDB file by file: a
// database for each folder, named by its path, whose store FILE_DATA holds
// a record for each file (the key its path; its contents, mode and time),
// the layout in which earlier versions of the page kept them. A tab stores
// only the files it changed and deletes only those it deleted, so that tabs
// open at once never erase each other's files, and reads the store again
// before the game lists puzzle files or looks for a saved game. Every wait
// on the storage has a time limit: storage that does not answer counts as
// storage that refused.

const STORE_VERSION = 21;
const STORE_NAME = 'FILE_DATA';
const STORAGE_LIMIT_MS = 2000;
const STORAGE_START_LIMIT_MS = 3000;

// Why a file was not kept, for the player: the game shows it in its box
// after a Save, the page in its notice after an added file.
const NOT_STORED = 'This browser did not store it (its storage is full or blocked)';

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

const inFolder = (path, folder) => path.startsWith(folder + '/');
// Whether a record's key names a file right inside `folder`.
function keptName(folder, path) {
    if (!inFolder(path, folder)) return false;
    const name = path.slice(folder.length + 1);
    return name !== '' && name !== '.' && name !== '..' && !/[/\0]/.test(name);
}
const changedHere = (file, k) => !k || k.node !== file.node || k.mtime !== file.mtime;

// The storage of the game's file system `fs()`; `notice` tells the player
// once when it keeps nothing.
export function makeStorage({ fs, notice }) {
    // 'starting' until the stored files are in memory, then 'kept'; 'off'
    // when files cannot be kept at all (the page said so once).
    let state = 'starting';
    let keptFolders = [];
    const databases = new Map();  // folder -> the promise of its open database
    // What this tab knows of each kept file it has met: the version in
    // memory it last dealt with (its node and mtime) and the time of the
    // record that holds that version (null: not stored, or not yet).
    const known = new Map();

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
    function keepAll() {
        if (state !== 'kept') return Promise.resolve(false);
        const work = [];
        try {
            for (const folder of keptFolders) {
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
        if (state === 'off') return;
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
        if (state === 'off') return;
        wanted.forEach((path, i) => placeFile(path, records[i]));
    }

    return {
        // Before the game starts: the stored files of `folders` (which
        // exist) into memory, within STORAGE_START_LIMIT_MS. Storage that
        // refuses or does not answer in that time keeps nothing for the
        // rest of the page's life, and the page says so once. Never rejects.
        start(folders) {
            keptFolders = folders;
            return withinMs(STORAGE_START_LIMIT_MS, Promise.all(keptFolders.map(readFolder))).then(() => {
                state = 'kept';
            }, (e) => {
                state = 'off';
                const late = e && /^no answer within/.test(e.message);
                notice('This browser keeps no saved games or added puzzles (its storage ' +
                    (late ? 'did not answer' : 'is blocked') + ').', 'refused');
                for (const opening of databases.values()) opening.then((db) => db.close(), () => {});
                databases.clear();
            });
        },
        // keepAll, as the game's seam has it: '' when everything is
        // stored, else NOT_STORED.
        keep: () => keepAll().then((kept) => (kept ? '' : NOT_STORED)),
        // Called by the game before it lists puzzle files or looks for a
        // saved game. Resolves when the folders are read or the time limit
        // passed.
        refresh() {
            if (state !== 'kept') return Promise.resolve();
            return withinMs(STORAGE_LIMIT_MS, Promise.all(keptFolders.map(readFolder))).then(() => undefined, () => undefined);
        },
    };
}
