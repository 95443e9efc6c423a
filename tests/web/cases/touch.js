// Real touches through the browser's input pipeline (CDP Input.dispatchTouchEvent), at the places
// the state dump shows: a tap on a hub button, the gas can dragged to the filler, and two fingers
// dragging two things at once in the pit stop.
'use strict';
const assert = require('assert/strict');
const { findNode, nodeCentre, boxOf, positionOf, onScreen, hasTexture, hasClass } = require('../lib/GamePage');

// A named node in view (screens not shown wait outside the design area).
const byName = (name) => (n) => n.name === name && onScreen(n);
const byTexture = (file) => (n) => hasTexture(n, file);

async function tapNode(game, predicate, what) {
    const node = findNode(await game.state(), predicate);
    assert.ok(node, `no ${what} shows`);
    const at = nodeCentre(node);
    await game.touch('touchStart', [{ id: 1, ...at }]);
    await game.animationFrames(3);
    await game.touch('touchEnd', []);
    await game.animationFrames(3);
}

// In real time from a fresh page to a running single-player stop, with taps only.
async function toPitStop(t) {
    const game = await t.openGame();
    await game.waitForState((s) => !!findNode(s, byName('newGameButton')), 'the hub\'s New Game', 60000);
    await tapNode(game, byName('newGameButton'), 'New Game button');
    await game.waitForState((s) => !!findNode(s, byName('newMatchOption3')), 'the new match options');
    await tapNode(game, byName('newMatchOption3'), 'single-player option');
    await game.waitForState((s) => hasClass(s, 'iphoneInGame') && !!findNode(s, byTexture('iphoneGas.png')),
                            'the pit stop with its gas can', 30000);
    return game;
}

// The lowest point of the can that still grabs it (room above for the finger to pull it up).
function grabPointOf(node) {
    const b = boxOf(node);
    return { x: b.x + b.width / 2, y: b.y + b.height * 0.15 };
}

const cases = {
    async TapOnNewGameOpensItsOptions(t) {
        const game = await t.openGame();
        const hub = await game.waitForState((s) => !!findNode(s, byName('newGameButton')), 'the hub', 60000);
        assert.equal(findNode(hub, byName('newMatchOption3')), null);
        await tapNode(game, byName('newGameButton'), 'New Game button');
        await game.waitForState((s) => !!findNode(s, byName('newMatchOption3')), 'the options after the tap', 10000);
    },

    // The can follows the finger; the filler sits above the screen's top edge, so the finger pulls,
    // slides down at the edge and pulls again, as a player does.
    async GasCanDraggedToTheFillerPours(t) {
        const game = await toPitStop(t);
        let can = findNode(await game.state(), byTexture('iphoneGas.png'));
        let finger = grabPointOf(can);
        await game.touch('touchStart', [{ id: 4, ...finger }]);
        await game.animationFrames(2);
        let poured = false;
        for (let i = 0; i < 150 && !poured; ++i) {
            const state = await game.state();
            if (findNode(state, byTexture('iphoneGasGlow.png'))) {
                poured = true;
                break;
            }
            can = findNode(state, byTexture('iphoneGas.png'));
            assert.ok(can, 'the gas can went away without pouring');
            const target = findNode(state, byTexture('iphoneGasTarget.png'));
            const filler = target ? positionOf(target) : { x: 87, y: 300 };
            const at = positionOf(can);
            let dx = filler.x - at.x;
            let dy = filler.y - at.y;
            const length = Math.hypot(dx, dy);
            if (length > 12) [dx, dy] = [(dx * 12) / length, (dy * 12) / length];
            const next = { x: Math.min(567, Math.max(1, finger.x + dx)), y: Math.max(1, finger.y + dy) };
            if (next.y > 319) next.y = finger.y >= 318.5 ? 112 : 319;
            finger = next;
            await game.touch('touchMove', [{ id: 4, ...finger }]);
            await game.animationFrames(2);
        }
        await game.touch('touchEnd', []);
        assert.ok(poured, 'the can never reached the filler');
        // Pouring fills the fuel bar: the HUD counts the per cent up.
        await game.waitForState((s) => !!findNode(s, (n) => typeof n.text === 'string' && /^[1-9]\d*%$/.test(n.text)),
                                'the fuel per cent counting up', 10000);
    },

    // Finger 1 holds the gas can and moves it while finger 2 pumps the jack down: both move.
    async TwoFingersDragTwoThingsAtOnce(t) {
        const game = await toPitStop(t);
        const start = await game.state();
        const can = findNode(start, byTexture('iphoneGas.png'));
        const jack = findNode(start, byTexture('iphoneRightSideJack.png'));
        assert.ok(jack, 'no jack shows');
        const canAt = grabPointOf(can);
        const jackAt = nodeCentre(jack);
        await game.touch('touchStart', [{ id: 1, ...canAt }]);
        await game.animationFrames(2);
        await game.touch('touchStart', [{ id: 1, ...canAt }, { id: 2, ...jackAt }]);
        await game.animationFrames(2);
        for (let i = 1; i <= 10; ++i) {
            await game.touch('touchMove', [{ id: 1, x: canAt.x + 4 * i, y: canAt.y }, { id: 2, x: jackAt.x, y: jackAt.y - 4 * i }]);
            await game.animationFrames(2);
        }
        const moved = await game.state();
        await game.touch('touchEnd', []);
        const canNow = findNode(moved, byTexture('iphoneGas.png'));
        const jackNow = findNode(moved, byTexture('iphoneRightSideJack.png'));
        const [can0, can1, jack0, jack1] = [can, canNow, jack, jackNow].map(positionOf);
        t.log(`can ${JSON.stringify(can0)} -> ${JSON.stringify(can1)}; jack ${JSON.stringify(jack0)} -> ${JSON.stringify(jack1)}`);
        assert.ok(can1.x > can0.x + 20, 'the can did not follow finger 1');
        assert.ok(jack1.y < jack0.y - 10, 'the jack did not follow finger 2');
    },
};

module.exports = { cases, toPitStop };
