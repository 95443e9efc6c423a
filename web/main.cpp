// The page's entry point: takes and loads the data directory (WebFiles), then starts the game
// (WebApp) and runs it on requestAnimationFrame. main returns at once; the runtime stays alive
// and everything after it runs from the browser's event loop.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>

#include "web/WebApp.h"
#include "web/WebFiles.h"

namespace {

// Shows a sentence for the player where the game would be (the element #status of the page).
// JavaScript: the formatter would split its === and !==.
// clang-format off
EM_JS(void, torvalo_show_status, (const char* text), {
    var message = UTF8ToString(text);
    var element = document.getElementById("status");
    if (!element) {
        element = document.createElement("div");
        element.id = "status";
        document.body.appendChild(element);
    }
    element.textContent = message;
    element.style.display = message ? "" : "none";
});
// clang-format on

struct Loop {
    tvo::web::WebApp app;
    double lastMs = 0;
};

void frame(void* arg) {
    Loop* loop = static_cast<Loop*>(arg);
    const double now = emscripten_get_now();
    const double elapsed = loop->lastMs == 0 ? 0 : (now - loop->lastMs) / 1000.0;
    loop->lastMs = now;
    loop->app.frame(elapsed);
}

void dataReady(bool ok, const char* error, void*) {
    emscripten_log(EM_LOG_CONSOLE, "data directory: %s", ok ? "loaded" : error);
    if (!ok) {
        torvalo_show_status(error);
        return;
    }
    Loop* loop = new Loop();  // lives as long as the page
    std::string why;
    if (!loop->app.start(why)) {
        torvalo_show_status(why.c_str());
        return;
    }
    emscripten_log(EM_LOG_CONSOLE, "game started");
    torvalo_show_status("");
    // 0 frames a second: the browser's requestAnimationFrame paces the loop.
    emscripten_set_main_loop_arg(frame, loop, 0, false);
}

}  // namespace

int main() {
    torvalo_show_status("Loading");
    tvo::web::WebFiles::open(dataReady, nullptr);
    return 0;
}
