// Hiding the page sends the game to the background (its clock stops, the time away is not
// played) and showing it brings it back where it was.
'use strict';
const assert = require('assert/strict');
const { toPitStop } = require('./touch');

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

const cases = {
    async HiddenPageStopsTheGameAndShownResumesIt(t) {
        const game = await toPitStop(t);
        await pause(300);
        const running = (await game.state()).frame;
        await pause(500);
        assert.ok((await game.state()).frame > running, 'the stop is not running before the page hides');
        await game.setHidden(true);
        const hidden = (await game.state()).frame;
        await pause(1500);
        const stillHidden = (await game.state()).frame;
        assert.equal(stillHidden, hidden, 'the game stepped while the page was hidden');
        await game.setHidden(false);
        await pause(500);
        const shown = (await game.state()).frame;
        t.log(`frames: hidden at ${hidden}, shown 0.5 s later at ${shown}`);
        assert.ok(shown > hidden, 'the game did not resume');
        // 0.5 s shown is about 30 frames; the 1.5 s away (90 frames) must not be made up.
        assert.ok(shown - hidden < 75, `the time away was played: ${shown - hidden} frames in 0.5 s`);
        assert.equal((await game.state()).scene.class !== undefined, true);
    },
};

module.exports = { cases };
