// A headless stand-in for the browser front end: it boots the game and steps its frames with no
// drawing, input or sound (the recording services stay installed), so the page loads and the
// game runs. The real front end replaces this file.
#include "web/WebApp.h"

#include <emscripten.h>

#include "runtime/host/GameHost.h"

namespace tvo::web {

namespace {
constexpr double kStep = 1.0 / 60.0;
constexpr int kMaxStepsPerFrame = 15;  // after a long pause, catch up a quarter second at most
}  // namespace

WebApp::WebApp() = default;
WebApp::~WebApp() = default;

bool WebApp::start(std::string& error) {
    runtime::GameHost::Options options;
    options.bootGame = true;
    options.writableDir = "/data";
    options.assetsDir = "/assets";
    m_host = std::make_unique<runtime::GameHost>(options);
    if (!m_host->isBooted()) {
        error = "The game could not start";
        return false;
    }
    EM_ASM(document.title = "Torvalo (booted)";);
    return true;
}

void WebApp::frame(double elapsedSeconds) {
    if (!m_host || !m_visible) return;
    m_pending += elapsedSeconds;
    int steps = 0;
    while (m_pending >= kStep && steps < kMaxStepsPerFrame) {
        m_pending -= kStep;
        ++steps;
    }
    if (steps == kMaxStepsPerFrame) m_pending = 0;
    if (steps) m_host->stepFrames(steps);
}

void WebApp::setVisible(bool visible) {
    if (visible == m_visible || !m_host) return;
    m_visible = visible;
    if (visible)
        m_host->foreground();
    else
        m_host->background();
}

}  // namespace tvo::web
