// Signing up through the settings screen in a page. The account bot types and submits as on the
// desktop, but a page cannot hold its thread for the service's answer, so the bot stops at its
// wait and the page, running on, takes the answer: the sign-in is seen in the settings.
'use strict';

async function signUp(game, name, password) {
    const answer = await game.page.evaluate((s) => window.torvalo.script(s), `account create ${name} ${password}\n`);
    if (!answer.ok && !/browser page cannot/.test(answer.error))
        throw new Error(`account create failed: ${answer.error}\n${answer.output}`);
    await game.waitForState((s) => s.settings && s.settings.user_name === name, `${name} signed in`, 30000);
}

module.exports = { signUp };
