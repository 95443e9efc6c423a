#include "desktop/DesktopApp.h"

#include <cstdlib>
#include <iostream>

#include <SDL_image.h>
#include <SDL_ttf.h>

#include "cloud/CloudAPI.h"
#include "desktop/DataPaths.h"
#include "desktop/QuitSignals.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "platform/Services.h"
#include "runtime/bots/GameCommands.h"
#include "runtime/host/EngineDemo.h"
#include "runtime/host/GameHost.h"
#include "runtime/host/OpenPushNotification.h"
#include "runtime/script/ScriptRunner.h"

namespace tvo::desktop {

// Connectivity is whether the service the cloud client talks to accepts a connection (its address
// may be given at run time).
DesktopApp::DesktopApp() : m_android(tvo::cloud::CloudAPI::baseUrl()) {}

DesktopApp::~DesktopApp() { shutdown(); }

bool DesktopApp::start(const Options& options, const std::string& programDir, std::string& error) {
    m_options = options;
    if (options.offscreen) {
        // No display needed: SDL's offscreen video and, unless told otherwise, silent audio.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The software renderer draws straight into the window's own surface; without this SDL
        // would back that surface with a GPU texture, which offscreen has no use for.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // SIGINT and SIGTERM close the window as its close button does (SDL leaves them to us).
    QuitSignals::install();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Mouse and touch stay apart: the router turns each into its own fingers.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    m_sdlStarted = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    if (TTF_Init() != 0) {
        error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return false;
    }

    Uint32 windowFlags = SDL_WINDOW_RESIZABLE | (options.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    m_window = SDL_CreateWindow("Torvalo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.windowWidth,
                                options.windowHeight, windowFlags);
    if (!m_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    if (!options.offscreen) {
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        m_vsync = m_renderer != nullptr;
    }
    if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return false;
    }
    if (m_vsync) {
        SDL_RendererInfo info;
        m_vsync = SDL_GetRendererInfo(m_renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    }
    m_drawer = std::make_unique<DrawListRenderer>(m_renderer);

    std::string writable = writableDirectory(options.dataDir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (writable.empty()) {
        error = "no writable directory: set HOME or XDG_DATA_HOME, or give --data-dir";
        return false;
    }
    if (!makeDirectories(writable, error)) return false;
    std::string assets = assetsDirectory(options.assetsDir, programDir, std::getenv("TORVALO_ASSETS"),
                                         TORVALO_ASSET_DIR);
    if (assets.empty()) {
        error = options.assetsDir.empty() ? "the art pack is missing: build the `assets` target or give --assets DIR"
                                          : "--assets '" + options.assetsDir + "' is not a directory";
        return false;
    }

    runtime::GameHost::Options hostOptions;
    hostOptions.assetsDir = assets;
    hostOptions.writableDir = writable;
    hostOptions.bootGame = !options.engineDemo;
    hostOptions.frameWidth = float(options.windowWidth);
    hostOptions.frameHeight = float(options.windowHeight);
    m_host = std::make_unique<runtime::GameHost>(hostOptions);
    if (options.engineDemo) {
        Director::getInstance()->runWithScene(runtime::createEngineDemoScene());
    } else if (!m_host->isBooted()) {
        error = "the game did not start";
        return false;
    }
    installServices();
    updateSizes();
    if (options.push && !options.engineDemo) m_push.start();
    return true;
}

void DesktopApp::pollPush() {
    m_push.poll();
    std::vector<platform::PushDevice::Message> arrived = m_push.takeArrived();
    if (!arrived.empty()) m_banners.receive(arrived, m_minimised);
}

void DesktopApp::installServices() {
    m_audio.open();
    platform::Services s;
    s.audio = &m_audio;
    s.messageBox = &m_dialogs;
    s.yesNoDialog = &m_dialogs;
    s.urlOpener = &m_urlOpener;
    s.textInput = &m_textInput;
    s.android = &m_android;
    s.pushDevice = &m_push;
    s.pushBanners = &m_banners;
    // Opening a banner lifts the fingers the game saw, then opens it as a notification.
    m_banners.setOpener([this](const platform::PushBanners::Banner& banner) {
        m_input.cancelAll(m_inputFit);
        runtime::openPushNotification(*m_host, banner);
    });
    platform::install(s);  // analytics stays with the recorder: the desktop reports nowhere
    Director::getInstance()->addFramePoller(&m_android);
}

void DesktopApp::updateSizes() {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(m_window, &ww, &wh);
    SDL_GetRendererOutputSize(m_renderer, &pw, &ph);
    Size design = Director::getInstance()->getDesignResolutionSize();
    if (design.width <= 0 || design.height <= 0) design = Size(float(ww), float(wh));
    m_inputFit = ExactFit(design, Size(float(ww), float(wh)));
    m_renderFit = ExactFit(design, Size(float(pw), float(ph)));
    Director::getInstance()->setFrameSize(float(pw), float(ph));
}

void DesktopApp::handleEvent(const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        m_quit = true;
        return;
    }
    if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED: updateSizes(); break;
            case SDL_WINDOWEVENT_MINIMIZED:
                if (!m_minimised) {
                    m_minimised = true;
                    m_input.cancelAll(m_inputFit);
                    m_banners.cancelPress();
                    m_host->background();
                }
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                if (m_minimised) {
                    m_minimised = false;
                    m_host->foreground();
                    // What arrived meanwhile shows now.
                    m_banners.showHeld();
                }
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST: m_input.cancelAll(m_inputFit); break;
            case SDL_WINDOWEVENT_CLOSE: m_quit = true; break;
        }
        return;
    }
    // A banner lies over everything, a message box included: it takes its clicks first.
    if (m_banners.handle(e, m_inputFit.windowSize())) return;
    if (m_dialogs.handle(e, m_inputFit.windowSize())) return;
    if (m_textInput.handle(e)) return;
    m_input.handle(e, m_inputFit);
}

void DesktopApp::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    if (QuitSignals::received() != 0) m_quit = true;
    updateTitle();
}

void DesktopApp::updateTitle() {
    const Application* app = Application::getInstance();
    const std::string title = app ? app->windowTitle() : std::string();
    if (title.empty() || title == m_title || !m_window) return;
    m_title = title;
    SDL_SetWindowTitle(m_window, m_title.c_str());
}

int DesktopApp::frame(double elapsed) {
    pollEvents();
    // A dialog that opened under a held finger takes the pointer: the game sees it lifted.
    if (m_dialogs.isOpen() && m_input.fingersDown() > 0) m_input.cancelAll(m_inputFit);
    m_urlOpener.reap();
    pollPush();
    const int steps = m_clock.advance(elapsed);
    for (int i = 0; i < steps; ++i) Director::getInstance()->mainLoop(kFrameDt);
    m_simTime += steps * double(kFrameDt);
    draw();
    SDL_RenderPresent(m_renderer);
    m_drawer->endFrame();
    return steps;
}

void DesktopApp::draw() {
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_RenderClear(m_renderer);
    m_drawer->render(Director::getInstance()->getDrawList(), m_renderFit);
    m_dialogs.draw(m_renderer, m_drawer->texts(), m_renderFit.windowSize());
    m_banners.draw(m_renderer, m_drawer->texts(), m_renderFit.windowSize());
}

bool DesktopApp::saveScreenshot(const std::string& path, std::string& error) {
    draw();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) != 0) {
        error = std::string("cannot read the window: ") + SDL_GetError();
        return false;
    }
    // The window has no transparency: what is on screen is opaque.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    Image image;
    if (!image.initWithRawData(std::move(pixels), w, h) || !image.saveToPNG(path)) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

void DesktopApp::registerGameCommands(runtime::ScriptRunner& runner) {
    runtime::registerGameCommands(runner);
    // Questions are asked in the window here, not of the recorder: answer the one shown.
    runtime::registerAnswerCommand(
        runner, [this] { return m_dialogs.isOpen(); }, [this](bool yes) { m_dialogs.press(yes); });
}

bool DesktopApp::runScript(const std::string& path, std::ostream& out, std::string& error) {
    runtime::ScriptRunner runner(*m_host, out);
    registerGameCommands(runner);
    // The script steps the director itself; our clock follows its frames, and a quit signal ends
    // it at the next one.
    ScriptQuitPoller quitPoller(*this, out);
    Director::getInstance()->addFramePoller(&quitPoller);
    uint64_t before = Director::getInstance()->getFrameCount();
    bool ok = runner.runFile(path);
    Director::getInstance()->removeFramePoller(&quitPoller);
    m_simTime += double(Director::getInstance()->getFrameCount() - before) * kFrameDt;
    if (!ok) error = runner.lastError();
    return ok;
}

int DesktopApp::run() {
    int exitCode = 0;
    std::string error;
    if (!m_options.scriptFile.empty()) {
        if (!runScript(m_options.scriptFile, std::cout, error)) {
            std::cerr << "torvalo: script " << m_options.scriptFile << ": " << error << "\n";
            return 1;
        }
        if (m_options.offscreen && m_options.screenshotFile.empty()) return 0;
    }
    const bool wantShot = !m_options.screenshotFile.empty();
    const double shotAt = m_options.atGiven ? m_options.atSeconds : m_simTime;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    uint64_t last = SDL_GetPerformanceCounter();
    while (!m_quit && QuitSignals::received() == 0) {
        if (wantShot && m_simTime >= shotAt - 1e-6) {
            if (!saveScreenshot(m_options.screenshotFile, error)) {
                std::cerr << "torvalo: " << error << "\n";
                exitCode = 1;
            } else {
                std::cout << "torvalo: screenshot at " << m_simTime << " s written to " << m_options.screenshotFile
                          << "\n";
            }
            break;
        }
        if (m_options.offscreen) {
            // Simulated time: exact steps, nothing drawn until the picture is due.
            pollEvents();
            if (m_quit) break;
            pollPush();
            Director::getInstance()->mainLoop(kFrameDt);
            m_simTime += kFrameDt;
            continue;
        }
        uint64_t now = SDL_GetPerformanceCounter();
        const double elapsed = double(now - last) / double(frequency);
        last = now;
        frame(elapsed);
        if (!m_vsync) {
            // No vsync: hold the frame to 1/60 s.
            double spent = double(SDL_GetPerformanceCounter() - now) / double(frequency);
            if (spent < kFrameDt) SDL_Delay(Uint32((kFrameDt - spent) * 1000.0));
        }
    }
    return exitCode;
}

// A frame inside a script line cannot return to the loop: the game closes here as a closed window
// closes it (its terminate hook, then the settings store), and the program ends.
void DesktopApp::ScriptQuitPoller::pollFrame() {
    if (QuitSignals::received() == 0) return;
    m_out.flush();
    if (Application* app = m_app.m_host->application()) app->applicationWillTerminate();
    UserDefault::getInstance()->flushIfDirty();
    std::cout.flush();
    std::_Exit(0);
}

void DesktopApp::shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    // The game's terminate hook writes what it keeps; the host then writes the settings store.
    if (m_host) m_host->shutdown();
    m_push.stop();
    // Back to the recorders before our implementations go away.
    Director::getInstance()->removeFramePoller(&m_android);
    platform::installRecorders();
    m_host.reset();
    m_audio.close();
    m_drawer.reset();
    m_banners.release();
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    m_renderer = nullptr;
    m_window = nullptr;
    if (m_sdlStarted) {
        TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
    m_sdlStarted = false;
}

}  // namespace tvo::desktop
