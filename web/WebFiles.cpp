#include "web/WebFiles.h"

#include <emscripten.h>

#include "engine/FileUtils.h"

namespace {

tvo::web::WebFiles::ReadyCallback g_ready = nullptr;
void* g_readyUserData = nullptr;

bool isUnderDataDir(const std::string& path) {
    const std::string prefix = std::string(tvo::web::WebFiles::kDataDir) + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// ---- the JavaScript side ----

// Takes the data directory (Web Lock, else a BroadcastChannel handshake), then mounts and loads it;
// reports through torvalo_web_files_ready(status): 0 ready, 1 another tab owns it, 2 load failed.
// JavaScript: the formatter would split its === and !==.
// clang-format off
EM_JS(void, torvalo_web_files_open_js, (const char* dataDir, int timeoutMs), {
    var dir = UTF8ToString(dataDir);
    var report = function(status) { _torvalo_web_files_ready(status); };
    var mountAndLoad = function() {
        try {
            FS.mkdir(dir, 448);  // 0700, as on the desktop; files are made 0600
            FS.mount(IDBFS, {}, dir);
        } catch (e) {
            console.error("data directory: " + e);
            report(2);
            return;
        }
        FS.syncfs(true, function(err) {
            if (err) {
                console.error("data directory: loading failed: " + err);
                report(2);
                return;
            }
            // Only a loaded directory is written back: a pass before would empty IndexedDB.
            Module.torvaloDataLoaded = true;
            var flushOnHide = function() { _torvalo_web_files_flush(); };
            addEventListener("pagehide", flushOnHide);
            document.addEventListener("visibilitychange", function() {
                if (document.visibilityState === "hidden") flushOnHide();
            });
            report(0);
        });
    };
    if (typeof navigator !== "undefined" && navigator.locks && navigator.locks.request) {
        navigator.locks.request("torvalo-data", {ifAvailable : true}, function(lock) {
            if (!lock) {
                report(1);
                return undefined;
            }
            mountAndLoad();
            return new Promise(function() {});  // held until the tab closes
        });
        return;
    }
    if (typeof BroadcastChannel === "undefined") {
        mountAndLoad();
        return;
    }
    var channel = new BroadcastChannel("torvalo-data");
    var taken = false;
    channel.onmessage = function(event) {
        if (event.data === "owner?" && taken) channel.postMessage("owned");
        if (event.data === "owned" && !taken) {
            taken = null;  // decided: another tab has it
            channel.close();
            report(1);
        }
    };
    channel.postMessage("owner?");
    setTimeout(function() {
        if (taken !== false) return;
        taken = true;
        mountAndLoad();
    }, timeoutMs);
});
// clang-format on

// FS.syncfs(false): one pass at a time; a request during a pass runs one more pass after it.
// JavaScript: the formatter would split its === and !==.
// clang-format off
EM_JS(void, torvalo_web_files_flush_js, (), {
    if (!Module.torvaloDataLoaded) return;
    var state = Module.torvaloFlush || (Module.torvaloFlush = {running : false, again : false});
    if (state.running) {
        state.again = true;
        return;
    }
    state.running = true;
    var done = function(err) {
        _torvalo_web_files_flushed(err ? 1 : 0);
        if (err) console.error("data directory: writing back failed: " + err);
        if (state.again) {
            state.again = false;
            FS.syncfs(false, done);
        } else {
            state.running = false;
        }
    };
    FS.syncfs(false, done);
});
// clang-format on

namespace {
int g_flushesDone = 0;
int g_flushesFailed = 0;
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void torvalo_web_files_ready(int status) {
    if (status == 0) {
        tvo::FileUtils::getInstance()->setFileReplacedHook([](const std::string& path) {
            if (isUnderDataDir(path)) tvo::web::WebFiles::flush();
        });
    }
    const char* error = status == 0   ? ""
                        : status == 1 ? tvo::web::WebFiles::kOtherTabMessage
                                      : "The game's saved data could not be loaded from this browser";
    if (g_ready) g_ready(status == 0, error, g_readyUserData);
}

EMSCRIPTEN_KEEPALIVE void torvalo_web_files_flush() { tvo::web::WebFiles::flush(); }

EMSCRIPTEN_KEEPALIVE void torvalo_web_files_flushed(int failed) {
    if (failed)
        ++g_flushesFailed;
    else
        ++g_flushesDone;
}

}  // extern "C"

namespace tvo::web {

void WebFiles::open(ReadyCallback ready, void* userData) {
    g_ready = ready;
    g_readyUserData = userData;
    torvalo_web_files_open_js(kDataDir, 200);
}

void WebFiles::flush() { torvalo_web_files_flush_js(); }

int WebFiles::flushesDone() { return g_flushesDone; }
int WebFiles::flushesFailed() { return g_flushesFailed; }

}  // namespace tvo::web
