// Two players, each in a browser context of its own (own IndexedDB, own push device), create their
// accounts through the settings screen and play a whole three-round match against the service
// through the hub's screens; each turn played in one page shows as a push banner in the other.
// The pages run in real time between the scripted taps: a page takes the service's answers only
// when its frame loop runs, so every wait for the service is a wait on the page's state.
'use strict';
const assert = require('assert/strict');
const { findNode, nodeCentre, onScreen, hasClass } = require('../lib/GamePage');
const { signUp } = require('../lib/Account');

const named = (name) => (n) => n.name === name && onScreen(n);
const namedLike = (prefix) => (n) => typeof n.name === 'string' && n.name.startsWith(prefix) && onScreen(n);
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

async function tapWhenShown(game, name, timeoutMs = 30000) {
    await game.waitForState((s) => !!findNode(s, named(name)), name, timeoutMs);
    await game.script(`tap name:${name}\n`);
}

async function tapAt(game, { x, y }) {
    await game.script(`down 8 ${x} ${y}\nframes 1\nup 8 ${x} ${y}\nframes 1\n`);
}

// Pull the match list down and let go: it reloads.
async function pullListDown(game) {
    let text = 'down 7 378 160\nframes 1\n';
    for (let step = 1; step <= 8; ++step) text += `move 7 378 ${160 - 5 * step}\nframes 1\n`;
    await game.script(`${text}up 7 378 120\nframes 1\n`);
}

// From the match screen: Play, the stop bot's online round, the summary once stored, back.
async function playRound(t, game) {
    await tapWhenShown(game, 'playButton');
    await game.waitForState((s) => hasClass(s, 'iphoneInGame'), 'the online pit stop', 30000);
    const out = await game.script('bot stop --online\n');
    t.log(out.split('\n')[0]);
    await game.waitForState((s) => !!findNode(s, named('summaryBack')), 'the round summary', 30000);
    // The submission and the count-up take a few seconds of the page's own time.
    await pause(4000);
    await game.script('tap name:summaryBack\n');
}

async function challenge(t, game, opponent) {
    await tapWhenShown(game, 'newGameButton');
    await game.waitForState((s) => !!findNode(s, named('newMatchOption1')), 'the new match options');
    await game.script('tap name:newMatchOption1\nwait 0.5\ntap name:searchBox\n');
    await game.script(`textinput ${opponent}\ntap name:btnSearch\n`);
    await tapWhenShown(game, 'searchResultButton');
    await tapWhenShown(game, 'troubleMakerSkip');
    await playRound(t, game);
}

// From wherever the hub is (the settings screen after signing up, the round summary, the welcome
// screen), the way a player goes to the match list: New Game, then Back from the new-match screen,
// which loads the list from the service. The list is there once one of its rows is on screen.
const listRow = (n) => typeof n.name === 'string' && /^(myTurn|theirTurn|completed)Row/.test(n.name) && onScreen(n);
async function toMatchList(game, timeoutMs = 45000) {
    const end = Date.now() + timeoutMs;
    for (;;) {
        const state = await game.state();
        if (findNode(state, listRow)) return;
        if (Date.now() > end) throw new Error('the match list did not come up');
        if (findNode(state, named('summaryBack'))) await game.script('tap name:summaryBack\n');
        else if (findNode(state, named('troubleMakerSkip'))) await game.script('tap name:troubleMakerSkip\n');
        else if (findNode(state, named('back5'))) {
            await game.script('tap name:back5\n');
            // The list comes with the service's answer, a moment later in the page's own time.
            await game.waitForState((s) => !!findNode(s, listRow), 'the loaded match list', 10000).catch(() => {});
            continue;
        } else if (findNode(state, named('newGameButton'))) await game.script('tap name:newGameButton\n');
        await pause(700);
    }
}

// Waits for a row under YOUR TURN, opens it, skips the chooser when it asks, plays the round.
async function playMyTurn(t, game, timeoutMs = 90000) {
    const end = Date.now() + timeoutMs;
    await toMatchList(game);
    let row = null;
    while (!row) {
        if (Date.now() > end) throw new Error('no match waited under YOUR TURN');
        const state = await game.state();
        row = findNode(state, namedLike('myTurnRow'));
        if (row) break;
        await pullListDown(game);
        await pause(1500);
    }
    await tapAt(game, nodeCentre(row));
    await pause(1000);
    if (findNode(await game.state(), named('troubleMakerSkip'))) await game.script('tap name:troubleMakerSkip\n');
    await playRound(t, game);
}

const cases = {
    async TwoPagesPlayAMatchAndSeeEachOthersPushBanner(t) {
        const stamp = Date.now() % 1000000;
        const names = [`webA${stamp}`, `webB${stamp}`];
        const pages = [];
        for (const name of names) {
            const game = await t.openGame(await t.newContext());
            await game.script('wait 10\n');
            await signUp(game, name, 'pitcrew77');
            pages.push(game);
        }
        const [a, b] = pages;
        // The page's title names the player signed in.
        assert.strictEqual(await a.page.title(), `Torvalo \u2014 ${names[0]}`);
        await challenge(t, a, names[1]);
        // Round 1 is A's (played with the challenge); then B, A, B, A, B.
        for (let turn = 1; turn < 6; ++turn) {
            const mover = turn % 2 === 1 ? b : a;
            // The turn just played reached the other page's device: a banner shows there.
            await mover.page.waitForSelector('.tvo-banner', { timeout: 30000 });
            if (turn === 1) {
                // Over the top of the hub's left column (a third of the game's width), clear of the
                // screens' Back buttons and titles; its cross is a finger's size.
                const banner = await mover.page.locator('.tvo-banner').boundingBox();
                const cross = await mover.page.locator('.tvo-banner-close').boundingBox();
                const width = await mover.page.evaluate(() => window.innerWidth);
                assert.ok(banner.x + banner.width <= width * 0.35, `banner ends at ${banner.x + banner.width} of ${width}`);
                assert.ok(cross.width >= 40 && cross.height >= 40, `cross ${cross.width} x ${cross.height}`);
            }
            await mover.page.evaluate(() => document.querySelectorAll('.tvo-banner-close').forEach((x) => x.click()));
            await playMyTurn(t, mover);
        }
        // B's last round ended the match: A hears of it and finds it under COMPLETED.
        await a.page.waitForSelector('.tvo-banner', { timeout: 30000 });
        await toMatchList(a);
        const end = Date.now() + 30000;
        while (!findNode(await a.state(), namedLike('completedRow'))) {
            assert.ok(Date.now() < end, 'the match never showed under COMPLETED');
            await pullListDown(a);
            await pause(1500);
        }
    },
};

module.exports = { cases };
