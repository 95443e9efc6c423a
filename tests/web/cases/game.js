// The web build in the browser: it boots through logo and splash to the hub, the stop bot plays a
// stop with the very times the native driver gets, and the hub looks as the desktop draws it.
'use strict';
const assert = require('assert/strict');
const { hasClass } = require('../lib/GamePage');
const { runDriver, replayInDriver, desktopScreenshot } = require('../lib/Native');
const { comparePictures } = require('../lib/PngCompare');
const { TO_HUB, alignWithDriver, stopSummary } = require('../lib/Scripts');

const cases = {
    // In real time, as a player sees it: each screen in turn, frames drawn all along.
    async PageBootsThroughLogoAndSplashToTheHub(t) {
        const game = await t.openGame();
        const seen = [];
        const screens = ['Logo', 'ZUV_FirstLoad', 'iphoneMainMenu'];
        await game.waitForState((state) => {
            const now = screens.find((s) => hasClass(state, s));
            if (now && seen[seen.length - 1] !== now) seen.push(now);
            return now === 'iphoneMainMenu';
        }, 'the hub', 60000);
        t.log(`screens: ${seen.join(' -> ')}`);
        // Logo may be gone before the first look on a slow start; the order must hold.
        assert.deepEqual(seen.filter((s) => s !== 'Logo'), ['ZUV_FirstLoad', 'iphoneMainMenu']);
        const before = await game.frames();
        await game.animationFrames(10);
        assert.ok((await game.frames()) >= before + 10, 'the page draws a frame per animation frame');
    },

    // The simulation is the same code in both builds: the same script gives the same times, bit
    // for bit as printed.
    async StopBotTimesAreTheNativeDriversExactly(t) {
        const game = await t.openGame(undefined, '?frozen');
        await alignWithDriver(game);
        const script = `${TO_HUB}bot stop\n`;
        const web = stopSummary(await game.script(script));
        const { url } = await t.service();
        const native = stopSummary(runDriver({ driver: t.config.driver, assetsDir: t.config.assetsDir, cloudUrl: url },
                                             script));
        t.log(`web:    ${web}\nnative: ${native}`);
        assert.match(web, /^bot stop: finished ending=results /);
        assert.equal(web, native);
    },

    // A round played in the page (clang, WebAssembly) replays natively (g++) to the very texts the
    // page writes into the match document: the service's referee can check a browser's rounds.
    async ARoundsProofFromThePageVerifiesInTheNativeReferee(t) {
        const game = await t.openGame(undefined, '?frozen');
        await alignWithDriver(game);
        const out = await game.script(`${TO_HUB}bot stop --online --trouble jack --mistakes wrong-tool\nproof print\n`);
        const proofLine = out.split('\n').find((l) => l.startsWith('proof '));
        const roundLine = out.split('\n').find((l) => l.startsWith('round total '));
        assert.ok(proofLine && roundLine, `no proof printed:\n${out}`);
        const native = replayInDriver({ driver: t.config.driver, assetsDir: t.config.assetsDir },
                                      proofLine.slice('proof '.length).trim());
        t.log(`page:   ${roundLine}\nnative: ${native}`);
        const texts = roundLine.slice('round '.length).trim();
        assert.ok(native.startsWith('replay round outcome finished '), native);
        assert.ok(native.includes(` ${texts} frames `), `the native replay differs:\n${native}\n${texts}`);
    },

    // The hub at 10 s against the desktop's offscreen picture of the same moment.
    async HubScreenshotMatchesTheDesktops(t) {
        if (!t.config.desktop) t.skip('no desktop front end in this build');
        const game = await t.openGame(undefined, '?frozen');
        await alignWithDriver(game);
        await game.script('frames 599\nexpect-scene iphoneMainMenu\n');
        await game.animationFrames(3);
        const web = await game.page.screenshot();
        const { url } = await t.service();
        const desktop = desktopScreenshot({ desktop: t.config.desktop, assetsDir: t.config.assetsDir, cloudUrl: url }, 10);
        t.artifact('web.png', web);
        t.artifact('desktop.png', desktop);
        const result = comparePictures(web, desktop, { channelTolerance: 32, maxDifferingFraction: 0.01 });
        t.log(`compared: ${JSON.stringify(result)}`);
        assert.ok(result.match, result.reason);
    },
};

module.exports = { cases };
