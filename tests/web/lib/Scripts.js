// Driver script text and output shared by the cases.
'use strict';

// Logo 4 s and splash 4.5 s after the first frame: at 9 s the hub runs (docs/driver.md).
const TO_HUB = 'wait 9\nexpect-scene iphoneMainMenu\n';

// The page's game runs against the service that served it; its first frame is the one the driver
// steps before its script starts. Brings a frozen page (?frozen) to that same frame.
async function alignWithDriver(game) {
    const state = await game.state();
    if (state.frame > 1) throw new Error(`the frozen page had stepped ${state.frame} frames before its first script`);
    if (state.frame < 1) await game.script(`frames ${1 - state.frame}\n`);
}

function stopSummary(output) {
    const line = output.split('\n').find((l) => l.startsWith('bot stop: '));
    if (!line) throw new Error(`no "bot stop:" line in:\n${output}`);
    return line.trim();
}

module.exports = { TO_HUB, alignWithDriver, stopSummary };
