#include "web/WebUrlOpener.h"

#include <emscripten.h>

#include "engine/Log.h"

// clang-format off
EM_JS(int, tvo_open_url, (const char* urlPtr), {
    var opened = window.open(UTF8ToString(urlPtr), '_blank', 'noopener,noreferrer');
    return opened === null ? 0 : 1;
});
// clang-format on

namespace tvo::web {

bool WebUrlOpener::isOpenable(const std::string& url) {
    auto startsWith = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    if (url.size() > 4096) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

void WebUrlOpener::open(const std::string& url) {
    if (!isOpenable(url)) {
        log("WEB: not opening '%.80s': only http and https addresses are opened", url.c_str());
        return;
    }
    // With "noopener" the browser answers null even when the tab opened: nothing to report.
    tvo_open_url(url.c_str());
}

}  // namespace tvo::web
