// Window events through the desktop app into the engine: clicks and fingers arrive as design
// points (also on a resized window), dialogs answer through call-backs without stopping the loop.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "desktop/DesktopApp.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Touch.h"
#include "platform/Services.h"
#include "support/TempDir.h"

using namespace tvo;

namespace {

// One entry for each touch in a callback, so a call that carries two fingers adds two entries. The
// phase is b, m, e or c for began, moved, ended and cancelled.
struct Seen {
    char phase;
    int id;
    Vec2 at;
};

// Writes each touch it receives into a log borrowed from the test. The layer does not own the
// vector, so the vector has to stay alive for as long as touches can reach the layer.
class TouchRecorder : public Layer {
public:
    static TouchRecorder* create(std::vector<Seen>* log) {
        auto* l = createAutoreleased<TouchRecorder>();
        // Until this line the log pointer is null, and note() uses it unchecked, so no touch may
        // arrive earlier.
        l->m_log = log;
        return l;
    }
    bool init() override {
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        return true;
    }
    void ccTouchesBegan(const std::vector<Touch*>& t, Event*) override { note('b', t); }
    void ccTouchesMoved(const std::vector<Touch*>& t, Event*) override { note('m', t); }
    void ccTouchesEnded(const std::vector<Touch*>& t, Event*) override { note('e', t); }
    void ccTouchesCancelled(const std::vector<Touch*>& t, Event*) override { note('c', t); }

private:
    void note(char phase, const std::vector<Touch*>& touches) {
        for (Touch* t : touches) m_log->push_back({phase, t->getID(), t->getLocation()});
    }
    std::vector<Seen>* m_log = nullptr;
};

SDL_Event mouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    // An ordinary mouse. SDL puts SDL_TOUCH_MOUSEID here for mouse events it makes out of finger
    // touches.
    e.button.which = 0;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = 0;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Finger positions are fractions of the window from 0 to 1, not pixels, with y growing downward.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

}  // namespace

// Runs the real app offscreen with a recording layer as its scene. Tests push SDL events, let one
// frame pass and then compare what the layer logged in seen.
class DesktopInput : public ::testing::Test {
protected:
    void SetUp() override {
        desktop::Options o;
        o.offscreen = true;
        o.engineDemo = true;
        o.assetsDir = assets.str();
        o.dataDir = data.str();
        std::string error;
        ASSERT_TRUE(app.start(o, "", error)) << error;
        // Fixes the design area the expected points are worked out for; ExactFit scales x and y
        // independently.
        Director::getInstance()->setDesignResolutionSize(568, 320, ResolutionPolicy::ExactFit);
        Scene* scene = Scene::create();
        scene->addChild(TouchRecorder::create(&seen));
        Director::getInstance()->replaceScene(scene);
        app.frame(desktop::DesktopApp::kFrameDt);  // the recorder's scene starts running
    }
    void TearDown() override { app.shutdown(); }

    void resize(int w, int h) {
        SDL_SetWindowSize(app.window(), w, h);
        app.frame(desktop::DesktopApp::kFrameDt);  // the size change event is taken
    }
    // Pushes the events as SDL delivers them; the next frame hands them to the game.
    void deliver(std::initializer_list<SDL_Event> events) {
        // SDL_PushEvent copies the event into its queue, so passing the address of the loop
        // variable is enough. All events are queued before the single frame runs, which keeps them
        // in order within that frame.
        for (SDL_Event e : events) SDL_PushEvent(&e);
        app.frame(desktop::DesktopApp::kFrameDt);
    }

    // Declared before app so that both directories outlive it: members are destroyed in reverse
    // order.
    TempDir assets, data;
    desktop::DesktopApp app;
    std::vector<Seen> seen;
};

TEST_F(DesktopInput, ClickReachesTheEngineAsTheDesignPointAlsoAfterAResize) {
    struct Case {
        int w, h;
        int x, y;     // window pixel
        Vec2 design;  // where it is in the design area
    };
    // Design y grows upward from the bottom edge. In the 800x300 window, pixel (100, 75) gives x =
    // 100 * 568 / 800 = 71 and y = (300 - 75) * 320 / 300 = 240.
    const Case cases[] = {
        {1136, 640, 568, 320, {284, 160}}, {1136, 640, 0, 0, {0, 320}},     {1136, 640, 1136, 640, {568, 0}},
        {1136, 640, 200, 600, {100, 20}},  {568, 640, 200, 600, {200, 20}},  // narrower: x is stretched twice as much
        {800, 300, 400, 150, {284, 160}},  {800, 300, 100, 75, {71, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        resize(c.w, c.h);
        // Checked first, because a fit still at the old size would make every point below wrong.
        ASSERT_EQ(app.inputFit().windowSize(), Size(float(c.w), float(c.h)));
        seen.clear();
        deliver({mouseButton(SDL_MOUSEBUTTONDOWN, c.x, c.y), mouseMotion(c.x, c.y - 10),
                 mouseButton(SDL_MOUSEBUTTONUP, c.x, c.y - 10)});
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].phase, 'b');
        EXPECT_EQ(seen[0].id, 0) << "the mouse is finger 0";
        EXPECT_NEAR(seen[0].at.x, c.design.x, 0.01);
        EXPECT_NEAR(seen[0].at.y, c.design.y, 0.01);
        EXPECT_EQ(seen[2].phase, 'e');
        // Up in the window is a larger design y: ten pixels are 5 units at height 640 and about
        // 10.7 at height 300. The (0, 0) row ends at pixel y -10 and expects 325, so a drag past
        // the window's edge is not clamped.
        EXPECT_NEAR(seen[2].at.y, c.design.y + 10 * 320.f / c.h, 0.01) << "ten pixels up";
    }
}

TEST_F(DesktopInput, MotionWithoutAPressAndOtherButtonsAreNotTouches) {
    SDL_Event right = mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10);
    // The helper always fills in the left button, so it is replaced here.
    right.button.button = SDL_BUTTON_RIGHT;
    deliver({mouseMotion(100, 100), right});
    EXPECT_TRUE(seen.empty());
}

TEST_F(DesktopInput, FingersAreSeparateTouchesWithTheirOwnIds) {
    // Expected points: (0.25 * 568, (1 - 0.5) * 320) = (142, 160) and (0.75 * 568, (1 - 0.25) *
    // 320) = (426, 240).
    deliver({finger(SDL_FINGERDOWN, 9001, 0.25f, 0.5f), finger(SDL_FINGERDOWN, 42, 0.75f, 0.25f)});
    // The second finger moves before the first one lifts, so the log must show m and then e, each
    // under the id given at its own press.
    deliver({finger(SDL_FINGERMOTION, 42, 0.5f, 0.25f), finger(SDL_FINGERUP, 9001, 0.25f, 0.5f)});
    deliver({finger(SDL_FINGERUP, 42, 0.5f, 0.25f)});
    ASSERT_EQ(seen.size(), 5u);
    // Ids are taken from the presses because the test does not fix their values, only that they
    // differ, are not 0 and stay with their finger.
    int first = seen[0].id, second = seen[1].id;
    EXPECT_NE(first, second);
    EXPECT_NE(first, 0) << "finger ids do not collide with the mouse";
    EXPECT_NEAR(seen[0].at.x, 142, 0.01);
    EXPECT_NEAR(seen[0].at.y, 160, 0.01);
    EXPECT_NEAR(seen[1].at.x, 426, 0.01);
    EXPECT_NEAR(seen[1].at.y, 240, 0.01);
    EXPECT_EQ(seen[2].phase, 'm');
    EXPECT_EQ(seen[2].id, second);
    EXPECT_NEAR(seen[2].at.x, 284, 0.01);
    EXPECT_EQ(seen[3].phase, 'e');
    EXPECT_EQ(seen[3].id, first);
    EXPECT_EQ(seen[4].id, second);
}

TEST_F(DesktopInput, YesNoDialogAnswersThroughItsCallbackWhileFramesGoOn) {
    std::vector<bool> answers;
    platform::services().yesNoDialog->show("Resign this match?", "Resign", 3,
                                           [&](bool yes) { answers.push_back(yes); });
    // Shown while the question is still open, so it has to wait its turn; its title is expected
    // only after the answer.
    platform::services().messageBox->show("Saved", "Note");
    ASSERT_TRUE(app.dialogs().isOpen());
    EXPECT_EQ(app.dialogs().currentTitle(), "Resign");

    uint64_t frames = Director::getInstance()->getFrameCount();
    for (int i = 0; i < 5; ++i) app.frame(desktop::DesktopApp::kFrameDt);
    EXPECT_EQ(Director::getInstance()->getFrameCount(), frames + 5) << "the loop is not blocked";

    // A click beside the buttons goes nowhere: not to the dialog, not to the game below it.
    deliver({mouseButton(SDL_MOUSEBUTTONDOWN, 20, 20), mouseButton(SDL_MOUSEBUTTONUP, 20, 20)});
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(answers.empty());

    // The layout is in window pixels for the current window size, so button positions can be used
    // directly as click positions.
    auto layout = app.dialogs().layout(app.inputFit().windowSize());
    ASSERT_EQ(layout.buttonCount, 2);
    int nx = int(layout.buttons[1].x + layout.buttons[1].w / 2),
        ny = int(layout.buttons[1].y + layout.buttons[1].h / 2);
    deliver({mouseButton(SDL_MOUSEBUTTONDOWN, nx, ny), mouseButton(SDL_MOUSEBUTTONUP, nx, ny)});
    // Button 1 is the "no" answer, and one press with its release must call back exactly once.
    ASSERT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(app.dialogs().currentTitle(), "Note") << "the next dialog shows";

    // Asked for again because the note has one button, so the earlier two-button layout no longer
    // applies.
    auto ok = app.dialogs().layout(app.inputFit().windowSize());
    ASSERT_EQ(ok.buttonCount, 1);
    int ox = int(ok.buttons[0].x + 5), oy = int(ok.buttons[0].y + 5);
    deliver({mouseButton(SDL_MOUSEBUTTONDOWN, ox, oy), mouseButton(SDL_MOUSEBUTTONUP, ox, oy)});
    EXPECT_FALSE(app.dialogs().isOpen());
    EXPECT_TRUE(seen.empty());

    deliver({mouseButton(SDL_MOUSEBUTTONDOWN, 20, 20)});
    EXPECT_EQ(seen.size(), 1u) << "with the dialogs gone the game gets the pointer again";
}

// The button is never released here: the game must see its touch end as a cancel, not stay held
// under the dialog.
TEST_F(DesktopInput, DialogOpeningUnderAHeldButtonCancelsThatTouch) {
    deliver({mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100)});
    platform::services().messageBox->show("Network error", "Oops");
    app.frame(desktop::DesktopApp::kFrameDt);  // the cancel is queued ...
    app.frame(desktop::DesktopApp::kFrameDt);  // ... and delivered
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].phase, 'c');
}

TEST_F(DesktopInput, TypedTextGoesToTheEditBoxBeingEdited) {
    EditBox* box = EditBox::create(Size(200, 30));
    ASSERT_NE(box, nullptr);
    box->setPosition(Vec2(284, 160));
    Director::getInstance()->getRunningScene()->addChild(box);
    app.frame(desktop::DesktopApp::kFrameDt);

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "pit");
    deliver({text});
    EXPECT_EQ(box->getText(), "") << "no box is being edited yet";

    // In a 1136x640 window this pixel is design point (284, 160), where the box was placed.
    deliver({mouseButton(SDL_MOUSEBUTTONDOWN, 568, 320), mouseButton(SDL_MOUSEBUTTONUP, 568, 320)});
    ASSERT_TRUE(box->isEditing()) << "a click on the box starts editing";
    EXPECT_TRUE(SDL_IsTextInputActive());

    SDL_Event more = text;
    // The two escaped bytes are one UTF-8 character. "pit" + "crew" + that character, less one
    // backspace, gives "pitcrew"; deleting a single byte would leave a broken sequence behind.
    std::snprintf(more.text.text, sizeof more.text.text, "%s", "crew\xC3\xA9");
    SDL_Event backspace{};
    backspace.type = SDL_KEYDOWN;
    backspace.key.keysym.sym = SDLK_BACKSPACE;
    deliver({text, more, backspace});
    EXPECT_EQ(box->getText(), "pitcrew") << "the last (two-byte) character is deleted whole";

    // Copied from the backspace event to keep its key-down type; only the key changes.
    SDL_Event enter = backspace;
    enter.key.keysym.sym = SDLK_RETURN;
    deliver({enter});
    EXPECT_FALSE(box->isEditing());
    EXPECT_FALSE(SDL_IsTextInputActive());
    deliver({text});
    EXPECT_EQ(box->getText(), "pitcrew");
}

TEST_F(DesktopInput, ScriptAnswersTheDialogShownInTheWindow) {
    std::vector<bool> answers;
    platform::services().yesNoDialog->show("Play again?", "Again", 1, [&](bool yes) { answers.push_back(yes); });
    TempDir dir;
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before runScript reads it.
    std::ofstream(dir.path() / "answer.txt") << "answer yes\n";
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(app.runScript((dir.path() / "answer.txt").string(), out, error)) << error;
    EXPECT_EQ(answers, std::vector<bool>{true});
    // The first run used up the only dialog, so the same script now has to fail with a message
    // instead of passing silently.
    EXPECT_FALSE(app.runScript((dir.path() / "answer.txt").string(), out, error));
    EXPECT_NE(error.find("no dialog is shown"), std::string::npos) << error;
}
