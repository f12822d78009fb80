#!/usr/bin/env node
// Writes the bundled puzzles into the one file the page fetches, in the
// layout web/page/files.js reads (readPuzzleBundle):
//
//   node web/tools/puzzle-bundle.mjs OUTPUT FILE.pzl...
//
// Each file goes in under its own name, in the order given.

import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { BUNDLE_MAGIC, readPuzzleBundle } from '../page/files.js';

export function puzzleBundle(files) {
    const parts = [Buffer.from(BUNDLE_MAGIC, 'latin1')];
    for (const [name, bytes] of files) {
        const encoded = Buffer.from(name, 'utf8');
        if (encoded.length === 0 || encoded.length > 255) throw new Error(`${name}: a name of 1 to 255 bytes is needed`);
        const size = Buffer.alloc(4);
        size.writeUInt32LE(bytes.length);
        parts.push(Buffer.from([encoded.length]), encoded, size, Buffer.from(bytes));
    }
    return Buffer.concat(parts);
}

const isMain = process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url);
if (isMain) {
    const [output, ...inputs] = process.argv.slice(2);
    if (!output || inputs.length === 0) {
        console.error('usage: node web/tools/puzzle-bundle.mjs OUTPUT FILE.pzl...');
        process.exit(2);
    }
    const files = inputs.map((f) => [path.basename(f), readFileSync(f)]);
    const bytes = puzzleBundle(files);
    // What the page will read must be what went in.
    const back = readPuzzleBundle(new Uint8Array(bytes));
    if (back.damaged || back.files.length !== files.length
        || back.files.some(([n, b], i) => n !== files[i][0] || Buffer.compare(Buffer.from(b), files[i][1]) !== 0)) {
        console.error('puzzle-bundle.mjs: the bundle does not read back as the files given');
        process.exit(1);
    }
    writeFileSync(output, bytes);
}
