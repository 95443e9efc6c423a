// The desktop game: an SDL2 window around the engine.
//
// start() opens the window (or the offscreen one), boots the game through the same host the
// headless runtime uses and installs the desktop implementations of the platform services
// (sound, dialogs, text entry, web addresses, the Android side). run() is the frame loop: it
// draws with vsync or a 1/60 s timer and advances the game in whole steps of 1/60 s from the
// measured time (FrameClock), the same steps the driver runs; offscreen it steps exactly 1/60 s
// per frame as fast as it can. Minimising the window sends the game to the background, restoring
// it brings it back; closing (or SIGINT / SIGTERM, see QuitSignals) runs the game's terminate hook
// and writes the settings store.
// The window is also the device the game's push messages reach (runtime/ServicePushDevice,
// installed as the push device): a message shows as a banner over the game (DesktopPushBanners);
// a click on it opens it as a notification is opened on a phone.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include <SDL.h>

#include "desktop/DesktopAndroidBridge.h"
#include "desktop/DesktopPushBanners.h"
#include "desktop/DialogOverlay.h"
#include "desktop/DrawListRenderer.h"
#include "desktop/ExactFit.h"
#include "desktop/InputRouter.h"
#include "desktop/MixerAudioEngine.h"
#include "desktop/Options.h"
#include "desktop/SdlTextInput.h"
#include "desktop/SystemUrlOpener.h"
#include "engine/Director.h"
#include "engine/FrameClock.h"
#include "runtime/host/ServicePushDevice.h"

namespace tvo::runtime {
class GameHost;
class ScriptRunner;
}  // namespace tvo::runtime

namespace tvo::desktop {

class DesktopApp {
public:
    static constexpr float kFrameDt = FrameClock::kStep;

    DesktopApp();
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Opens the window and boots the game; false with `error` when it cannot.
    bool start(const Options& options, const std::string& programDir, std::string& error);
    // The frame loop (script and screenshot included); returns the process exit code.
    int run();

    // One frame after `elapsed` seconds of real time: pending events, the whole 1/60 s engine
    // steps that time makes up (see FrameClock), drawing and presenting. Returns the steps run.
    int frame(double elapsed);
    void handleEvent(const SDL_Event& event);
    // Draws the current draw list and the dialogs into the back buffer (no present).
    void draw();
    // Draws the current frame and writes it as a PNG (atomically).
    bool saveScreenshot(const std::string& path, std::string& error);
    // Runs a driver script against the game (the same commands as the driver).
    bool runScript(const std::string& path, std::ostream& out, std::string& error);
    void shutdown();

    bool quitRequested() const { return m_quit; }
    bool isMinimised() const { return m_minimised; }
    double simulatedTime() const { return m_simTime; }

    SDL_Window* window() const { return m_window; }
    // The window's title as last set ("Torvalo", "Torvalo — <name>" while signed in).
    const std::string& title() const { return m_title; }
    SDL_Renderer* renderer() const { return m_renderer; }
    runtime::GameHost& host() { return *m_host; }
    MixerAudioEngine& audio() { return m_audio; }
    DialogOverlay& dialogs() { return m_dialogs; }
    runtime::ServicePushDevice& pushDevice() { return m_push; }
    DesktopPushBanners& pushBanners() { return m_banners; }
    // Moves the push device on and takes what it received: a banner now, or when the window is
    // restored if it is minimised. Every frame, minimised or not.
    void pollPush();
    InputRouter& input() { return m_input; }
    const ExactFit& inputFit() const { return m_inputFit; }
    const ExactFit& renderFit() const { return m_renderFit; }

private:
    class ScriptQuitPoller : public FramePoller {
    public:
        ScriptQuitPoller(DesktopApp& app, std::ostream& out) : m_app(app), m_out(out) {}
        void pollFrame() override;

    private:
        DesktopApp& m_app;
        std::ostream& m_out;
    };

    // Pending window events, a quit signal that arrived, and the title the game asks for.
    void pollEvents();
    void updateTitle();
    void updateSizes();
    void installServices();
    void registerGameCommands(runtime::ScriptRunner& runner);

    Options m_options;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    bool m_vsync = false;
    bool m_sdlStarted = false;
    std::unique_ptr<DrawListRenderer> m_drawer;
    std::unique_ptr<runtime::GameHost> m_host;
    MixerAudioEngine m_audio;
    DialogOverlay m_dialogs;
    SdlTextInput m_textInput;
    SystemUrlOpener m_urlOpener;
    DesktopAndroidBridge m_android;
    runtime::ServicePushDevice m_push;
    DesktopPushBanners m_banners;
    InputRouter m_input;
    ExactFit m_inputFit, m_renderFit;
    bool m_quit = false;
    bool m_minimised = false;
    double m_simTime = 0;
    FrameClock m_clock;
    bool m_shutDown = false;
    std::string m_title = "Torvalo";
};

}  // namespace tvo::desktop
