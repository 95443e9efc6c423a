#!/usr/bin/env node
// The web build's figures in headless Chromium against the real service on loopback:
//   bytes transferred before the hub is drawn (as sent: compressed where the service compresses),
//   time to the first frame and to the first hub frame, cold (fresh profile) and from cache (the
//   same context, reloaded),
//   the game's own time per frame of a running stop over 600 frames (each requestAnimationFrame
//   callback timed in the page), and WebAssembly memory after the hub and after a stop.
// Usage: node bench.js [--out FILE.json]; paths as for run.js (TORVALO_SERVER, TORVALO_WEB_DIR,
// TORVALO_CARSERVER_DIR, NODE_PATH with playwright-core).
'use strict';
const fs = require('fs');
const { CaseRun, config } = require('./run');
const { GamePage, hasClass } = require('./lib/GamePage');
const { TO_HUB } = require('./lib/Scripts');

// Times every animation-frame callback of the page (the game's frame: input, steps, drawing).
const TIME_FRAMES = () => {
    const original = window.requestAnimationFrame.bind(window);
    // The suite's own waits for frames (GamePage.animationFrames) use the untimed one.
    window.__untimedAnimationFrame = original;
    window.__frameTimes = [];
    window.requestAnimationFrame = (callback) => original((stamp) => {
        const start = performance.now();
        try { callback(stamp); } finally { window.__frameTimes.push(performance.now() - start); }
    });
};

const wasmBytes = (game) => game.page.evaluate(() => {
    const heap = window.Module && (Module.HEAPU8 || Module.HEAP8);
    return heap ? heap.buffer.byteLength : null;
});

// Opens /play/ and measures bytes and milliseconds until the page has drawn a frame of the hub.
async function loadToHub(game, url) {
    const cdp = await game.cdp();
    await cdp.send('Network.enable');
    let bytes = 0;
    const onFinished = (e) => { bytes += e.encodedDataLength; };
    cdp.on('Network.loadingFinished', onFinished);
    const start = Date.now();
    await game.page.goto(url, { waitUntil: 'load' });
    await game.waitReady(60000);
    await game.page.waitForFunction(() => window.torvalo.frames() > 0);
    const firstFrameMs = Date.now() - start;
    await game.waitForState((s) => hasClass(s, 'iphoneMainMenu'), 'the hub', 60000);
    const framesAtHub = await game.frames();
    await game.page.waitForFunction((n) => window.torvalo.frames() > n, framesAtHub);
    const ms = Date.now() - start;
    cdp.off('Network.loadingFinished', onFinished);
    return { bytes, ms, firstFrameMs };
}

async function main() {
    const outIndex = process.argv.indexOf('--out');
    const outFile = outIndex > 0 ? process.argv[outIndex + 1] : '';
    const run = new CaseRun(config(), 'bench');
    const figures = {};
    try {
        const { url } = await run.service();
        const context = await run.newContext();
        await context.addInitScript(TIME_FRAMES);
        const game = new GamePage(await context.newPage(), { log: () => {} });
        // The page's own clock runs the logo and splash: the hub comes after about 9 s of it, so
        // the load figures are of the page up to the hub, logo and splash included.
        const cold = await loadToHub(game, `${url}/play/`);
        figures.bytes_before_hub = cold.bytes;
        figures.ms_to_first_frame_cold = cold.firstFrameMs;
        figures.ms_to_hub_cold = cold.ms;
        const cached = await loadToHub(game, `${url}/play/`);
        figures.bytes_before_hub_cached = cached.bytes;
        figures.ms_to_first_frame_cached = cached.firstFrameMs;
        figures.ms_to_hub_cached = cached.ms;
        figures.wasm_memory_after_hub = await wasmBytes(game);

        await game.script('tap name:newGameButton\nwait 0.5\ntap name:newMatchOption3\nwait 3.1\nexpect-scene iphoneInGame\n');
        await game.page.evaluate(() => { window.__frameTimes = []; });
        await game.animationFrames(600);
        const times = (await game.page.evaluate(() => window.__frameTimes)).sort((a, b) => a - b);
        const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
        figures.stop_frame_ms_mean = times.reduce((a, b) => a + b, 0) / times.length;
        figures.stop_frame_ms_p50 = at(0.5);
        figures.stop_frame_ms_p99 = at(0.99);
        figures.stop_frames_timed = times.length;
        await game.script('bot stop\n');
        figures.wasm_memory_after_stop = await wasmBytes(game);
    } finally {
        await run.close();
    }
    // The load goals are of the page until the game draws (the logo and splash then take their 8.5 s
    // of game time before the hub, whatever the page's speed).
    const goals = { bytes_before_hub: 6 * 1048576, ms_to_first_frame_cold: 3000, ms_to_first_frame_cached: 1000,
                    stop_frame_ms_mean: 4,
                    wasm_memory_after_hub: 96 * 1048576, wasm_memory_after_stop: 96 * 1048576 };
    for (const [name, value] of Object.entries(figures)) {
        const goal = goals[name];
        const shown = typeof value === 'number' && !Number.isInteger(value) ? value.toFixed(3) : String(value);
        console.log(`web ${name.padEnd(28)} ${shown.padStart(12)}${goal ? `   goal <= ${goal}` : ''}`);
    }
    if (outFile) fs.writeFileSync(outFile, `${JSON.stringify(figures, null, 2)}\n`);
}

main().catch((e) => {
    console.error(`bench.js: ${e.stack || e}`);
    process.exit(1);
});
