// The game's data directory in the browser: /data on IndexedDB (emscripten's IDBFS), loaded into
// memory before the game starts and written back after every file the engine replaces.
//
// Write-through: FileUtils::writeFileAtomically (the settings store, the save file, the session
// token) ends with a rename; its hook starts FS.syncfs(false) at once, coalescing writes that come
// while one is running into one more pass after it. Hiding or leaving the page flushes too. A
// write is in IndexedDB one transaction after the call returns, before the next frame normally;
// the browser cannot be made to wait for it.
//
// One tab owns the data: the first tab of the page takes the Web Lock "torvalo-data" and holds it
// until it closes; another tab that cannot take it refuses to start and says
// "Torvalo is already open in another tab" (its files are never touched, so the first tab's data
// cannot be corrupted). Where the page has no Web Locks (not a secure context: a phone that opens
// the machine's address over plain http), tabs ask each other over a BroadcastChannel instead:
// a tab that owns the data answers, and one that hears an answer refuses.
#pragma once

#include <string>

namespace tvo::web {

class WebFiles {
public:
    static constexpr const char* kDataDir = "/data";
    static constexpr const char* kOtherTabMessage = "Torvalo is already open in another tab";

    // Called once the data directory is ready (ok) or cannot be had (error says why, for people).
    using ReadyCallback = void (*)(bool ok, const char* error, void* userData);

    // Takes the data directory for this tab, mounts IDBFS at /data, loads it and installs the
    // write-through hook; `ready` runs later, from the browser's event loop.
    static void open(ReadyCallback ready, void* userData);
    // Writes /data back to IndexedDB now (coalesced with a pass already running).
    static void flush();
    // How many write-backs finished and failed so far (for the page's tests).
    static int flushesDone();
    static int flushesFailed();
};

}  // namespace tvo::web
