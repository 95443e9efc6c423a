// The director: owns the running scene, the frame step and the engine's per-frame services.
//
// The frame step is mainLoop(dt). Time exists only as the dt given to it: the scheduler, the
// actions and every game clock advance by it, so a headless run is exact and repeatable.
// One frame:
//   1. deliver queued touches (touches work while paused: pause overlays stay usable)
//   2. run the calls other threads posted to the game thread (GameThreadQueue), poll the HTTP
//      client (completions in the order the requests were issued), then the host's frame
//      pollers (outside work moved forward without waiting)
//   3. unless paused: run actions, then update call-backs, then timers. A timer or action
//      started during this step (by a touch, a completion, an action or a timer) is first
//      advanced in the next frame: its time counts from the end of the frame that started it.
//   4. switch to a scene given to replaceScene (the old one: onExit, cleanup, released; once it
//      is freed at the end of the step, the pictures it alone held leave the texture cache)
//   5. rebuild the draw list from the running scene
//   6. write the settings store if something changed
//   7. drain the autorelease pool
// While the animation is stopped mainLoop only writes the settings store if something changed.
//
// Coordinates: the window ("frame") is in pixels, y down; design points are y up, mapped onto
// the whole window by the exact-fit policy (each axis scaled on its own).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/DrawList.h"
#include "engine/Geometry.h"
#include "engine/Ref.h"
#include "engine/Touch.h"

namespace tvo {

class ActionManager;
class Scene;
class Scheduler;
class TouchDispatcher;

enum class ResolutionPolicy { ExactFit };

// Outside work a host moves forward once per frame step without waiting (a connectivity check).
class FramePoller {
public:
    virtual ~FramePoller() = default;
    virtual void pollFrame() = 0;
};

class Director {
public:
    static Director* getInstance();

    // ---- window and design area ----
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const;
    void setFrameSize(float widthPixels, float heightPixels);
    Size getFrameSize() const { return m_frameSize; }
    void setContentScaleFactor(float scale);
    float getContentScaleFactor() const { return m_contentScale; }
    // Design points (the design resolution once set; the frame size in points before).
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return Vec2(0, 0); }
    // Window pixel (y down) to design point (y up) and back.
    Vec2 convertToGL(const Vec2& windowPixel) const;
    Vec2 convertToUI(const Vec2& designPoint) const;

    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    double getAnimationInterval() const { return m_animationInterval; }
    void setDisplayStats(bool show) { m_displayStats = show; }
    bool isDisplayStats() const { return m_displayStats; }

    // ---- scenes ----
    void runWithScene(Scene* scene);
    // Takes effect in the next frame step (or at once when nothing runs yet). The textures that
    // were cached before the change and that nothing holds once the old scene is freed are
    // dropped, so only the running scene's pictures stay (a later use loads them again).
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return m_runningScene; }
    Scene* getNextScene() const { return m_nextScene; }

    // ---- time ----
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    // Stops the frame steps (the app goes to the background) and writes pending settings now.
    void stopAnimation();
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }
    void mainLoop(float dt);
    double getTotalTime() const { return m_totalTime; }
    uint64_t getFrameCount() const { return m_frameCount; }
    // dt of the last frame step.
    float getDeltaTime() const { return m_lastDt; }

    // ---- input from a host (design points); delivered at the start of the next frame ----
    void queueTouch(TouchPhase phase, int id, Vec2 designPoint);
    size_t queuedTouchCount() const { return m_touchQueue.size(); }

    // ---- frame pollers: run in every frame step, also while paused; kept across reset() ----
    void addFramePoller(FramePoller* poller);
    void removeFramePoller(FramePoller* poller);

    // The draw list of the running scene as the last frame step left it. It is built when first asked
    // for after a frame step, so a host that draws nothing (a bot, a replay) pays nothing for it.
    const DrawList& getDrawList();
    Scheduler* getScheduler() const { return m_scheduler; }
    ActionManager* getActionManager() const { return m_actionManager; }
    TouchDispatcher* getTouchDispatcher() const { return m_touchDispatcher; }

    // Tear down the scene and the engine's state: the next test or run starts clean.
    void end();
    void reset();

    // Rebuilds the draw list from the running scene now.
    void drawScene();

private:
    Director();
    void setNextScene();
    void deliverTouches();
    void releaseScene(Scene*& scene);

    struct QueuedTouch {
        TouchPhase phase;
        int id;
        Vec2 point;
    };

    Scheduler* m_scheduler;
    ActionManager* m_actionManager;
    TouchDispatcher* m_touchDispatcher;
    DrawList m_drawList;
    bool m_drawListStale = false;                 // a frame step ran since the list was built
    Scene* m_runningScene = nullptr;              // retained
    std::vector<std::string> m_oldSceneTextures;  // cache keys to look at after the old scene is freed
    Scene* m_nextScene = nullptr;                 // retained
    std::vector<QueuedTouch> m_touchQueue;
    std::vector<FramePoller*> m_pollers;

    Size m_frameSize{1136, 640};
    Size m_designSize;
    bool m_hasDesignSize = false;
    float m_contentScale = 1;
    double m_animationInterval = 1.0 / 60;
    bool m_displayStats = false;
    bool m_paused = false;
    bool m_animating = true;
    double m_totalTime = 0;
    uint64_t m_frameCount = 0;
    float m_lastDt = 0;
};

}  // namespace tvo
