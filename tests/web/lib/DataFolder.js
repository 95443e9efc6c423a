// The game's data folder as the browser keeps it: the file system's IndexedDB database (named
// after the mount point, one record per path in the store FILE_DATA). A snapshot maps each file's
// path to its size and a hash of its bytes.
'use strict';

async function snapshotDataFolder(page, database = '/data') {
    return page.evaluate((name) => new Promise((resolve, reject) => {
        const open = indexedDB.open(name);
        open.onerror = () => reject(new Error(`IndexedDB ${name}: ${open.error}`));
        open.onsuccess = () => {
            const db = open.result;
            if (!db.objectStoreNames.contains('FILE_DATA')) {
                db.close();
                resolve({});
                return;
            }
            const store = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA');
            const files = {};
            const cursor = store.openCursor();
            cursor.onerror = () => reject(new Error(`IndexedDB ${name}: ${cursor.error}`));
            cursor.onsuccess = () => {
                const at = cursor.result;
                if (!at) {
                    db.close();
                    resolve(files);
                    return;
                }
                const contents = at.value && at.value.contents;
                if (contents) {
                    // FNV-1a over the bytes: enough to tell two versions of a file apart.
                    let hash = 0x811c9dc5;
                    for (const byte of contents) hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
                    files[String(at.key)] = `${contents.length}:${hash.toString(16)}`;
                }
                at.continue();
            };
        };
    }), database);
}

// Paths whose contents differ between two snapshots (or that one of them lacks).
function changedFiles(before, after) {
    const paths = new Set([...Object.keys(before), ...Object.keys(after)]);
    return [...paths].filter((p) => before[p] !== after[p]).sort();
}

// The text of one file of the data folder as IndexedDB holds it ('' when it holds none).
async function readDataFile(page, filePath, database = '/data') {
    return page.evaluate(([name, key]) => new Promise((resolve, reject) => {
        const open = indexedDB.open(name);
        open.onerror = () => reject(new Error(`IndexedDB ${name}: ${open.error}`));
        open.onsuccess = () => {
            const db = open.result;
            if (!db.objectStoreNames.contains('FILE_DATA')) {
                db.close();
                resolve('');
                return;
            }
            const get = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get(key);
            get.onerror = () => reject(new Error(`IndexedDB ${name}: ${get.error}`));
            get.onsuccess = () => {
                db.close();
                const contents = get.result && get.result.contents;
                resolve(contents ? new TextDecoder().decode(contents) : '');
            };
        };
    }), [database, filePath]);
}

module.exports = { readDataFile, snapshotDataFolder, changedFiles };
