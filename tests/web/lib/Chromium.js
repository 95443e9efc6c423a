// Debian's Chromium, headless, driven by playwright-core (which never downloads a browser of its own).
// WebGL stays on (SwiftShader draws it without a GPU), so no --disable-gpu.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

function findChromium() {
    const named = process.env.TORVALO_CHROMIUM || process.env.CHROMIUM;
    if (named) return named;
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
        for (const name of ['chromium', 'chromium-browser']) {
            const candidate = path.join(dir, name);
            try {
                fs.accessSync(candidate, fs.constants.X_OK);
                return candidate;
            } catch (_) {}
        }
    }
    return '';
}

function chromiumArgs(userDataDir) {
    const args = ['--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
                  `--user-data-dir=${userDataDir}`];
    // The sandbox refuses to start as root; everyone else keeps it.
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    return args;
}

// A fresh profile in a temporary folder, removed by close(). Each context made from the returned
// browser is its own player (its own IndexedDB, cookies, cache).
async function launchChromium() {
    const executablePath = findChromium();
    if (!executablePath) throw new Error('no chromium on PATH (install it or set TORVALO_CHROMIUM)');
    const { chromium } = require('playwright-core');
    const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'torvalo-chromium-'));
    // A persistent context is the only way playwright takes a --user-data-dir; its own contexts
    // (newContext) are fresh ones inside the same browser.
    const persistent = await chromium.launchPersistentContext(userDataDir, {
        executablePath,
        headless: true,
        args: chromiumArgs(userDataDir).filter((a) => !a.startsWith('--user-data-dir')),
        timeout: 30000,
    });
    const browser = persistent.browser();
    return {
        executablePath,
        persistent,
        newContext: (options) => browser.newContext({ hasTouch: true, viewport: { width: 1136, height: 640 }, ...options }),
        version: () => browser.version(),
        close: async () => {
            await persistent.close().catch(() => {});
            fs.rmSync(userDataDir, { recursive: true, force: true });
        },
    };
}

module.exports = { findChromium, chromiumArgs, launchChromium };
