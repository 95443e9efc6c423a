#include "engine/Director.h"

#include <algorithm>

#include "engine/ActionManager.h"
#include "engine/BMFont.h"
#include "engine/EditBox.h"
#include "engine/GameThreadQueue.h"
#include "engine/HttpClient.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/TouchDispatcher.h"
#include "engine/UserDefault.h"

namespace tvo {

Director* Director::getInstance() {
    // Never destroyed: nodes freed during static destruction still reach the services.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : m_scheduler(new Scheduler()), m_actionManager(new ActionManager()), m_touchDispatcher(new TouchDispatcher()) {}

// ---- window and design area ----

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    if (width <= 0 || height <= 0) return;
    m_designSize = Size(width, height);
    m_hasDesignSize = true;
}

Size Director::getDesignResolutionSize() const { return m_hasDesignSize ? m_designSize : getWinSize(); }

void Director::setFrameSize(float w, float h) {
    if (w > 0 && h > 0) m_frameSize = Size(w, h);
}

void Director::setContentScaleFactor(float scale) {
    if (scale > 0) m_contentScale = scale;
}

Size Director::getWinSize() const {
    if (m_hasDesignSize) return m_designSize;
    return Size(m_frameSize.width / m_contentScale, m_frameSize.height / m_contentScale);
}

Size Director::getWinSizeInPixels() const { return getWinSize() * m_contentScale; }

Vec2 Director::convertToGL(const Vec2& p) const {
    Size win = getWinSize();
    return Vec2(p.x * win.width / m_frameSize.width, win.height - p.y * win.height / m_frameSize.height);
}

Vec2 Director::convertToUI(const Vec2& p) const {
    Size win = getWinSize();
    return Vec2(p.x * m_frameSize.width / win.width, (win.height - p.y) * m_frameSize.height / win.height);
}

// ---- scenes ----

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (m_runningScene) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    m_runningScene = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!m_runningScene) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    if (m_nextScene) m_nextScene->release();
    m_nextScene = scene;
}

void Director::releaseScene(Scene*& scene) {
    if (!scene) return;
    Scene* old = scene;
    scene = nullptr;
    if (old->isRunning()) old->onExit();
    old->cleanup();
    // Freed when the pool drains, in case a handler of the old scene is still on the stack.
    old->autorelease();
}

void Director::setNextScene() {
    if (!m_nextScene) return;
    Scene* next = m_nextScene;
    m_nextScene = nullptr;
    for (const auto& entry : TextureCache::getInstance()->entries()) m_oldSceneTextures.push_back(entry.first);
    releaseScene(m_runningScene);
    m_runningScene = next;  // the reference taken by replaceScene
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

// ---- time ----

void Director::pause() { m_paused = true; }

void Director::resume() { m_paused = false; }

void Director::stopAnimation() {
    m_animating = false;
    UserDefault::getInstance()->flushIfDirty();
}

void Director::queueTouch(TouchPhase phase, int id, Vec2 designPoint) {
    m_touchQueue.push_back(QueuedTouch{phase, id, designPoint});
}

void Director::deliverTouches() {
    if (m_touchQueue.empty()) return;
    std::vector<QueuedTouch> queue;
    queue.swap(m_touchQueue);
    // Consecutive events of one phase go out together, as several fingers in one call; a finger
    // that comes again (several moves between two frames) starts the next call, so each call
    // holds a finger once and every step of its movement is seen.
    size_t i = 0;
    while (i < queue.size()) {
        TouchPhase phase = queue[i].phase;
        TouchDispatcher::Points points;
        auto inCall = [&points](int id) {
            return std::any_of(points.begin(), points.end(), [id](const auto& p) { return p.first == id; });
        };
        for (; i < queue.size() && queue[i].phase == phase && !inCall(queue[i].id); ++i)
            points.emplace_back(queue[i].id, queue[i].point);
        switch (phase) {
            case TouchPhase::Began: m_touchDispatcher->touchesBegan(points); break;
            case TouchPhase::Moved: m_touchDispatcher->touchesMoved(points); break;
            case TouchPhase::Ended: m_touchDispatcher->touchesEnded(points); break;
            case TouchPhase::Cancelled: m_touchDispatcher->touchesCancelled(points); break;
        }
    }
}

void Director::mainLoop(float dt) {
    if (!m_animating) {
        // No frames run in the background, but a setting changed meanwhile must still reach the
        // disk: the app may be killed there without coming back.
        UserDefault::getInstance()->flushIfDirty();
        return;
    }
    dt = std::max(0.0f, dt);
    m_lastDt = dt;
    // Timers and actions started from here on count time from the end of this frame.
    m_scheduler->beginFrame();
    m_actionManager->beginFrame();
    deliverTouches();
    GameThreadQueue::shared().deliver();
    HttpClient::getInstance()->poll();
    // A poller may remove itself (or another) while polled.
    for (FramePoller* poller : std::vector<FramePoller*>(m_pollers))
        if (std::find(m_pollers.begin(), m_pollers.end(), poller) != m_pollers.end()) poller->pollFrame();
    if (!m_paused) {
        m_actionManager->update(dt);
        m_scheduler->update(dt);
    }
    m_actionManager->endFrame();
    m_scheduler->endFrame();
    m_totalTime += dt;
    ++m_frameCount;
    setNextScene();
    m_drawListStale = true;
    UserDefault::getInstance()->flushIfDirty();
    AutoreleasePool::current().drain();
    if (!m_oldSceneTextures.empty()) {
        // The old scene is gone now: what it alone showed goes too.
        TextureCache::getInstance()->removeUnusedTextures(m_oldSceneTextures);
        m_oldSceneTextures.clear();
    }
}

void Director::addFramePoller(FramePoller* poller) {
    if (poller && std::find(m_pollers.begin(), m_pollers.end(), poller) == m_pollers.end()) m_pollers.push_back(poller);
}

void Director::removeFramePoller(FramePoller* poller) {
    m_pollers.erase(std::remove(m_pollers.begin(), m_pollers.end(), poller), m_pollers.end());
}

const DrawList& Director::getDrawList() {
    if (m_drawListStale) drawScene();
    return m_drawList;
}

void Director::drawScene() {
    m_drawListStale = false;
    m_drawList.clear();
    if (m_runningScene) m_runningScene->visit(m_drawList, AffineTransform::identity(), 255);
}

// ---- teardown ----

void Director::end() {
    reset();
    // Exit: what the old scene wrote while being torn down is kept too.
    UserDefault::getInstance()->flushIfDirty();
}

void Director::reset() {
    if (EditBox* box = EditBox::focused()) box->endEditing();
    if (m_nextScene) {
        m_nextScene->release();
        m_nextScene = nullptr;
    }
    releaseScene(m_runningScene);
    m_oldSceneTextures.clear();
    m_touchQueue.clear();
    m_touchDispatcher->reset();
    m_actionManager->removeAllActions();
    m_scheduler->unscheduleAll();
    m_drawList.clear();
    m_drawListStale = false;
    AutoreleasePool::current().drain();
    // Anything freed by the drain has taken its actions and timers along; clear again for
    // objects that scheduled while being torn down.
    m_actionManager->removeAllActions();
    m_scheduler->unscheduleAll();
    m_touchDispatcher->reset();

    HttpClient::getInstance()->cancelAll();
    GameThreadQueue::shared().clear();
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
    BMFontCache::getInstance()->removeAll();
    AutoreleasePool::current().drain();

    m_paused = false;
    m_animating = true;
    m_totalTime = 0;
    m_frameCount = 0;
    m_lastDt = 0;
    m_frameSize = Size(1136, 640);
    m_hasDesignSize = false;
    m_designSize = Size();
    m_contentScale = 1;
    m_animationInterval = 1.0 / 60;
    m_displayStats = false;
}

}  // namespace tvo
