// The page's test hooks (window.torvalo): `ready`, a Promise resolved once the game has booted and
// its first scene runs; `script(text)`, driver script text run through the driver's script runner
// (the page's own steps wait meanwhile), answering {ok, output, error}; `state()`, the driver's JSON
// state dump; `frames()`, the frames drawn so far. The page's shell makes `ready` before the game
// loads; WebApp installs the rest and resolves it.
#pragma once

namespace tvo::web {

// Puts script/state/frames on window.torvalo and resolves window.torvalo.ready.
void announcePageHooks();

}  // namespace tvo::web
