#!/usr/bin/env node
// Draws the app's PNG icons from web/page/icons/icon.svg with headless
// Chromium, for the manifest (192 and 512 pixels) and for the home screens
// that take a PNG only (180 pixels):
//
//   node web/tools/icons.mjs
//
// The PNGs are kept in the source tree beside the SVG; run this again after
// a change of the SVG.

import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser } from '../test/harness.mjs';

const folder = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'page', 'icons');
const svg = readFileSync(path.join(folder, 'icon.svg'), 'utf8');
const browser = await launchBrowser({ width: 512, height: 512 });
try {
    const page = await browser.newPage();
    for (const size of [180, 192, 512]) {
        await page.setViewport({ width: size, height: size });
        await page.setContent(`<!DOCTYPE html><style>html,body{margin:0}img{display:block;width:${size}px;height:${size}px}</style>`
            + `<img src="data:image/svg+xml;base64,${Buffer.from(svg).toString('base64')}">`);
        await page.waitForFunction(() => document.querySelector('img').complete);
        const png = await page.screenshot({ clip: { x: 0, y: 0, width: size, height: size } });
        writeFileSync(path.join(folder, `icon-${size}.png`), png);
    }
} finally {
    await browser.close();
}
