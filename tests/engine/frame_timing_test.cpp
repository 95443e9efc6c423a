// When timers and actions start counting: a delay started during a frame step counts from the end
// of that frame, whoever starts it, so 1.3 s at 60 frames a second fires in the 78th frame after
// the one that started it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "engine/Actions.h"
#include "engine/HttpClient.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "scenegraph_fixture.h"

namespace tvo::test {
namespace {

constexpr float kDelay = 1.3f;
constexpr uint64_t kFramesFor1_3s = 78;

uint64_t frameNow() { return Director::getInstance()->getFrameCount(); }

// The number of the frame step running now (frames count from 1), or of the last one that ended
// when called between steps.
bool g_inStep = false;
uint64_t frameNumber() { return frameNow() + (g_inStep ? 1 : 0); }

void stepOne() {
    g_inStep = true;
    Director::getInstance()->mainLoop(1.0f / 60);
    g_inStep = false;
}

// Starts a 1.3 s timer and a 1.3 s delay action on itself, and notes the frames.
struct Starter : Node {
    static Starter* make() {
        auto* s = new Starter();
        s->init();
        s->autorelease();
        return s;
    }
    void start() {
        startedAt = frameNumber();
        scheduleOnce([this](float) { timerAt = frameNumber(); }, "delay", kDelay);
        runAction(Sequence::create(DelayTime::create(kDelay), CallFunc::create([this] { actionAt = frameNumber(); }),
                                   nullptr));
    }
    static constexpr uint64_t kNever = ~uint64_t(0);
    uint64_t startedAt = kNever, timerAt = kNever, actionAt = kNever;
};

struct TouchLayer : Layer {
    std::function<void()> onTouch;
    void ccTouchesBegan(const std::vector<Touch*>&, Event*) override {
        if (onTouch) onTouch();
    }
};

struct Ticker : Node {
    std::function<void()> onFirstUpdate;
    void update(float) override {
        if (onFirstUpdate) std::exchange(onFirstUpdate, nullptr)();
    }
};

// A loopback URL nobody listens on: the request fails quickly, and its completion runs in a frame.
std::string refusedUrl() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
}

struct StartCase {
    const char* name;
    // Arranges for the starter to start (or, with `enters`, to join the scene) now or in a later
    // frame step.
    std::function<void(Scene*, Starter*)> arrange;
    bool enters = false;  // the starter is outside the scene until the trigger adds it
};

class FrameTiming : public SceneGraphTest {
protected:
    void TearDown() override {
        HttpClient::getInstance()->cancelAll();
        tvo::setLogSink(nullptr);
        SceneGraphTest::TearDown();
    }
};

TEST_F(FrameTiming, DelayCountsFromTheEndOfTheFrameThatStartedItWhoeverStartsIt) {
    auto touchLayer = [](Scene* scene, std::function<void()> fn) {
        auto* layer = new TouchLayer();
        layer->init();
        layer->autorelease();
        layer->onTouch = std::move(fn);
        layer->setTouchEnabled(true);
        scene->addChild(layer);
        Director::getInstance()->queueTouch(TouchPhase::Began, 1, Vec2(10, 10));
    };
    const StartCase cases[] = {
        {"between frames", [](Scene*, Starter* s) { s->start(); }},
        {"touch handler", [&](Scene* scene, Starter* s) { touchLayer(scene, [s] { s->start(); }); }},
        {"HTTP completion",
         [](Scene*, Starter* s) {
             HttpRequest* request = HttpRequest::create();
             request->setUrl(refusedUrl());
             request->setResponseCallback([s](HttpClient*, HttpResponse*) { s->start(); });
             HttpClient::getInstance()->send(request);
         }},
        {"action call-back",
         [](Scene* scene, Starter* s) {
             // The trigger's node steps before the starter's, whose own actions are already running.
             Node* trigger = Node::create();
             scene->addChild(trigger);
             trigger->runAction(
                 Sequence::create(DelayTime::create(0.1f), CallFunc::create([s] { s->start(); }), nullptr));
             s->runAction(RotateBy::create(100, 360));
         }},
        {"timer", [](Scene*, Starter* s) { s->scheduleOnce([s](float) { s->start(); }, "trigger", 0.1f); }},
        {"update call-back",
         [](Scene* scene, Starter* s) {
             auto* ticker = new Ticker();
             ticker->init();
             ticker->autorelease();
             ticker->onFirstUpdate = [s] { s->start(); };
             scene->addChild(ticker);
             ticker->scheduleUpdate();
         }},
        {"node joining the scene from a touch",
         [&](Scene* scene, Starter* s) {
             s->start();  // outside the scene: waits
             s->startedAt = Starter::kNever;
             touchLayer(scene, [scene, s] {
                 s->startedAt = frameNumber();
                 scene->addChild(s);
             });
         },
         true},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        Director::getInstance()->reset();
        tvo::setLogSink([](const std::string&) {});
        Scene* scene = runScene();
        Starter* starter = Starter::make();
        RefPtr<Starter> keep(starter);
        if (!c.enters) scene->addChild(starter);
        c.arrange(scene, starter);

        // Run until the start happened (the HTTP completion needs the network a moment).
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (starter->startedAt == Starter::kNever && std::chrono::steady_clock::now() < deadline) {
            stepOne();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_NE(starter->startedAt, Starter::kNever);

        const uint64_t due = starter->startedAt + kFramesFor1_3s;
        while (frameNow() < due - 1) stepOne();
        EXPECT_EQ(starter->timerAt, Starter::kNever) << "timer fired a frame early";
        EXPECT_EQ(starter->actionAt, Starter::kNever) << "action finished a frame early";
        stepOne();
        EXPECT_EQ(starter->timerAt, due);
        EXPECT_EQ(starter->actionAt, due);
    }
}

}  // namespace
}  // namespace tvo::test
