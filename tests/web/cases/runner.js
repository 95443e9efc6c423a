// The runner itself on a stand-in page served by the real torvalo-server from a temporary --static
// folder: Chromium starts headless with WebGL 2, touches with their ids arrive through the
// browser's input events, screenshots are taken, and a page told it is hidden hears it.
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { comparePictures, decodePng } = require('../lib/PngCompare');
const { setPageHidden } = require('../lib/GamePage');

async function openStandIn(t) {
    const root = fs.mkdtempSync(path.join(os.tmpdir(), 'torvalo-web-standin-'));
    t.onClose(() => fs.rmSync(root, { recursive: true, force: true }));
    fs.mkdirSync(path.join(root, 'check'));
    fs.copyFileSync(path.join(__dirname, '..', 'fake', 'index.html'), path.join(root, 'check', 'index.html'));
    const { url } = await t.service({ staticDir: root, withWeb: false });
    const context = await t.newContext();
    const page = await context.newPage();
    await page.goto(`${url}/check/index.html`);
    await page.waitForFunction(() => window.runnerCheck && window.runnerCheck.seen.frames > 2);
    return { page, context, url, root };
}

// The colour in the middle of a screenshot.
function centreColour(png) {
    const picture = decodePng(png);
    const i = ((picture.height >> 1) * picture.width + (picture.width >> 1)) * 4;
    return [picture.data[i], picture.data[i + 1], picture.data[i + 2]];
}

const cases = {
    async StandInPageHasWebGL2AndIsPhotographed(t) {
        const { page } = await openStandIn(t);
        const check = await page.evaluate(() => ({ webgl: window.runnerCheck.webgl, renderer: window.runnerCheck.renderer }));
        t.log(`WebGL: ${check.webgl} (${check.renderer})`);
        assert.match(check.webgl, /^WebGL 2\.0/);
        const shot = await page.screenshot();
        const picture = decodePng(shot);
        assert.deepEqual([picture.width, picture.height], [1136, 640]);
        assert.deepEqual(centreColour(shot), [255, 0, 0]);
        assert.equal(comparePictures(shot, shot, { channelTolerance: 0, maxDifferingFraction: 0 }).match, true);
        const other = await page.screenshot({ clip: { x: 0, y: 0, width: 1136, height: 640 }, omitBackground: true });
        assert.equal(comparePictures(shot, other).match, true);
        // A page that changed colour is told apart, and the reason says by how much.
        await page.touchscreen.tap(10, 10);
        await page.waitForFunction(() => window.runnerCheck.seen.touches.length >= 2);
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        const green = await page.screenshot();
        assert.deepEqual(centreColour(green), [0, 255, 0]);
        const changed = comparePictures(shot, green);
        assert.equal(changed.match, false);
        assert.match(changed.reason, /^727040 of 727040 pixels \(100\.00 %\) differ by more than 24/);
    },

    async TouchesArriveWithTheirIds(t) {
        const { page } = await openStandIn(t);
        const cdp = await page.context().newCDPSession(page);
        const send = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
        await send('touchStart', [{ x: 100, y: 100, id: 3 }]);
        await send('touchStart', [{ x: 100, y: 100, id: 3 }, { x: 400, y: 300, id: 7 }]);
        await send('touchMove', [{ x: 120, y: 110, id: 3 }, { x: 400, y: 300, id: 7 }]);
        await page.waitForFunction(() => window.runnerCheck.seen.touches.length >= 3);
        const shotTwo = await page.screenshot();
        await send('touchEnd', []);
        const seen = await page.evaluate(() => window.runnerCheck.seen.touches);
        t.log(JSON.stringify(seen));
        // A touchEnd with no points left lifts each finger in an event of its own.
        assert.deepEqual(seen.map((e) => e.type), ['touchstart', 'touchstart', 'touchmove', 'touchend', 'touchend']);
        // Two fingers at once, each keeping its own id from down to move to up.
        const [first, second] = seen[1].down;
        assert.equal(seen[0].down.length, 1);
        assert.equal(seen[1].down.length, 2);
        assert.notEqual(first, second);
        assert.equal(seen[0].down[0], first);
        assert.deepEqual(seen[2].changed.map((c) => c.id), [first]);
        assert.deepEqual(seen[2].changed[0], { id: first, x: 120, y: 110 });
        assert.deepEqual(seen[3].down, [second]);
        assert.deepEqual(seen[4].down, []);
        assert.deepEqual(centreColour(shotTwo), [0, 0, 255]);
        // playwright's own touchscreen: one finger's tap.
        await page.touchscreen.tap(200, 200);
        await page.waitForFunction(() => window.runnerCheck.seen.touches.length >= 7);
    },

    async HiddenAndShownAgain(t) {
        const { page } = await openStandIn(t);
        // Headless Chromium keeps a tab behind another one visible, so the runner says it is hidden.
        await setPageHidden(page, true);
        await setPageHidden(page, false);
        assert.deepEqual(await page.evaluate(() => window.runnerCheck.seen.visibility), ['hidden', 'visible']);
    },
};

module.exports = { cases };
