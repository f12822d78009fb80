#!/usr/bin/env node
// Writes the site's service worker, sw.js, from its template
// (web/page/sw.js) and the site's files:
//
//   node web/tools/service-worker.mjs SITE_FOLDER TEMPLATE FILE...
//
// FILE are the site's files, relative to SITE_FOLDER, that the worker keeps
// (every file of the site but sw.js). The worker gets each with the SHA-256
// of its bytes, and the site's version: the first 16 hex digits of the
// SHA-256 of that list. A change in any file makes a new version, which the
// browser installs as a whole. A file left in SITE_FOLDER by an earlier
// build that is no longer one of the site's is removed, so that the folder
// is the site the worker lists.

import { createHash } from 'node:crypto';
import { readFileSync, readdirSync, rmSync, rmdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const PLACE = '/* SITE */ null';

export function siteList(folder, files) {
    const list = [...files].sort().map((file) => [file, createHash('sha256').update(readFileSync(path.join(folder, file))).digest('hex')]);
    const version = createHash('sha256').update(list.map(([f, h]) => `${h}  ${f}\n`).join('')).digest('hex').slice(0, 16);
    return { version, files: list };
}

// The list a written sw.js holds, from its text: { version, files }.
export function workerSite(workerText) {
    const at = workerText.indexOf('const SITE = ');
    if (at < 0) throw new Error('not a written service worker');
    return JSON.parse(workerText.slice(at + 'const SITE = '.length, workerText.indexOf('\n', at)).replace(/;\s*$/, ''));
}

// Writes FOLDER/sw.js; returns the site's list.
export function writeServiceWorker(folder, template, files) {
    const text = readFileSync(template, 'utf8');
    if (text.split(PLACE).length !== 2) throw new Error(`${template} must hold "${PLACE}" once`);
    const site = siteList(folder, files);
    writeFileSync(path.join(folder, 'sw.js'), text.replace(PLACE, JSON.stringify(site)));
    return site;
}

// Removes every file below `folder` but `keep` (paths relative to it), and
// the folders that this leaves empty.
export function removeStaleFiles(folder, keep) {
    const kept = new Set(keep);
    const walk = (relative) => {
        let left = 0;
        for (const entry of readdirSync(path.join(folder, relative), { withFileTypes: true })) {
            const name = relative ? `${relative}/${entry.name}` : entry.name;
            if (entry.isDirectory()) {
                if (walk(name)) ++left;
                else rmdirSync(path.join(folder, name));
            } else if (kept.has(name)) {
                ++left;
            } else {
                rmSync(path.join(folder, name));
            }
        }
        return left > 0;
    };
    walk('');
}

const isMain = process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url);
if (isMain) {
    const [folder, template, ...files] = process.argv.slice(2);
    if (!folder || !template || files.length === 0) {
        console.error('usage: node web/tools/service-worker.mjs SITE_FOLDER TEMPLATE FILE...');
        process.exit(2);
    }
    if (files.includes('sw.js')) {
        console.error('service-worker.mjs: sw.js cannot keep itself');
        process.exit(2);
    }
    try {
        writeServiceWorker(folder, template, files);
        removeStaleFiles(folder, [...files, 'sw.js']);
    } catch (e) {
        console.error(`service-worker.mjs: ${e.message}`);
        process.exit(1);
    }
}
