// Holds the C++ side of the page's seam to its declaration in
// web/page/seam.js:
//
//   node web/test/seam_check.mjs SOURCE_FOLDER
//
// Fails when the C++ below src/ calls a member of Module.tavWeb that the
// typedef TavWeb in seam.js does not declare, when the typedef declares one
// the C++ never calls, when makeTavWeb builds an object with other members
// than declared, when the C++ reaches tavWeb other than by a member's name,
// and when an EM_JS or EM_ASYNC_JS function that calls a member has no
// comment above it (or above its group of functions) that cites seam.js and
// names the member.

import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const root = process.argv[2];
if (!root) {
    console.error('usage: node web/test/seam_check.mjs SOURCE_FOLDER');
    process.exit(2);
}
const seamFile = path.join(root, 'web', 'page', 'seam.js');
const problems = [];

// The names of the @property tags in the JSDoc block of `@typedef {object}
// TypeName`; a type in braces may hold braces of its own.
function declaredMembers(text, typeName) {
    const start = text.search(new RegExp(`@typedef\\s+\\{object\\}\\s+${typeName}\\b`));
    if (start < 0) return null;
    const block = text.slice(start, text.indexOf('*/', start));
    const names = [];
    for (let at = block.indexOf('@property'); at >= 0; at = block.indexOf('@property', at + 1)) {
        let i = at + '@property'.length;
        while (/\s/.test(block[i])) i++;
        if (block[i] === '{') {
            let depth = 0;
            for (; i < block.length; i++) {
                if (block[i] === '{') depth++;
                else if (block[i] === '}' && --depth === 0) break;
            }
            i++;
        }
        const name = /^\s*([A-Za-z_$][\w$]*)/.exec(block.slice(i));
        if (name) names.push(name[1]);
        else problems.push(`seam.js: a @property of ${typeName} without a name: ${block.slice(at, at + 60)}`);
    }
    return names;
}

function sourceFiles(folder) {
    const found = [];
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
        const full = path.join(folder, entry.name);
        if (entry.isDirectory()) found.push(...sourceFiles(full));
        else if (/\.(cpp|cc|h|hpp)$/.test(entry.name)) found.push(full);
    }
    return found.sort();
}

// The comment lines that govern the line `at`: those above it, back to the
// first blank line, past the code of the functions grouped with it.
function commentAbove(lines, at) {
    const comments = [];
    for (let i = at - 1; i >= 0 && lines[i].trim() !== ''; i--) {
        if (lines[i].trim().startsWith('//')) comments.push(lines[i]);
    }
    return comments.join('\n');
}

const seamText = readFileSync(seamFile, 'utf8');
const declared = declaredMembers(seamText, 'TavWeb');
if (!declared || declared.length === 0) {
    console.error(`seam_check: FAILED: ${seamFile} declares no @typedef {object} TavWeb with members`);
    process.exit(1);
}
const declaredSet = new Set(declared);
for (const name of declared.filter((n, i) => declared.indexOf(n) !== i)) problems.push(`seam.js declares ${name} twice`);

// What the C++ calls.
const called = new Map();  // member -> the places it is called
for (const file of sourceFiles(path.join(root, 'src'))) {
    const rel = path.relative(root, file);
    const lines = readFileSync(file, 'utf8').split('\n');
    lines.forEach((line, i) => {
        const place = `${rel}:${i + 1}`;
        for (const m of line.matchAll(/\btavWeb\b(\s*\.\s*([A-Za-z_$][\w$]*))?/g)) {
            if (!m[2]) {
                if (/\btavWeb\s*\[/.test(line.slice(m.index))) problems.push(`${place}: tavWeb is reached other than by a member's name`);
                continue;
            }
            if (!called.has(m[2])) called.set(m[2], []);
            called.get(m[2]).push(place);
        }
        if (!/^\s*EM_(ASYNC_)?JS\s*\(/.test(line)) return;
        // The function's body runs to the line that closes the macro.
        let last = i;
        while (last < lines.length - 1 && !/\}\s*\)\s*;/.test(lines[last])) last++;
        const members = [...lines.slice(i, last + 1).join('\n').matchAll(/\btavWeb\s*\.\s*([A-Za-z_$][\w$]*)/g)].map((x) => x[1]);
        if (members.length === 0) return;
        const comment = commentAbove(lines, i);
        if (!comment.includes('seam.js')) problems.push(`${place}: an EM_JS function that calls tavWeb.${members[0]} cites no seam.js in the comment above it`);
        for (const name of members) {
            if (!new RegExp(`\\b${name.replace(/\$/g, '\\$')}\\b`).test(comment)) {
                problems.push(`${place}: the comment above the EM_JS function that calls tavWeb.${name} does not name ${name}`);
            }
        }
    });
}
for (const [name, places] of called) {
    if (!declaredSet.has(name)) problems.push(`the C++ calls tavWeb.${name} (${places.join(', ')}), which seam.js does not declare`);
}
for (const name of declared) {
    if (!called.has(name)) problems.push(`seam.js declares tavWeb.${name}, which the C++ never calls`);
}

// What the page builds.
const { makeTavWeb } = await import(pathToFileURL(seamFile).href);
const built = Object.keys(makeTavWeb({}));
for (const name of built) if (!declaredSet.has(name)) problems.push(`makeTavWeb builds ${name}, which the typedef does not declare`);
for (const name of declared) if (!built.includes(name)) problems.push(`makeTavWeb builds no ${name}`);

if (problems.length) {
    console.error(`seam_check: FAILED:\n  ${problems.join('\n  ')}`);
    process.exit(1);
}
console.log(`seam_check: the ${declared.length} members of Module.tavWeb are declared, built and called: ${declared.join(', ')}`);
