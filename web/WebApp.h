// The web game: the engine in a page's canvas.
//
// start() runs once the data directory /data is mounted and loaded and the art pack is at /assets:
// it makes the WebGL context on #canvas, boots the game through the same host the headless
// runtime and the desktop use (writable /data, assets /assets), with the page's own origin as the
// cloud service, installs the web implementations of the platform services (WebGL drawing, WebAudio,
// page dialogs and text field, new-tab addresses, push banners, the Android side, analytics to
// the log) and steps the first frame as the driver does. frame() is one requestAnimationFrame
// tick: the whole 1/60 s steps the elapsed time makes up (engine/FrameClock's accumulator, the
// same steps the driver runs), the push device, drawing. A hidden page sends the game to the
// background and a shown one brings it back, as minimising and restoring the desktop window do.
//
// With "frozen" in the page address (?frozen) the page never steps the game on its own: only the
// test hooks' scripts move it (WebScript.cpp), so a script sees exactly the driver's frames.
#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "engine/FrameClock.h"
#include "runtime/host/ServicePushDevice.h"
#include "web/Letterbox.h"
#include "web/WebAnalytics.h"
#include "web/WebAndroidBridge.h"
#include "web/WebAudioEngine.h"
#include "web/WebDialogs.h"
#include "web/WebGLRenderer.h"
#include "web/WebInput.h"
#include "web/WebPushBanners.h"
#include "web/WebTextInput.h"
#include "web/WebUrlOpener.h"

namespace tvo::runtime {
class GameHost;
class ScriptRunner;
}  // namespace tvo::runtime

namespace tvo::web {

class WebApp {
public:
    static constexpr float kFrameDt = FrameClock::kStep;

    WebApp();
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // False with `error` when the page has no WebGL or the game does not start.
    bool start(std::string& error);
    void frame(double elapsedSeconds);
    void setVisible(bool visible);

    // ---- for the page's test hooks (WebScript.cpp) ----
    // The app that started last (nullptr before start).
    static WebApp* current();
    // Runs driver script text through the driver's script runner; `output` is what the driver
    // prints (dumps included), `error` the failing line's message. The page's own steps wait.
    bool runScript(const std::string& text, std::string& output, std::string& error);
    uint64_t framesDrawn() const { return m_framesDrawn; }
    bool isFrozen() const { return m_frozen; }
    runtime::GameHost& host() { return *m_host; }

private:
    void installServices();
    void registerGameCommands(runtime::ScriptRunner& runner);
    // Sizes the canvas in device pixels for its CSS size; true when something changed.
    bool updateSizes();
    void pollPush();
    void updateTitle();
    void draw();
    void shutdown();

    std::unique_ptr<WebGLRenderer> m_renderer;
    std::unique_ptr<runtime::GameHost> m_host;
    std::unique_ptr<runtime::ScriptRunner> m_runner;
    std::ostringstream m_scriptOut;
    int m_context = 0;
    WebAudioEngine m_audio;
    WebDialogs m_dialogs;
    WebTextInput m_textInput;
    WebUrlOpener m_urlOpener;
    WebAndroidBridge m_android;
    WebAnalytics m_analytics;
    runtime::ServicePushDevice m_push;
    WebPushBanners m_banners;
    WebInput m_input;
    Letterbox m_cssFit, m_pixelFit;
    double m_cssWidth = 0, m_cssHeight = 0, m_pixelRatio = 0;
    FrameClock m_clock;
    bool m_started = false;
    bool m_hidden = false;
    bool m_frozen = false;
    // The next tick's elapsed time is not the game's (a script ran, the page was hidden).
    bool m_skipElapsed = false;
    uint64_t m_framesDrawn = 0;
    std::string m_title;  // the page title last set
};

}  // namespace tvo::web
