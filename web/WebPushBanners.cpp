/*
 * Mirrors the front of the banner queue as one page element and brings its clicks back. sync()
 * rebuilds the element when the front banner's id differs from the one last presented. Clicks
 * arrive through the exported C function, which forwards them to s_active, the instance built
 * last; clicked() acts on index 0 and syncs at once.
 */
#include "web/WebPushBanners.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, tvo_banner_present, (const char* alertPtr), {
    var old = document.getElementById('tvo-banner');
    if (old) old.remove();
    if (!alertPtr) return;
    var banner = document.createElement('div');
    banner.id = 'tvo-banner';
    banner.className = 'tvo-banner';
    banner.setAttribute('role', 'status');
    var text = document.createElement('span');
    text.className = 'tvo-banner-text';
    text.textContent = UTF8ToString(alertPtr);
    var close = document.createElement('button');
    close.type = 'button';
    close.className = 'tvo-banner-close';
    close.setAttribute('aria-label', 'Dismiss');
    close.textContent = '\u00d7';
    close.addEventListener('click', function(ev) { ev.stopPropagation(); ev.preventDefault(); _tvo_web_banner_clicked(1); });
    banner.addEventListener('click', function(ev) { ev.preventDefault(); _tvo_web_banner_clicked(0); });
    banner.addEventListener('touchstart', function(ev) { ev.stopPropagation(); }, { passive: true });
    banner.appendChild(text);
    banner.appendChild(close);
    document.body.appendChild(banner);
});
// clang-format on

namespace {
tvo::web::WebPushBanners* s_active = nullptr;
}  // namespace

// `dismiss` is 1 from the cross and 0 from the banner itself. The cross stops its click from
// bubbling, or the banner's own listener would run as well.
extern "C" EMSCRIPTEN_KEEPALIVE void tvo_web_banner_clicked(int dismiss) {
    if (s_active) s_active->clicked(dismiss != 0);
}

namespace tvo::web {

WebPushBanners::WebPushBanners() { s_active = this; }

WebPushBanners::~WebPushBanners() {
    // A newer instance may have taken the slot; it stays reachable.
    if (s_active == this) s_active = nullptr;
    if (m_pageShowsOne) tvo_banner_present(nullptr);
}

WebPushBanners* WebPushBanners::active() { return s_active; }

void WebPushBanners::sync() {
    if (shown().empty()) {
        if (m_pageShowsOne) tvo_banner_present(nullptr);
        m_pageShowsOne = false;
        m_onPage.clear();
        return;
    }
    const Banner& first = shown().front();
    // The flag is needed beside the id: a first banner with an empty id would equal the empty
    // m_onPage and not be presented.
    if (m_pageShowsOne && first.id == m_onPage) return;
    tvo_banner_present(first.alert.c_str());
    m_pageShowsOne = true;
    m_onPage = first.id;
}

void WebPushBanners::clicked(bool dismissIt) {
    if (shown().empty()) return;
    if (dismissIt)
        dismiss(0);
    else
        open(0);
    sync();
}

}  // namespace tvo::web
