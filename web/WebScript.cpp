/*
 * Lets page scripts drive and inspect the running game. The JavaScript wrappers copy text into the
 * module's memory, call the exported C functions and turn the answers back into JavaScript values.
 * torvalo_script() and torvalo_state() share s_answer, so a returned pointer is good until the
 * next call of either. Without a current WebApp the exports still answer: an error, an empty
 * object or 0.
 */
#include "web/WebScript.h"

#include <emscripten.h>

#include <cJSON.h>

#include <string>

#include "runtime/script/StateDump.h"
#include "web/WebApp.h"

// clang-format off
EM_JS(void, tvo_hooks_install, (), {
    var hooks = window.torvalo || {};
    window.torvalo = hooks;
    if (!hooks.ready) hooks.ready = new Promise(function(resolve) { hooks.resolveReady = resolve; });
    var withText = function(text, call) {
        // One byte more for the closing NUL, which lengthBytesUTF8 leaves out: "é" is 2 bytes and
        // needs 3.
        var size = lengthBytesUTF8(text) + 1;
        var ptr = _tvo_web_alloc(size);
        stringToUTF8(text, ptr, size);
        // The buffer is freed even if the call throws.
        try { return call(ptr); } finally { _tvo_web_free(ptr); }
    };
    hooks.script = function(text) {
        var answer = withText(String(text), function(ptr) { return UTF8ToString(_torvalo_script(ptr)); });
        return JSON.parse(answer);
    };
    hooks.state = function() { return UTF8ToString(_torvalo_state()); };
    hooks.frames = function() { return _torvalo_frames(); };
    if (hooks.resolveReady) hooks.resolveReady();
});
// clang-format on

namespace {

// The last answer, kept until the next call (the JS side copies it at once).
std::string s_answer;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* torvalo_script(const char* text) {
    tvo::web::WebApp* app = tvo::web::WebApp::current();
    std::string output, error;
    bool ok = false;
    if (!app)
        error = "the game has not started";
    else
        ok = app->runScript(text ? text : "", output, error);
    cJSON* answer = cJSON_CreateObject();
    cJSON_AddBoolToObject(answer, "ok", ok);
    cJSON_AddStringToObject(answer, "output", output.c_str());
    cJSON_AddStringToObject(answer, "error", error.c_str());
    char* printed = cJSON_PrintUnformatted(answer);
    // Printing gives null when memory runs out; the fixed text still parses on the page. s_answer
    // holds a copy, so the printed text can be freed straight away.
    s_answer = printed ? printed : R"({"ok":false,"output":"","error":"no memory"})";
    if (printed) cJSON_free(printed);
    cJSON_Delete(answer);
    return s_answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* torvalo_state() {
    s_answer = tvo::web::WebApp::current() ? tvo::runtime::StateDump::toJson(true) : std::string("{}");
    return s_answer.c_str();
}

// A double: the JS side gets a plain number for any count.
EMSCRIPTEN_KEEPALIVE double torvalo_frames() {
    tvo::web::WebApp* app = tvo::web::WebApp::current();
    return app ? double(app->framesDrawn()) : 0.0;
}

}  // extern "C"

namespace tvo::web {

void announcePageHooks() { tvo_hooks_install(); }

}  // namespace tvo::web
