#!/usr/bin/env node
// A small static file server for the browser build, on 127.0.0.1 unless
// told otherwise.
//
//   node web/serve.mjs [folder] [port] [--listen ADDRESS]
//
// folder defaults to build/web/site, port to 8080; port 0 takes a free one.
// --listen 0.0.0.0 serves every network of this machine (for play in one
// room). The first line of standard output is the address to open, so that
// scripts and tests can read it. Only files inside the folder are served,
// compressed (brotli or gzip) where the browser takes it and the file gains.

import { createServer } from 'node:http';
import { createReadStream, promises as fsp } from 'node:fs';
import { isIP } from 'node:net';
import { networkInterfaces } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, gzipSync, constants as zlibConstants } from 'node:zlib';

export const contentTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json; charset=utf-8',
    '.webmanifest': 'application/manifest+json; charset=utf-8',
    '.wasm': 'application/wasm',
    '.pzl': 'application/octet-stream',
    '.map': 'application/json; charset=utf-8',
    '.txt': 'text/plain; charset=utf-8',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.ico': 'image/x-icon',
};

// The files worth compressing, by their ending (images are compressed
// already).
const compressible = new Set(['.html', '.js', '.mjs', '.css', '.json', '.webmanifest', '.wasm', '.svg', '.txt', '.map', '.bin', '.pzl']);

// The encoding to send, by the request's Accept-Encoding: 'br', 'gzip' or
// null (as it is). An encoding with q=0 is refused.
export function chooseEncoding(acceptEncoding) {
    const accepted = new Set();
    for (const part of String(acceptEncoding || '').split(',')) {
        const [name, ...params] = part.trim().toLowerCase().split(';').map((x) => x.trim());
        const q = params.find((p) => p.startsWith('q='));
        if (name && !(q && Number(q.slice(2)) === 0)) accepted.add(name);
    }
    if (accepted.has('br')) return 'br';
    if (accepted.has('gzip')) return 'gzip';
    return null;
}

// The compressed bodies made so far, by file and encoding, each with the
// size and time of the file it was made from.
const compressedBodies = new Map();

async function compressedBody(file, stat, encoding) {
    const key = encoding + ' ' + file;
    const kept = compressedBodies.get(key);
    if (kept && kept.size === stat.size && kept.mtimeMs === stat.mtimeMs) return kept.body;
    const bytes = await fsp.readFile(file);
    const body = encoding === 'br'
        ? brotliCompressSync(bytes, { params: { [zlibConstants.BROTLI_PARAM_QUALITY]: 9, [zlibConstants.BROTLI_PARAM_SIZE_HINT]: bytes.length } })
        : gzipSync(bytes, { level: 9 });
    compressedBodies.set(key, { size: stat.size, mtimeMs: stat.mtimeMs, body });
    return body;
}

// Maps the path of a request to a file below root, or null when the path
// leaves the folder (.. segments, encoded or not), holds a NUL byte or cannot
// be decoded.
export function resolveRequestPath(root, urlPath) {
    let decoded;
    try {
        decoded = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
    } catch {
        return null;
    }
    if (decoded.includes('\0') || decoded.includes('\\')) return null;
    const parts = decoded.split('/').filter((p) => p !== '' && p !== '.');
    if (parts.some((p) => p === '..')) return null;
    const full = path.join(root, ...parts);
    const rel = path.relative(root, full);
    if (rel.startsWith('..') || path.isAbsolute(rel)) return null;
    return full;
}

function send(res, status, text) {
    res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end(text + '\n');
}

// The addresses a browser on another machine may open for a server
// listening on `host` (every network for 0.0.0.0 and ::).
function addressesFor(host, port) {
    const any = host === '0.0.0.0' || host === '::';
    if (!any) return [`http://${isIP(host) === 6 ? `[${host}]` : host}:${port}/`];
    const found = [];
    for (const list of Object.values(networkInterfaces())) {
        for (const a of list || []) {
            if (a.internal || (host === '0.0.0.0' && a.family !== 'IPv4')) continue;
            if (a.family === 'IPv6' && a.address.startsWith('fe80:')) continue;
            found.push(`http://${a.family === 'IPv6' ? `[${a.address}]` : a.address}:${port}/`);
        }
    }
    return found.length ? found : [`http://127.0.0.1:${port}/`];
}

// Starts the server on `host` (127.0.0.1 unless given). Resolves to
// { server, url, urls } once it listens: url the address to open, urls every
// address it can be reached at.
export function startServer(folder, port = 0, host = '127.0.0.1') {
    const root = path.resolve(folder);
    const server = createServer(async (req, res) => {
        if (req.method !== 'GET' && req.method !== 'HEAD') {
            res.setHeader('Allow', 'GET, HEAD');
            send(res, 405, 'Method not allowed');
            return;
        }
        let file = resolveRequestPath(root, req.url || '/');
        if (file === null) {
            send(res, 403, 'Forbidden');
            return;
        }
        try {
            // A real path outside the folder (a symbolic link out of it) is
            // refused like a path with ..
            let stat = await fsp.stat(file);
            if (stat.isDirectory()) {
                if (!(req.url || '/').split('?')[0].endsWith('/')) {
                    // A folder without its slash: relative paths of its page
                    // need the slash.
                    const [p, q] = (req.url || '/').split('?');
                    res.writeHead(301, { Location: p + '/' + (q !== undefined ? '?' + q : '') });
                    res.end();
                    return;
                }
                file = path.join(file, 'index.html');
                stat = await fsp.stat(file);
            }
            const real = await fsp.realpath(file);
            const realRoot = await fsp.realpath(root);
            const rel = path.relative(realRoot, real);
            if (rel.startsWith('..') || path.isAbsolute(rel)) {
                send(res, 403, 'Forbidden');
                return;
            }
            if (!stat.isFile()) {
                send(res, 404, 'Not found');
                return;
            }
            const ending = path.extname(file).toLowerCase();
            const type = contentTypes[ending] || 'application/octet-stream';
            const headers = {
                'Content-Type': type,
                'Cache-Control': 'no-cache',
                'X-Content-Type-Options': 'nosniff',
            };
            const encoding = compressible.has(ending) ? chooseEncoding(req.headers['accept-encoding']) : null;
            if (compressible.has(ending)) headers.Vary = 'Accept-Encoding';
            if (encoding !== null) {
                const body = await compressedBody(file, stat, encoding);
                res.writeHead(200, { ...headers, 'Content-Encoding': encoding, 'Content-Length': body.length });
                res.end(req.method === 'HEAD' ? undefined : body);
                return;
            }
            res.writeHead(200, { ...headers, 'Content-Length': stat.size });
            if (req.method === 'HEAD') {
                res.end();
                return;
            }
            createReadStream(file).on('error', () => res.destroy()).pipe(res);
        } catch {
            send(res, 404, 'Not found');
        }
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, host, () => {
            server.off('error', reject);
            const { port: actual } = server.address();
            const urls = addressesFor(host, actual);
            resolve({ server, url: urls[0], urls });
        });
    });
}

const isMain = process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url);
if (isMain) {
    const args = process.argv.slice(2);
    let host = '127.0.0.1';
    const listenAt = args.indexOf('--listen');
    if (listenAt >= 0) {
        host = args[listenAt + 1];
        args.splice(listenAt, 2);
        if (!host || isIP(host) === 0) {
            console.error(`serve.mjs: --listen needs an IP address of this machine (0.0.0.0 for all), not ${host ?? 'nothing'}`);
            process.exit(2);
        }
    }
    const folder = args[0] || 'build/web/site';
    const portText = args[1] ?? '8080';
    const port = Number(portText);
    if (!Number.isInteger(port) || port < 0 || port > 65535) {
        console.error(`serve.mjs: not a port number: ${portText}`);
        process.exit(2);
    }
    try {
        const stat = await fsp.stat(folder);
        if (!stat.isDirectory()) throw new Error('not a folder');
    } catch {
        console.error(`serve.mjs: no such folder: ${folder} (build it with scripts/web-build)`);
        process.exit(2);
    }
    try {
        const { url, urls } = await startServer(folder, port, host);
        console.log(url);
        console.error(`Serving ${path.resolve(folder)} at ${urls.join(', ')} (Ctrl+C stops it)`);
        if (!/^http:\/\/(127\.\d+\.\d+\.\d+|\[::1\]):/.test(url)) {
            console.error('Over plain http to an address other than this machine\'s own, browsers allow no service worker:'
                + ' the game plays there, but does not install as an app or start offline.');
        }
    } catch (e) {
        console.error(`serve.mjs: cannot listen on ${host}:${port}: ${e.message}`);
        process.exit(1);
    }
    for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, () => process.exit(0));
}
