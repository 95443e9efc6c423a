// Screenshots of the game's own screens, offscreen, with the generated pack: the splash (through
// the real `torvalo` program), the pit stop after the car has parked and the results screen
// after the stop bot has played a stop. The pictures are written to <build>/screenshots/.
//
// A screenshot is checked against the scene: at a point of interest the top-most quad of the
// draw list must be the node expected there, and the window pixel must be that picture's own
// pixel from the pack.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "desktop/DesktopApp.h"
#include "engine/Director.h"
#include "engine/DrawList.h"
#include "engine/Image.h"
#include "engine/Texture2D.h"
#include "runtime/host/GameHost.h"
#include "support/TempDir.h"

#include "engine/UserDefault.h"
#include "gameplay/iphoneCarLayer.h"
#include "gameplay/iphoneInGame.h"
#include "gameplay/iphonePitTasks.h"
#include "runtime/bots/StopBot.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SaveAndroid.h"
#include "state/ZUV_SharedClass.h"

namespace fs = std::filesystem;
using namespace tvo;

namespace {

struct Px {
    int r, g, b, a;
};

Px pixelOf(const Image& image, int x, int y) {
    x = std::clamp(x, 0, image.getWidth() - 1);
    y = std::clamp(y, 0, image.getHeight() - 1);
    const uint8_t* p = &image.getData()[(size_t(y) * size_t(image.getWidth()) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool close(Px a, Px b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string str(Px p) {
    std::ostringstream text;
    text << "(" << p.r << "," << p.g << "," << p.b << ")";
    return text.str();
}

fs::path screenshotDir() {
    fs::path dir = fs::path(TORVALO_BINARY_DIR) / "screenshots";
    fs::create_directories(dir);
    return dir;
}

bool packPresent() { return fs::is_directory(fs::path(TORVALO_ASSET_DIR) / "iphone5"); }

// Where a design point falls inside a quad: (s, t) in 0..1 along bottom edge and left edge.
bool quadCoords(const DrawQuad& q, Vec2 p, float& s, float& t) {
    Vec2 e1 = q.corners[1] - q.corners[0], e2 = q.corners[3] - q.corners[0], d = p - q.corners[0];
    float det = e1.x * e2.y - e1.y * e2.x;
    if (std::fabs(det) < 1e-6f) return false;
    s = (d.x * e2.y - d.y * e2.x) / det;
    t = (e1.x * d.y - e1.y * d.x) / det;
    return s >= 0 && s <= 1 && t >= 0 && t <= 1;
}

// The last quad drawn over a design point (the one a viewer sees there), or nullptr.
const DrawQuad* topQuadAt(const DrawList& list, Vec2 p) {
    const DrawQuad* top = nullptr;
    for (const DrawQuad& q : list.quads()) {
        float s, t;
        if (q.color.a == 0 || !quadCoords(q, p, s, t)) continue;
        if (q.clipped && !q.clip.containsPoint(p)) continue;
        if (q.kind == DrawQuad::Kind::Textured && q.texture) {
            // A transparent texel does not hide what is below.
            const Image* image = q.texture->getImage();
            if (!image) continue;
            float u = q.u0 + (q.u1 - q.u0) * s, v = q.v1 + (q.v0 - q.v1) * t;
            if (pixelOf(*image, int(u), int(v)).a < 250) continue;
        }
        top = &q;
    }
    return top;
}

// The pack's own pixel for a point of a textured quad, tinted by the quad's colour.
Px packPixel(const DrawQuad& q, Vec2 p) {
    float s = 0, t = 0;
    quadCoords(q, p, s, t);
    float u = q.u0 + (q.u1 - q.u0) * s, v = q.v1 + (q.v0 - q.v1) * t;
    Px c = pixelOf(*q.texture->getImage(), int(u), int(v));
    return {c.r * q.color.r / 255, c.g * q.color.g / 255, c.b * q.color.b / 255, 255};
}

// Checks that `node` is what shows at design point `p` and that the screenshot has its pixel.
void expectShown(const Image& shot, const Node* node, Vec2 p, const std::string& what) {
    SCOPED_TRACE(what);
    const DrawQuad* q = topQuadAt(Director::getInstance()->getDrawList(), p);
    ASSERT_NE(q, nullptr) << "nothing is drawn at " << p.x << "," << p.y;
    ASSERT_EQ(q->node, node) << "another node covers " << p.x << "," << p.y;
    ASSERT_EQ(q->kind, DrawQuad::Kind::Textured);
    ASSERT_EQ(q->color.a, 255);
    Px want = packPixel(*q, p);
    // The pixel and its neighbours: nearest-pixel scaling may pick the texel next door.
    int x = int(p.x / 568 * shot.getWidth()), y = int((320 - p.y) / 320 * shot.getHeight());
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) found = close(pixelOf(shot, x + dx, y + dy), want, 10);
    EXPECT_TRUE(found) << "window " << str(pixelOf(shot, x, y)) << " pack " << str(want);
}

}  // namespace

TEST(ProgramScreenshot, SplashFromTheProgramShowsTheSplashPicture) {
    if (!packPresent()) GTEST_SKIP() << "the pack is not built";
    TempDir data;
    fs::path shot = screenshotDir() / "splash.png";
    fs::remove(shot);
    // Logo 4 s, then the splash: its picture is fully back at 6 s and stays until 8.5 s.
    std::string cmd = std::string("'") + TORVALO_BINARY_DIR + "/bin/torvalo' --offscreen --data-dir '" + data.str() +
                      "' --screenshot '" + shot.string() + "' --at 7 > '" + data.str() + "/out.txt' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream out(data.path() / "out.txt");
    std::stringstream text;
    text << out.rdbuf();
    EXPECT_NE(text.str().find("written to " + shot.string()), std::string::npos) << text.str();

    Image window, splash;
    ASSERT_TRUE(window.initWithImageFile(shot.string()));
    ASSERT_TRUE(splash.initWithImageFile(std::string(TORVALO_ASSET_DIR) + "/iphone5/Splash2-iPhone@2x.jpg"));
    ASSERT_EQ(window.getWidth(), 1136);
    ASSERT_EQ(window.getHeight(), 640);
    ASSERT_EQ(splash.getWidth(), 1136);
    int mismatched = 0, checked = 0;
    for (int y = 8; y < 640; y += 37)
        for (int x = 8; x < 1136; x += 41, ++checked)
            if (!close(pixelOf(window, x, y), pixelOf(splash, x, y), 8)) ++mismatched;
    EXPECT_EQ(mismatched, 0) << "of " << checked << " points";
}

class GameScreens : public ::testing::Test {
protected:
    void SetUp() override {
        if (!packPresent()) GTEST_SKIP() << "the pack is not built";
        desktop::Options o;
        o.offscreen = true;
        o.dataDir = data.str();
        std::string error;
        ASSERT_TRUE(app.start(o, "", error)) << error;
    }
    void TearDown() override { app.shutdown(); }

    // From the hub (after logo and splash) through the loading scene into a single-player stop.
    iphoneInGame* startStop() {
        app.host().advance(9.0);
        UserDefault::getInstance()->setBoolForKey(SettingsKeys::kMultiplayerMode, false);
        SceneRegistry::requestNextScene(2);
        app.host().advance(3.2);
        return runtime::StopBot::findPitStop();
    }
    void shoot(const std::string& name, Image& image) {
        fs::path file = screenshotDir() / name;
        std::string error;
        ASSERT_TRUE(app.saveScreenshot(file.string(), error)) << error;
        ASSERT_TRUE(image.initWithImageFile(file.string()));
    }

    TempDir data;
    desktop::DesktopApp app;
};

TEST_F(GameScreens, PitStopAfterParkingShowsTheHubAndTheNutsWhereTheNodesAre) {
    iphoneInGame* game = startStop();
    ASSERT_NE(game, nullptr);
    app.host().advance(6.6);  // the car drives in and parks; the stop starts at 6.25 s
    game = runtime::StopBot::findPitStop();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->bPitStarted);
    Image shot;
    shoot("pitstop.png", shot);
    ASSERT_EQ(shot.getWidth(), 1136);

    std::vector<iphonePitTasks*> nuts = game->tasksOfType(kTaskLugNut);
    ASSERT_EQ(nuts.size(), 5u);
    for (iphonePitTasks* nut : nuts) {
        Rect box = nut->worldBoundingBox();
        expectShown(shot, nut, Vec2(box.getMidX(), box.getMidY()), "lug nut " + std::to_string(nut->getTag()));
    }
    // The hub: the wheel at the hub point, between the nuts.
    expectShown(shot, game->carLayer->tireSprite, game->hubPoint(), "hub");
    // And the background well away from the car (the sky above it).
    expectShown(shot, game->background, Vec2(150, 316), "background");
}

TEST_F(GameScreens, ResultsScreenAfterTheBotsStop) {
    ASSERT_NE(startStop(), nullptr);
    fs::path script = data.path() / "stop.txt";
    std::ofstream(script) << "# the stop bot plays one stop; the times are revealed 1.3 s into the results\n"
                             "bot stop\nwait 2\n";
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(app.runScript(script.string(), out, error)) << error << "\n" << out.str();
    EXPECT_NE(out.str().find("bot stop: finished ending=results"), std::string::npos) << out.str();
    // Times as the results screen shows them: seconds with two digits, milliseconds with three.
    EXPECT_TRUE(std::regex_search(out.str(), std::regex(R"( total=\d\d\.\d{3} right=\d\d\.\d{3} left=\d\d\.\d{3} )")))
        << out.str();
    iphoneInGame* game = runtime::StopBot::findPitStop();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->resultsLayer, nullptr);
    Image shot;
    shoot("results.png", shot);

    // Every opaque picture of the results layer that is on top at its centre shows its pixels.
    int checked = 0;
    std::vector<const Node*> stack{game->resultsLayer};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        for (const Node* c : n->getChildren()) stack.push_back(c);
        if (!n->isVisible() || n == game->resultsLayer) continue;
        Rect box = n->worldBoundingBox();
        Vec2 centre(box.getMidX(), box.getMidY());
        const DrawQuad* top = topQuadAt(Director::getInstance()->getDrawList(), centre);
        if (!top || top->node != n || top->kind != DrawQuad::Kind::Textured || top->color.a != 255) continue;
        expectShown(shot, n, centre, "results node " + std::to_string(n->getTag()) + " " + n->getName());
        ++checked;
    }
    EXPECT_GE(checked, 3) << "the results screen has pictures of its own";
}

#include <SDL_mixer.h>

class GameLifeCycle : public ::testing::Test {
protected:
    void start() {
        desktop::Options o;
        o.offscreen = true;
        o.dataDir = data.str();
        std::string error;
        ASSERT_TRUE(app.start(o, "", error)) << error;
    }
    void window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(app.window());
        SDL_PushEvent(&e);
        app.frame(desktop::DesktopApp::kFrameDt);
    }
    TempDir data;
    desktop::DesktopApp app;
};

TEST_F(GameLifeCycle, MinimisingIsBackgroundAndRestoringIsForeground) {
    if (!packPresent()) GTEST_SKIP() << "the pack is not built";
    start();
    app.host().advance(5.0);  // the splash has started the menu music
    ASSERT_EQ(Mix_PlayingMusic(), 1);
    double before = Director::getInstance()->getTotalTime();
    window(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(app.isMinimised());
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    EXPECT_EQ(Mix_PausedMusic(), 1);
    for (int i = 0; i < 30; ++i) app.frame(desktop::DesktopApp::kFrameDt);
    EXPECT_DOUBLE_EQ(Director::getInstance()->getTotalTime(), before) << "no game time passes in the background";

    window(SDL_WINDOWEVENT_RESTORED);
    EXPECT_FALSE(app.isMinimised());
    EXPECT_TRUE(Director::getInstance()->isAnimating());
    EXPECT_EQ(Mix_PausedMusic(), 0);
    app.frame(desktop::DesktopApp::kFrameDt);
    EXPECT_GT(Director::getInstance()->getTotalTime(), before);
}

TEST_F(GameLifeCycle, ClosingWritesTheSettingsAndTheSaveFileOnceProgressWasRead) {
    if (!packPresent()) GTEST_SKIP() << "the pack is not built";
    struct Case {
        double seconds;
        bool saveWritten;
    };
    // During the logo the saved progress has not been read yet: writing then would replace the
    // player's save with fresh values. From the splash on it is written at close.
    const Case cases[] = {{9.0, true}, {2.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Each case is a new process: nothing read by the one before counts.
        ZUV_SaveAndroid::resetForTesting();
        ZUV_SharedClass::sharedInstance()->resetForTesting();
        TempDir dir;
        desktop::Options o;
        o.offscreen = true;
        o.dataDir = dir.str();
        std::string error;
        {
            desktop::DesktopApp run;
            ASSERT_TRUE(run.start(o, "", error)) << error;
            run.host().advance(c.seconds);
            fs::remove(dir.path() / "save");
            UserDefault::getInstance()->setStringForKey("desktop_close_marker", "kept");
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            EXPECT_EQ(run.run(), 0);
            EXPECT_TRUE(run.quitRequested());
            run.shutdown();
        }
        EXPECT_EQ(fs::exists(dir.path() / "save"), c.saveWritten);
        std::ifstream settings(dir.path() / "UserDefault.json");
        std::stringstream text;
        text << settings.rdbuf();
        EXPECT_NE(text.str().find("desktop_close_marker"), std::string::npos);
    }
}
