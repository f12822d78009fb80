#!/usr/bin/env node
// A small static file server for the browser build, on 127.0.0.1 only.
//
//   node web/serve.mjs [folder] [port]
//
// folder defaults to build/web/site, port to 8080; port 0 takes a free one.
// The first line of standard output is the address to open, so that scripts
// and tests can read it. Only files inside the folder are served.

import { createServer } from 'node:http';
import { createReadStream, promises as fsp } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const contentTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json; charset=utf-8',
    '.wasm': 'application/wasm',
    '.pzl': 'application/octet-stream',
    '.map': 'application/json; charset=utf-8',
    '.txt': 'text/plain; charset=utf-8',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.ico': 'image/x-icon',
};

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

// Starts the server. Resolves to { server, url } once it listens.
export function startServer(folder, port = 0) {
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
            const type = contentTypes[path.extname(file).toLowerCase()] || 'application/octet-stream';
            res.writeHead(200, {
                'Content-Type': type,
                'Content-Length': stat.size,
                'Cache-Control': 'no-cache',
                'X-Content-Type-Options': 'nosniff',
            });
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
        server.listen(port, '127.0.0.1', () => {
            server.off('error', reject);
            const { port: actual } = server.address();
            resolve({ server, url: `http://127.0.0.1:${actual}/` });
        });
    });
}

const isMain = process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url);
if (isMain) {
    const folder = process.argv[2] || 'build/web/site';
    const portText = process.argv[3] ?? '8080';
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
        const { url } = await startServer(folder, port);
        console.log(url);
        console.error(`Serving ${path.resolve(folder)} at ${url} (Ctrl+C stops it)`);
    } catch (e) {
        console.error(`serve.mjs: cannot listen on 127.0.0.1:${port}: ${e.message}`);
        process.exit(1);
    }
    for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, () => process.exit(0));
}
