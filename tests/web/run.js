#!/usr/bin/env node
// The browser suite's runner: `node run.js --list` names every case (FILE:NAME, one a line, as
// ctest registers them); `node run.js FILE NAME` runs one case against a fresh torvalo-server on
// 127.0.0.1:0 and a fresh headless Chromium, saves a screenshot of every open page when it fails,
// and exits 0 (passed), 1 (failed) or 77 (skipped: the web build is not there and not required).
'use strict';
const fs = require('fs');
const path = require('path');
const { launchChromium } = require('./lib/Chromium');
const { startService, serverHasWebOption } = require('./lib/Service');
const { GamePage } = require('./lib/GamePage');

const CASES_DIR = path.join(__dirname, 'cases');
const SKIP = 77;

function config() {
    const env = process.env;
    return {
        server: env.TORVALO_SERVER || '',
        driver: env.TORVALO_DRIVER || '',
        desktop: env.TORVALO_DESKTOP || '',
        assetsDir: env.TORVALO_ASSET_DIR || '',
        carserverDir: env.TORVALO_CARSERVER_DIR || '',
        webDir: env.TORVALO_WEB_DIR || '',
        webRequired: env.TORVALO_WEB_REQUIRED === '1',
        artifactsDir: env.TORVALO_WEB_ARTIFACTS || path.join(process.cwd(), 'web-artifacts'),
        caseTimeoutMs: Number(env.TORVALO_WEB_CASE_TIMEOUT_MS || 240000),
    };
}

function caseFiles() {
    return fs.readdirSync(CASES_DIR).filter((f) => f.endsWith('.js')).sort();
}

function listCases() {
    for (const file of caseFiles()) {
        const { cases } = require(path.join(CASES_DIR, file));
        for (const name of Object.keys(cases)) console.log(`${path.basename(file, '.js')}:${name}`);
    }
}

class Skip extends Error {}

// What a case gets: the service, the browser, fresh contexts (each its own player) and game pages.
class CaseRun {
    constructor(cfg, label) {
        this.config = cfg;
        this.label = label;
        this.contexts = [];
        this.pages = [];
        this.cleanups = [];
        this.started = Date.now();
    }

    log(text) { console.log(`[${((Date.now() - this.started) / 1000).toFixed(1)} s] ${text}`); }
    skip(reason) { throw new Skip(reason); }
    // Runs when the case ends, after the browser and the service are gone.
    onClose(cleanup) { this.cleanups.push(cleanup); }

    hasWebBuild() { return !!this.config.webDir && fs.existsSync(path.join(this.config.webDir, 'index.html')); }

    // The case plays the real web build: skip (or fail, when it is required) without one.
    requireWebBuild() {
        if (this.hasWebBuild()) return;
        const text = `no web build at ${this.config.webDir || '(TORVALO_WEB_DIR unset)'}/index.html`;
        if (this.config.webRequired) throw new Error(text);
        this.skip(text);
    }

    async service({ staticDir, withWeb = true } = {}) {
        if (this.serviceHandle) return this.serviceHandle;
        const cfg = this.config;
        if (!cfg.server) throw new Error('TORVALO_SERVER is not set');
        let webDir = '';
        if (withWeb) {
            this.requireWebBuild();
            if (!serverHasWebOption(cfg.server)) throw new Error(`${cfg.server} has no --web option to serve /play/`);
            webDir = cfg.webDir;
        }
        fs.mkdirSync(cfg.artifactsDir, { recursive: true });
        this.serviceHandle = await startService({
            binary: cfg.server,
            staticDir: staticDir ?? cfg.carserverDir,
            webDir,
            logFile: path.join(cfg.artifactsDir, `${this.label}.server.log`),
        });
        this.log(`service at ${this.serviceHandle.url} (${this.serviceHandle.args.join(' ')})`);
        return this.serviceHandle;
    }

    async browser() {
        if (!this.browserHandle) {
            this.browserHandle = await launchChromium();
            this.log(`chromium ${this.browserHandle.version()} (${this.browserHandle.executablePath})`);
        }
        return this.browserHandle;
    }

    async newContext(options = {}) {
        const context = await (await this.browser()).newContext(options);
        this.contexts.push(context);
        context.on('page', (p) => this.pages.push(p));
        return context;
    }

    // A page of the web game at /play/ (query: e.g. "?frozen"), ready to be scripted.
    async openGame(context, query = '') {
        const { url } = await this.service();
        const game = await GamePage.open(context ?? (await this.newContext()), `${url}/play/${query}`,
                                         { log: (t) => this.log(t) });
        this.games = [...(this.games || []), game];
        return game;
    }

    artifact(name, bytes) {
        fs.mkdirSync(this.config.artifactsDir, { recursive: true });
        const file = path.join(this.config.artifactsDir, `${this.label}.${name}`);
        fs.writeFileSync(file, bytes);
        return file;
    }

    async saveFailureScreenshots() {
        let i = 0;
        for (const page of this.pages) {
            if (page.isClosed()) continue;
            const file = path.join(this.config.artifactsDir, `${this.label}.failure-${++i}.png`);
            await page.screenshot({ path: file, timeout: 10000 }).then(() => console.log(`screenshot: ${file}`),
                                                                          () => {});
        }
        for (const game of this.games || []) {
            if (game.console.length) console.log(`--- page console (last lines)\n${game.consoleTail()}`);
        }
    }

    async close() {
        for (const c of this.contexts) await c.close().catch(() => {});
        if (this.browserHandle) await this.browserHandle.close();
        if (this.serviceHandle) await this.serviceHandle.stop();
        for (const cleanup of this.cleanups) await cleanup();
    }
}

async function runCase(file, name) {
    const cfg = config();
    const { cases } = require(path.join(CASES_DIR, `${file}.js`));
    const body = cases[name];
    if (!body) throw new Error(`no case ${name} in cases/${file}.js`);
    const run = new CaseRun(cfg, `${file}.${name}`);
    let timer;
    const timeout = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`the case took longer than ${cfg.caseTimeoutMs} ms`)), cfg.caseTimeoutMs);
    });
    let status = 0;
    try {
        await Promise.race([body(run), timeout]);
        run.log(`PASSED ${file}:${name}`);
    } catch (e) {
        if (e instanceof Skip) {
            run.log(`SKIPPED ${file}:${name}: ${e.message}`);
            status = SKIP;
        } else {
            console.log(`FAILED ${file}:${name}: ${e && e.stack ? e.stack : e}`);
            await run.saveFailureScreenshots().catch(() => {});
            status = 1;
        }
    } finally {
        clearTimeout(timer);
        await run.close().catch((e) => console.log(`closing: ${e.message}`));
    }
    return status;
}

if (require.main === module) {
    const args = process.argv.slice(2);
    if (args[0] === '--list') {
        listCases();
    } else if (args.length === 2) {
        runCase(args[0], args[1]).then((status) => process.exit(status), (e) => {
            console.log(`FAILED ${args.join(':')}: ${e.stack || e}`);
            process.exit(1);
        });
    } else {
        console.error('usage: run.js --list | run.js FILE NAME');
        process.exit(2);
    }
}

module.exports = { CaseRun, config };
