// The data folder lives in IndexedDB: a reload of the page finds the progress of a played stop, a
// changed setting and the signed-in account as they were.
'use strict';
const assert = require('assert/strict');
const { TO_HUB } = require('../lib/Scripts');
const { signUp } = require('../lib/Account');

// Keys whose value the actions changed from what a fresh start had.
function changedKeys(fresh, now) {
    return Object.keys(now).filter((k) => JSON.stringify(fresh[k]) !== JSON.stringify(now[k]));
}

const cases = {
    async ReloadKeepsProgressSettingsAndSignIn(t) {
        const game = await t.openGame();
        const fresh = (await game.state()).settings;
        const name = `web${Date.now() % 1000000}`;
        // Sign-up first (from the hub), then a stop's progress (pistop_made, fastest_pitstop ...), then a
        // write to the settings store.
        await game.script(TO_HUB);
        await signUp(game, name, 'pitcrew77');
        await game.script('bot stop\n');
        await game.script('set web_reload_check string kept\n');
        const before = (await game.state()).settings;
        const changed = changedKeys(fresh, before);
        t.log(`changed: ${changed.join(' ')}`);
        assert.equal(before.user_name, name, 'the account bot did not sign in');
        assert.ok(Number(before.pistop_made) >= 1, 'the stop was not counted');
        assert.ok(changed.includes('web_reload_check'));
        // Let the page run a little, as a player would before closing it: nothing should need it.
        await game.animationFrames(5);
        await game.reload();
        const after = (await game.state()).settings;
        const lost = changed.filter((k) => JSON.stringify(before[k]) !== JSON.stringify(after[k]))
                         .map((k) => `${k}: ${JSON.stringify(before[k])} -> ${JSON.stringify(after[k])}`);
        assert.deepEqual(lost, [], `the reload lost: ${lost.join(', ')}`);
    },
};

module.exports = { cases };
