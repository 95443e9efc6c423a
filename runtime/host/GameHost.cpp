/*
 * Sets up the engine's singletons for a run without a window, steps them frame by frame and takes
 * them down again. The constructor ends in start() and the destructor calls shutdown(), which does
 * its work once per host. The state being driven is process-wide, and both start() and shutdown()
 * reset it, so two hosts alive at once would disturb each other. Touches are only queued here;
 * stepping frames is what moves the game on.
 */
#include "runtime/host/GameHost.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "boot/GameApplication.h"
#include "boot/GameScenes.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/ResourceServices.h"
#include "engine/UserDefault.h"
#include "platform/Services.h"
#include "platform/recording/RecordingPushBanners.h"
#include "runtime/host/NetworkWait.h"
#include "runtime/host/OpenPushNotification.h"

namespace tvo::runtime {

namespace {

// The pack the build generates sits beside the bin/ folder of every program the build makes.
std::string defaultAssetsDir() {
#ifdef TORVALO_ASSET_DIR
    return TORVALO_ASSET_DIR;
#else
    char exe[PATH_MAX];
    // readlink writes no terminating zero, so one byte is held back for the line that adds it.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    exe[n] = 0;
    std::filesystem::path bin = std::filesystem::path(exe).parent_path();
    // Goes up from the program's folder: /build/bin/driver gives /build/assets.
    return (bin.parent_path() / "assets").string();
#endif
}

// A throw-away directory: in memory (/dev/shm) unless TMPDIR names a place, since a stop's writes
// (replacing the save file, the settings) cost far more on a journalled disk than the stop itself.
std::string makeTempDir() {
    const char* tmpdir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. Creating an entry in /dev/shm takes both write and search
    // permission, so without either the system's temporary directory is used.
    std::filesystem::path base = (!(tmpdir && *tmpdir) && ::access("/dev/shm", W_OK | X_OK) == 0)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string tmpl = (base / "torvalo-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs this writable buffer, which afterwards holds
    // the real name.
    if (!::mkdtemp(tmpl.data())) return "";
    return tmpl;
}

}  // namespace

GameHost::GameHost() : GameHost(Options{}) {}

GameHost::GameHost(Options options) : m_options(std::move(options)) { start(); }

GameHost::~GameHost() { shutdown(); }

void GameHost::start() {
    Director* director = Director::getInstance();
    // The resets come before any setting below, so that setup does not build on what an earlier
    // host in this process left behind.
    director->reset();
    resetResourceServices();
    FileUtils* files = FileUtils::getInstance();
    files->reset();

    m_assets = m_options.assetsDir;
    if (m_assets.empty()) {
        const char* env = std::getenv("TORVALO_ASSETS");
        // An empty TORVALO_ASSETS counts as unset and falls through to the default.
        m_assets = env && *env ? env : defaultAssetsDir();
    }
    files->setResourceRoot(m_assets);

    std::string writable = m_options.writableDir;
    if (writable.empty()) {
        writable = makeTempDir();
        // Set only for a directory made here. shutdown() deletes the directory on this flag alone,
        // so one given by the caller stays.
        m_ownsWritable = !writable.empty();
        if (writable.empty()) log("HOST: cannot create a temporary writable directory");
    }
    files->setWritablePath(writable);
    m_writable = files->getWritablePath();
    // A directory removed at exit holds no one's progress: a power cut may lose it.
    using Durability = Options::Durability;
    // On applies even to a temporary directory; Auto depends on who supplied the directory.
    files->setDurableWrites(m_options.durability == Durability::On ||
                            (m_options.durability == Durability::Auto && !m_ownsWritable));

    director->setFrameSize(m_options.frameWidth, m_options.frameHeight);
    // Has to precede the opener, which is attached to one of the recorders. That opener captures
    // this host, so shutdown() must detach it.
    platform::installRecorders();
    // The headless banners open as a notification opens in this host.
    platform::recorders().pushBanners->setOpener(
        [this](const platform::PushBanners::Banner& b) { openPushNotification(*this, b); });
    // Set before the game starts, so shutdown() still cleans up after a start-up that reported
    // failure.
    m_running = true;

    if (m_options.bootGame) {
        m_app = createGameApplication();
        m_booted = m_app->applicationDidFinishLaunching();
        if (!m_booted) log("HOST: the game's start-up failed");
    } else {
        // A caller that builds its own first scene still changes scenes through the registry.
        registerGameScenes();
        director->setDesignResolutionSize(m_options.designWidth, m_options.designHeight, ResolutionPolicy::ExactFit);
        director->setContentScaleFactor(m_options.contentScale);
        m_booted = true;
    }
}

Application* GameHost::application() const { return m_app.get(); }

int GameHost::framesFor(double seconds) {
    if (seconds <= 0) return 0;
    // The small subtraction keeps rounding noise from costing a frame: a product of 6.0000001
    // gives 6, not 7, while 0.11 s (6.6) still gives 7.
    return int(std::ceil(seconds * 60.0 - 1e-6));
}

void GameHost::stepFrames(int n) {
    Director* director = Director::getInstance();
    for (int i = 0; i < n; ++i) director->mainLoop(kFrameDt);
}

void GameHost::advance(double seconds) { stepFrames(framesFor(seconds)); }

bool GameHost::waitForHttp(double seconds) {
    HttpClient* http = HttpClient::getInstance();
    if (!kCanBlockForNetwork) {
        // A page gets its answers between frames: run the ones that are in, never wait.
        http->poll();
        return http->pendingCount() == 0;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Polling comes before the deadline check, so even a wait of 0 seconds takes the answers
        // already in.
        http->poll();
        if (http->pendingCount() == 0) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        http->waitForActivity(20);
    }
}

void GameHost::touchDown(int id, Vec2 p) { Director::getInstance()->queueTouch(TouchPhase::Began, id, p); }
void GameHost::touchMove(int id, Vec2 p) { Director::getInstance()->queueTouch(TouchPhase::Moved, id, p); }
void GameHost::touchUp(int id, Vec2 p) { Director::getInstance()->queueTouch(TouchPhase::Ended, id, p); }
void GameHost::touchCancel(int id, Vec2 p) { Director::getInstance()->queueTouch(TouchPhase::Cancelled, id, p); }

void GameHost::background() {
    if (m_background) return;
    // Set before the handler runs, so a repeated or nested call returns at once.
    m_background = true;
    if (m_app) m_app->applicationDidEnterBackground();
    // Flushed after the handler, so settings it changed are written too.
    UserDefault::getInstance()->flush();
}

void GameHost::foreground() {
    if (!m_background) return;
    m_background = false;
    if (m_app) m_app->applicationWillEnterForeground();
}

void GameHost::shutdown() {
    if (!m_running) return;
    m_running = false;
    // The hook runs while scene, settings and paths are still in place, and the flush after it
    // picks up what it stored.
    if (m_app) m_app->applicationWillTerminate();
    UserDefault::getInstance()->flushIfDirty();
    Director::getInstance()->reset();
    resetResourceServices();
    // Released after the Director's reset, so the application object outlives the scene's
    // teardown.
    m_app.reset();
    EditBox::setTextInputHost(nullptr);
    platform::recorders().pushBanners->setOpener(nullptr);
    FileUtils::getInstance()->reset();
    if (m_ownsWritable && !m_writable.empty()) {
        std::error_code ec;
        // The error_code form reports failure without throwing, which matters because the
        // destructor comes through here. A failed removal is ignored.
        std::filesystem::remove_all(m_writable, ec);
    }
    m_ownsWritable = false;
}

}  // namespace tvo::runtime
