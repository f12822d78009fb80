#!/usr/bin/env node
// Bundles the page's ES modules into the one script the site serves, so that
// the browser fetches them in one request instead of a chain of two (the
// entry, then what it imports) spread over its six connections to a host:
//
//   node web/tools/bundle.mjs ENTRY OUTPUT
//
// Each module keeps its text and runs in a function of its own (its names
// stay its own), in the order the browser would run the modules: a module
// after those it imports. The bundle is itself an ES module.
//
// The modules may use only the forms below, and anything else fails the
// build, rather than a bundle that runs differently from the modules:
//   import { a, b as c } from './name.js';   (a module of the same folder)
//   export function f, export async function f, export const NAME, export class C

import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const IMPORT = /^import\s*\{([^}]*)\}\s*from\s*'\.\/([A-Za-z0-9_-]+\.js)';[ \t]*$/gm;
const EXPORT = /^export\s+(?:(?:async\s+)?function\s*\*?\s*|const\s+|class\s+)([A-Za-z_$][\w$]*)/gm;

export class BundleError extends Error {}

// The module's text with its imports and exports taken apart: the imports as
// [module file, [[exported name, local name]]], the exported names, and the
// body with the import lines removed and `export ` dropped.
export function parseModule(file, text) {
    const imports = [];
    let body = text.replace(IMPORT, (_, names, from) => {
        const bindings = names.split(',').map((s) => s.trim()).filter((s) => s !== '').map((s) => {
            const m = /^([A-Za-z_$][\w$]*)(?:\s+as\s+([A-Za-z_$][\w$]*))?$/.exec(s);
            if (!m) throw new BundleError(`${file}: cannot bundle the import of "${s}"`);
            return [m[1], m[2] || m[1]];
        });
        imports.push([from, bindings]);
        return '';
    });
    const exported = [];
    body = body.replace(EXPORT, (whole, name) => {
        exported.push(name);
        return whole.replace(/^export\s+/, '');
    });
    // Whatever import or export is left is a form the bundle cannot keep.
    const left = /^\s*(import\b(?!\s*\()|export\b)|\bimport\s*\(/m.exec(body);
    if (left) {
        const line = body.slice(0, left.index).split('\n').length;
        throw new BundleError(`${file}: line ${line} (after its imports are taken out) has an import or export the bundle cannot keep`);
    }
    return { imports, exported, body };
}

// The bundle of `entry` and every module it imports, directly or not.
export function bundle(entry) {
    const folder = path.dirname(entry);
    const order = [];
    const state = new Map();  // file -> 'visiting' | 'done'
    const parsed = new Map();
    const visit = (name, from) => {
        if (state.get(name) === 'done') return;
        if (state.get(name) === 'visiting') throw new BundleError(`${from} and ${name} import each other`);
        state.set(name, 'visiting');
        let text;
        try {
            text = readFileSync(path.join(folder, name), 'utf8');
        } catch {
            throw new BundleError(`${from}: imports ${name}, which is not in ${folder}`);
        }
        const module = parseModule(name, text);
        parsed.set(name, module);
        for (const [dep, bindings] of module.imports) {
            visit(dep, name);
            const have = parsed.get(dep).exported;
            for (const [exportedName] of bindings) {
                if (!have.includes(exportedName)) throw new BundleError(`${name}: ${dep} exports no ${exportedName}`);
            }
        }
        state.set(name, 'done');
        order.push(name);
    };
    const entryName = path.basename(entry);
    visit(entryName, entryName);

    const variable = (name) => '$module_' + name.replace(/\.js$/, '').replace(/[^\w$]/g, '_');
    const parts = [`// The page's modules from ${path.basename(folder)}/, bundled by web/tools/bundle.mjs:`,
        '// each runs in a function of its own, after the modules it imports.', ''];
    for (const name of order) {
        const { imports, exported, body } = parsed.get(name);
        const takes = imports.map(([dep, bindings]) =>
            `const { ${bindings.map(([e, l]) => (e === l ? e : `${e}: ${l}`)).join(', ')} } = ${variable(dep)};\n`).join('');
        const gives = exported.length ? `return { ${exported.join(', ')} };\n` : '';
        parts.push(`// ---- ${name}`, `const ${variable(name)} = (() => {`, takes + body.replace(/^\n+/, '').replace(/\s*$/, '\n') + gives + '})();', '');
    }
    return parts.join('\n');
}

const isMain = process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url);
if (isMain) {
    const [entry, output] = process.argv.slice(2);
    if (!entry || !output) {
        console.error('usage: node web/tools/bundle.mjs ENTRY OUTPUT');
        process.exit(2);
    }
    try {
        const text = bundle(entry);
        mkdirSync(path.dirname(output), { recursive: true });
        writeFileSync(output, text);
    } catch (e) {
        console.error(`bundle.mjs: ${e instanceof BundleError ? e.message : e.stack || e}`);
        process.exit(1);
    }
}
