// Runs the engine with no window at a simulated 60 frames per second.
//
// The host sets the resource root (Options::assetsDir, else env TORVALO_ASSETS, else the pack the
// build generates), the writable directory (Options::writableDir, else a fresh temporary one that
// is removed again at shutdown, in /dev/shm unless TMPDIR is set), whether files are written durably (fsync: by default
// only in a directory given, which may hold a player's progress; a throw-away one skips it), the 1136 x 640 frame,
// installs the recording platform services and, when bootGame is set, creates the game (createGameApplication,
// boot/GameApplication.h) and calls applicationDidFinishLaunching(); without it the game's scenes are still registered.
// Time advances only through stepFrames / advance.
#pragma once

#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/Geometry.h"

namespace tvo::runtime {

class GameHost {
public:
    struct Options {
        std::string assetsDir;    // "" = TORVALO_ASSETS, else the build's pack
        std::string writableDir;  // "" = a fresh temporary directory
        enum class Durability { Auto, On, Off };
        Durability durability = Durability::Auto;  // Auto: On for writableDir, Off for a temporary one
        bool bootGame = true;                      // false: no application object; the caller builds its own scene
        float frameWidth = 1136, frameHeight = 640;
        // Used when bootGame is false (the game sets its own otherwise).
        float designWidth = 568, designHeight = 320;
        float contentScale = 2;
    };
    static constexpr float kFrameDt = 1.0f / 60.0f;

    GameHost();
    explicit GameHost(Options options);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // False when the game's start-up reported failure (or no game is linked and bootGame was set).
    bool isBooted() const { return m_booted; }
    const std::string& assetsDir() const { return m_assets; }
    // With a trailing "/".
    const std::string& writableDir() const { return m_writable; }
    Application* application() const;

    // Runs Director::mainLoop(1/60) n times.
    void stepFrames(int n);
    // Whole frames covering `seconds`: ceil(seconds * 60 - 1e-6).
    void advance(double seconds);
    static int framesFor(double seconds);

    // Waits until every HTTP request sent has its answer (at most `seconds` of real time), running
    // the completions as the frame step would, in the order the requests were sent, but without
    // a frame: game time does not move while the network is slow. False when a request is still
    // pending at the end.
    bool waitForHttp(double seconds = 20);

    // Queue touches at design points; they are delivered at the start of the next frame.
    void touchDown(int id, Vec2 design);
    void touchMove(int id, Vec2 design);
    void touchUp(int id, Vec2 design);
    void touchCancel(int id, Vec2 design);

    // The application goes to the background (delegate, then the settings store is written) and
    // comes back.
    void background();
    void foreground();
    bool isInBackground() const { return m_background; }

    // Closes the application: its terminate hook runs (the game writes what it keeps), the
    // settings store is written, the scene and every engine singleton's state are torn down, the
    // application object is deleted and a temporary writable directory removed. Called by the
    // destructor.
    void shutdown();

private:
    void start();

    Options m_options;
    std::string m_assets, m_writable;
    bool m_ownsWritable = false;
    bool m_booted = false;
    bool m_background = false;
    bool m_running = false;
    std::unique_ptr<Application> m_app;
};

}  // namespace tvo::runtime
