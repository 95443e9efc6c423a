// The data folder lives in IndexedDB: a reload of the page finds the progress of a played stop (the
// save file), a changed setting and the signed-in account as they were.
'use strict';
const assert = require('assert/strict');
const { TO_HUB } = require('../lib/Scripts');
const { signUp } = require('../lib/Account');
const { snapshotDataFolder, changedFiles, readDataFile } = require('../lib/DataFolder');

// Keys whose value differs between two settings dumps.
function changedKeys(before, after) {
    const keys = new Set([...Object.keys(before), ...Object.keys(after)]);
    return [...keys].filter((k) => JSON.stringify(before[k]) !== JSON.stringify(after[k]));
}

const cases = {
    async ReloadKeepsProgressSettingsAndSignIn(t) {
        const game = await t.openGame();
        await game.script(TO_HUB);
        const fresh = (await game.state()).settings;
        await game.animationFrames(3);
        const freshFiles = await snapshotDataFolder(game.page);
        const name = `web${Date.now() % 1000000}`;
        // Sign-up first (from the hub), then a stop (its progress goes to the save file), then a
        // write to the settings store.
        await signUp(game, name, 'pitcrew77');
        await game.script('bot stop\n');
        await game.script('set web_reload_check string kept\n');
        const before = (await game.state()).settings;
        const changed = changedKeys(fresh, before);
        t.log(`settings changed: ${changed.join(' ')}`);
        assert.equal(before.user_name, name, 'the account bot did not sign in');
        assert.ok(changed.includes('web_reload_check'));
        // The write-back to IndexedDB runs a few frames after the settings store wrote its file, and
        // takes longer on a loaded machine: the reload comes once IndexedDB holds the last write
        // (what a player has been told is kept), bounded in time.
        let written = {};
        const deadline = Date.now() + 20000;
        for (;;) {
            await game.animationFrames(3);
            written = await snapshotDataFolder(game.page);
            if ((await readDataFile(game.page, '/data/UserDefault.json')).includes('web_reload_check')) break;
            assert.ok(Date.now() < deadline, `the setting never reached IndexedDB: ${Object.keys(written).join(' ')}`);
        }
        const filesChanged = changedFiles(freshFiles, written);
        t.log(`files changed: ${filesChanged.join(' ')}`);
        assert.ok(filesChanged.length > 0, `nothing reached IndexedDB: ${JSON.stringify(written)}`);

        await game.reload();
        const after = (await game.state()).settings;
        const lost = changed.filter((k) => JSON.stringify(before[k]) !== JSON.stringify(after[k]))
                         .map((k) => `${k}: ${JSON.stringify(before[k])} -> ${JSON.stringify(after[k])}`);
        assert.deepEqual(lost, [], `the reload lost settings: ${lost.join(', ')}`);
        // The files the stop and the sign-in wrote are still what they were (the save file holds
        // the stop's progress), read back from IndexedDB after the game started again.
        await game.animationFrames(3);
        const reloaded = await snapshotDataFolder(game.page);
        // The settings file is left out here: the game writes settings of its own as it starts again
        // (its key-by-key comparison above is what a player sees kept).
        const lostFiles = filesChanged.filter((p) => !p.endsWith('/UserDefault.json') && written[p] !== undefined &&
                                                     reloaded[p] !== written[p]);
        assert.deepEqual(lostFiles, [], `the reload changed or lost: ${lostFiles.join(' ')}`);
    },
};

module.exports = { cases };
