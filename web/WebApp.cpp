#include "web/WebApp.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "cloud/CloudAPI.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "platform/Services.h"
#include "runtime/bots/GameCommands.h"
#include "runtime/host/GameHost.h"
#include "runtime/host/OpenPushNotification.h"
#include "runtime/script/ScriptRunner.h"
#include "web/WebScript.h"

// clang-format off
// The service the game talks to: Module.torvaloCloudUrl when the page sets one, else the page's
// own origin (the service that served the page). Written into `out` (at most `size` bytes).
EM_JS(void, tvo_page_cloud_url, (char* out, int size), {
    var url = (typeof Module.torvaloCloudUrl === 'string' && Module.torvaloCloudUrl) || location.origin;
    stringToUTF8(url, out, size);
});

EM_JS(int, tvo_page_frozen, (), {
    return /[?&]frozen(=|&|$)/.test(location.search) ? 1 : 0;
});

// Page hide and show (leaving for another page, a closed tab, the back-forward cache) count as
// hiding as a visibility change does.
EM_JS(void, tvo_page_listen_life_cycle, (), {
    window.addEventListener('pagehide', function() { _tvo_web_page_visible(0); });
    window.addEventListener('pageshow', function() { if (document.visibilityState !== 'hidden') _tvo_web_page_visible(1); });
});

EM_JS(void, tvo_page_loading_done, (), {
    document.body.classList.add('tvo-running');
});

EM_JS(void, tvo_page_set_title, (const char* title), {
    document.title = UTF8ToString(title);
});
// clang-format on

namespace {

tvo::web::WebApp* s_current = nullptr;

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* app) {
    static_cast<tvo::web::WebApp*>(app)->setVisible(!event->hidden);
    return EM_FALSE;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void tvo_web_page_visible(int visible) {
    if (s_current) s_current->setVisible(visible != 0);
}

namespace tvo::web {

WebApp::WebApp() = default;

WebApp::~WebApp() { shutdown(); }

WebApp* WebApp::current() { return s_current; }

bool WebApp::start(std::string& error) {
    if (m_started) return true;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    // The last frame stays readable, so a picture of the canvas is the frame on screen.
    attributes.preserveDrawingBuffer = EM_TRUE;
    attributes.majorVersion = 1;
    m_context = emscripten_webgl_create_context("#canvas", &attributes);
    if (m_context <= 0) {
        error = "this browser offers no WebGL";
        return false;
    }
    emscripten_webgl_make_context_current(m_context);
    m_renderer = std::make_unique<WebGLRenderer>();
    if (!m_renderer->init(error)) return false;

    char cloudUrl[2048] = {0};
    tvo_page_cloud_url(cloudUrl, int(sizeof cloudUrl));
    cloud::CloudAPI::setBaseUrl(cloudUrl);
    m_frozen = tvo_page_frozen() != 0;

    updateSizes();
    runtime::GameHost::Options hostOptions;
    hostOptions.assetsDir = "/assets";
    hostOptions.writableDir = "/data";
    hostOptions.bootGame = true;
    hostOptions.frameWidth = m_pixelFit.width();
    hostOptions.frameHeight = m_pixelFit.height();
    m_host = std::make_unique<runtime::GameHost>(hostOptions);
    if (!m_host->isBooted()) {
        error = "the game did not start";
        return false;
    }
    s_current = this;
    m_started = true;
    installServices();
    // Again now the game has set its design size, and the frame size goes to the director.
    m_cssWidth = 0;
    updateSizes();
    m_input.attach();
    emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
    tvo_page_listen_life_cycle();
    m_push.start();
    log("WEB: the game runs against %s%s", cloud::CloudAPI::baseUrl().c_str(), m_frozen ? " (frozen)" : "");

    // One frame so the first scene is entered and drawn, as the driver does before its script.
    m_host->stepFrames(1);
    draw();
    tvo_page_loading_done();
    announcePageHooks();
    return true;
}

void WebApp::installServices() {
    m_audio.open();
    platform::Services s;
    s.audio = &m_audio;
    s.analytics = &m_analytics;
    s.messageBox = &m_dialogs;
    s.yesNoDialog = &m_dialogs;
    s.urlOpener = &m_urlOpener;
    s.textInput = &m_textInput;
    s.android = &m_android;
    s.pushDevice = &m_push;
    s.pushBanners = &m_banners;
    // Opening a banner lifts the fingers the game saw, then opens it as a notification.
    m_banners.setOpener([this](const platform::PushBanners::Banner& banner) {
        m_input.cancelAll();
        runtime::openPushNotification(*m_host, banner);
    });
    platform::install(s);
}

bool WebApp::updateSizes() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    if (cssW == m_cssWidth && cssH == m_cssHeight && ratio == m_pixelRatio) return false;
    m_cssWidth = cssW;
    m_cssHeight = cssH;
    m_pixelRatio = ratio;
    // The canvas in device pixels, so the game is drawn at the screen's own density.
    const int pixelW = std::max(1, int(std::lround(cssW * ratio)));
    const int pixelH = std::max(1, int(std::lround(cssH * ratio)));
    emscripten_set_canvas_element_size("#canvas", pixelW, pixelH);
    Size design = m_host ? Director::getInstance()->getDesignResolutionSize() : Size(568, 320);
    if (design.width <= 0 || design.height <= 0) design = Size(568, 320);
    m_cssFit = Letterbox(design, Size(float(cssW), float(cssH)));
    m_pixelFit = Letterbox(design, Size(float(pixelW), float(pixelH)));
    m_input.setFit(m_cssFit);
    if (m_host) Director::getInstance()->setFrameSize(m_pixelFit.width(), m_pixelFit.height());
    return true;
}

void WebApp::pollPush() {
    m_push.poll();
    std::vector<platform::PushDevice::Message> arrived = m_push.takeArrived();
    if (!arrived.empty()) m_banners.receive(arrived, m_hidden);
}

void WebApp::frame(double elapsedSeconds) {
    if (!m_started) return;
    updateSizes();
    // A dialog that opened under a held finger takes the pointer: the game sees it lifted.
    if (m_dialogs.isOpen() && m_input.fingersDown() > 0) m_input.cancelAll();
    pollPush();
    if (m_skipElapsed) {
        m_skipElapsed = false;
        m_clock.reset();
        elapsedSeconds = 0;
    }
    const int steps = m_frozen || m_hidden ? 0 : m_clock.advance(elapsedSeconds);
    for (int i = 0; i < steps; ++i) Director::getInstance()->mainLoop(kFrameDt);
    updateTitle();
    draw();
}

// The page's title follows the one the game names ("Torvalo — <name>" while signed in).
void WebApp::updateTitle() {
    const Application* app = Application::getInstance();
    const std::string title = app ? app->windowTitle() : std::string();
    if (title.empty() || title == m_title) return;
    m_title = title;
    tvo_page_set_title(m_title.c_str());
}

void WebApp::draw() {
    m_banners.sync();
    m_textInput.follow(m_cssFit);
    m_renderer->render(Director::getInstance()->getDrawList(), m_pixelFit);
    m_renderer->endFrame();
    ++m_framesDrawn;
}

void WebApp::setVisible(bool visible) {
    if (!m_started || visible == !m_hidden) return;
    if (!visible) {
        m_hidden = true;
        m_input.cancelAll();
        m_host->background();
        m_audio.setSuspended(true);
        return;
    }
    m_hidden = false;
    m_audio.setSuspended(false);
    m_host->foreground();
    // What arrived meanwhile shows now; the time away is not played.
    m_banners.showHeld();
    m_skipElapsed = true;
}

void WebApp::registerGameCommands(runtime::ScriptRunner& runner) {
    runtime::registerGameCommands(runner);
    // Questions are asked in the page here, not of the recorder: answer the one shown.
    runtime::registerAnswerCommand(
        runner, [this] { return m_dialogs.isOpen(); }, [this](bool yes) { m_dialogs.press(yes); });
}

bool WebApp::runScript(const std::string& text, std::string& output, std::string& error) {
    if (!m_started) {
        error = "the game has not started";
        return false;
    }
    if (!m_runner) {
        m_runner = std::make_unique<runtime::ScriptRunner>(*m_host, m_scriptOut);
        registerGameCommands(*m_runner);
    }
    m_scriptOut.str("");
    m_scriptOut.clear();
    const bool ok = m_runner->runString(text);
    output = m_scriptOut.str();
    if (!ok) error = m_runner->lastError();
    // The script stepped the game itself; the wall time it took is not the game's.
    m_skipElapsed = true;
    return ok;
}

void WebApp::shutdown() {
    if (!m_started) return;
    m_started = false;
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    m_input.detach();
    m_runner.reset();
    if (m_host) m_host->shutdown();
    m_push.stop();
    platform::installRecorders();
    m_host.reset();
    m_audio.close();
    m_renderer.reset();
    if (m_context > 0) emscripten_webgl_destroy_context(m_context);
    m_context = 0;
    if (s_current == this) s_current = nullptr;
}

}  // namespace tvo::web
