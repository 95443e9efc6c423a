/*
 * Plays a stop as a chain of jobs: run() gets a stop going, plays the right side, waits for the
 * turn, plays the left side, wipes the windshield and follows the ending. A job looks up the layer
 * with findPitStop(), picks a point with grabPoint() or touchesBox(), sends gestures through
 * press(), moveTo() and release(), then reads the game's own state to see whether they worked.
 * Gestures and waits move simulated time through frames(), which keeps m_clock in step with the
 * host. A job that returns false to run() ends it, and fail() leaves the reason in m_report, which
 * runStopBotCommand() prints.
 */
#include "runtime/bots/StopBot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <sstream>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "gameplay/iphoneCarLayer.h"
#include "gameplay/iphoneHudLayer.h"
#include "gameplay/iphoneInGame.h"
#include "gameplay/iphonePitTasks.h"
#include "gameplay/iphoneWindshieldLayer.h"
#include "results/iphoneResults.h"
#include "runtime/host/GameHost.h"
#include "runtime/script/ScriptRunner.h"
#include "state/SceneCodes.h"
#include "state/SceneRegistry.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"

namespace tvo::runtime {

namespace {

// Simulated seconds in one host frame; 30 frames add 0.5 to m_clock.
constexpr double kFrame = 1.0 / 60.0;
constexpr float kNutRadius = 14.0f;  // a tap must land strictly inside this distance
constexpr float kMaxMove = 40.0f;    // longest finger move between two frames in a drag

// Searches depth first, testing a node before its children, and returns the first match. A null
// node gives nullptr, so the search also works while no scene is running.
iphoneInGame* findIn(Node* node) {
    if (!node) return nullptr;
    if (auto* game = dynamic_cast<iphoneInGame*>(node)) return game;
    for (Node* child : node->getChildren()) {
        if (iphoneInGame* game = findIn(child)) return game;
    }
    return nullptr;
}

// The touch rectangle the round uses for every object but the nuts: content size centred on the
// position.
Rect touchRect(const iphonePitTasks* task) {
    const Size size = task->getContentSize();
    const Vec2 p = task->getPosition();
    // Goes from the centre to the lower left corner: a 40 by 20 object at (100, 50) gets the
    // rectangle that starts at (80, 40).
    return Rect(p.x - size.width * 0.5f, p.y - size.height * 0.5f, size.width, size.height);
}

// Whether a touch at p would also reach another object than `self` (and so pick it up or tap it).
bool reachesOther(const iphoneInGame* game, const iphonePitTasks* self, const Vec2& p) {
    for (iphonePitTasks* task : game->tasks) {
        // Finished tasks no longer block a point, but hidden ones do: visibility is not asked
        // about here.
        if (task == self || task->isDone()) continue;
        if (task->taskType == kTaskLugNut) {
            // Compares squares, so the limit is 14 * 14 = 196: a point 10 right and 10 up of a nut
            // (200) misses it, one 9 and 9 away (162) hits it.
            if (task->getPosition().distanceSquared(p) < kNutRadius * kNutRadius) return true;
        } else if (touchRect(task).containsPoint(p)) {
            return true;
        }
    }
    for (const Sprite* control : {game->airGun, game->loosenButton, game->tightenButton}) {
        if (control && control->boundingBox().containsPoint(p)) return true;
    }
    return game->hudLayer && game->hudLayer->pauseButton->boundingBox().containsPoint(p);
}

// Keeps half a unit off the edges, so a point exactly on the border does not count.
bool onScreen(const Vec2& p, const Size& win) {
    return p.x > 0.5f && p.y > 0.5f && p.x < win.width - 0.5f && p.y < win.height - 0.5f;
}

// A point that touches `task` and nothing else, preferring its centre, then points spiralling
// out over its touch area (a nut: inside its hit circle). `lowest` prefers the lowest such point
// (the gas can is grabbed low so the finger has room to pull it up).
bool grabPoint(const iphoneInGame* game, const iphonePitTasks* task, Vec2& out, bool lowest = false) {
    const Size win = game->winSize;
    const Vec2 c = task->getPosition();
    std::vector<Vec2> candidates;
    if (task->taskType == kTaskLugNut) {
        candidates.push_back(c);
        // Three rings of eight points, 45 degrees (0.785398 radians) apart, follow the centre. The
        // widest ring, 12, stays under kNutRadius, so a candidate on it still hits the nut itself.
        for (float r : {4.0f, 8.0f, 12.0f})
            for (int a = 0; a < 8; ++a) {
                const float t = static_cast<float>(a) * 0.785398f;
                candidates.push_back(c + Vec2(std::cos(t) * r, std::sin(t) * r));
            }
    } else {
        // Lays a 9 by 9 grid over the middle 88 percent of the rectangle: on a width of 100 the
        // columns stand at 6, 17, 28 and so on up to 94, clear of the exact edges.
        const Rect r = touchRect(task);
        const int n = 8;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                candidates.push_back(Vec2(r.getMinX() + r.size.width * (0.06f + 0.88f * i / n),
                                          r.getMinY() + r.size.height * (0.06f + 0.88f * j / n)));
        // Nearest to the centre comes first. With lowest set, height decides and distance only
        // breaks ties within a row, so the bottom row is tried from its middle outwards.
        std::stable_sort(candidates.begin(), candidates.end(), [&](const Vec2& a, const Vec2& b) {
            if (lowest && a.y != b.y) return a.y < b.y;
            return a.distanceSquared(c) < b.distanceSquared(c);
        });
        // The exact position goes in front of the sorted grid. With lowest set it would defeat the
        // sort, so it is left out.
        if (!lowest) candidates.insert(candidates.begin(), c);
    }
    // Takes the first candidate that passes both tests; on failure out keeps its old value.
    for (const Vec2& p : candidates) {
        if (onScreen(p, win) && !reachesOther(game, task, p)) {
            out = p;
            return true;
        }
    }
    return false;
}

// Gives the centre of the node's bounding box if that is on screen. Unlike grabPoint(), it does
// not look for other objects at that point and does not try a second one. A null node returns
// false.
bool touchesBox(const Node* node, const iphoneInGame* game, Vec2& out) {
    if (!node) return false;
    const Rect box = node->boundingBox();
    const Vec2 c(box.getMidX(), box.getMidY());
    if (onScreen(c, game->winSize)) {
        out = c;
        return true;
    }
    return false;
}

// Cuts at commas and drops empty items: "dust,,jack" gives two items and an empty text gives none.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (!item.empty()) items.push_back(item);
    }
    return items;
}

}  // namespace

StopBot::StopBot(GameHost& host, StopBotOptions options) : m_host(host), m_options(options) {}

// Looks the layer up afresh on each call, because the scene can change while frames run. A pointer
// kept across such a change must not be used.
iphoneInGame* StopBot::findPitStop() { return findIn(Director::getInstance()->getRunningScene()); }

// Lifts a finger that is still down first, so a failed drag leaves no open touch for the next job;
// that costs one more frame. A later failure overwrites the error, while the steps keep both. The
// false result lets a caller end with return fail(...).
bool StopBot::fail(const std::string& why) {
    if (m_down) release();
    m_report.finished = false;
    m_report.error = why;
    note("failed: " + why);
    return false;
}

void StopBot::note(const std::string& what) { m_report.steps.push_back(what); }

// The one place where the host and m_clock advance together. Stepping the host elsewhere would
// make the timeout and simulatedSeconds fall behind the game.
void StopBot::frames(int n) {
    m_host.stepFrames(n);
    m_clock += n * kFrame;
}

// At least one frame passes, even with --gap 0.
void StopBot::gap() { frames(std::max(1, GameHost::framesFor(m_options.actionGap))); }

// Tests done before the first step, so a condition that already holds costs no frame, and once
// more after the last step. The run's overall timeout is looked at only here, so it takes effect
// at the next wait and not in the middle of a drag; the drags have their own limits on moves.
template <class Pred>
bool StopBot::waitFor(Pred done, double seconds) {
    const int limit = GameHost::framesFor(seconds);
    for (int i = 0; i <= limit; ++i) {
        if (done()) return true;
        if (m_clock > m_options.timeout) return false;
        frames(1);
    }
    return done();
}

// ---- gestures: every call delivers its touch in the next frame ----

void StopBot::press(float x, float y) {
    // While a tutorial prompt shows, a touch only hides it: hide it first, as a player would.
    if (!m_hiding) hidePromptIfShown();
    // Stored only after the prompt is gone, because hiding it taps the centre of the screen and
    // overwrites both values.
    m_fx = x;
    m_fy = y;
    m_host.touchDown(m_finger, Vec2(x, y));
    m_down = true;
    frames(1);
}

// The finger jumps to the new point in a single frame, so callers cap or split long drags. The
// stored position is the base for the next relative move and the place where release() lifts.
void StopBot::moveTo(float x, float y) {
    m_fx = x;
    m_fy = y;
    m_host.touchMove(m_finger, Vec2(x, y));
    frames(1);
}

// Must follow a press(). The finger is lifted at the last stored point, and the id changes only
// after the frame that delivers the lift.
void StopBot::release() {
    m_host.touchUp(m_finger, Vec2(m_fx, m_fy));
    m_down = false;
    frames(1);
    // Each gesture uses a new finger id, as the platform gives a new touch every time.
    ++m_finger;
}

// Takes two frames, one for the touch and one for the lift, plus whatever hiding a prompt costs.
void StopBot::tap(float x, float y) {
    press(x, y);
    release();
}

// ---- the run ----

bool StopBot::run() {
    // A fresh report and clock let the same bot run again; the timeout counts from here.
    m_report = StopBotReport{};
    m_clock = 0;
    if (!startStopIfNeeded() || !waitForStart()) return false;
    // The right side comes first. The left one has to wait until the game has turned the car,
    // which bLeftSide shows.
    if (!playSide(false)) return false;
    if (!waitFor(
            [] {
                iphoneInGame* g = findPitStop();
                return g && g->bLeftSide;
            },
            5.0))
        return fail("the car did not turn");
    note("car turned");
    if (!playSide(true)) return false;
    if (!wipeWindshield()) return false;
    if (m_options.waitForEnd && !waitForEnd()) return false;
    // Reached only when the jobs above worked; after a failure simulatedSeconds stays 0.
    m_report.finished = true;
    m_report.simulatedSeconds = m_clock;
    return true;
}

// A layer that exists is not yet a started stop, so this waits up to 12 simulated seconds for
// bPitStarted; a stop already under way passes at once. Brake dust is only noted and changes
// nothing in how the bot plays.
bool StopBot::waitForStart() {
    if (!waitFor(
            [] {
                iphoneInGame* g = findPitStop();
                return g && g->bPitStarted;
            },
            12.0))
        return fail("the stop did not start");
    note("stop started");
    if (iphoneInGame* g = findPitStop(); g && g->getChildByTag(iphoneInGame::kBrakeDustTag))
        note("brake dust on the wheel");
    return true;
}

// Slips a ready can in between other jobs. The result is dropped: a failed pour leaves its reason
// in the report, but the side is played on.
void StopBot::pourOnTheWay() {
    if (m_options.pourWhenReady) pourGasIfReady(false);
}

bool StopBot::startStopIfNeeded() {
    // A stop that is running (or about to start) of the wanted kind is played as it is; a stop
    // that has ended (its results on screen) is followed by a new one.
    iphoneInGame* running = findPitStop();
    // A stop taken over here keeps the settings it was built with: the trouble makers and the
    // online flag below are applied only when the bot requests a new one.
    if (running && !running->hasEnded() && running->bTutorial == m_options.tutorial) return true;
    if (!m_options.startStop) return fail("no pit stop is running");
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    // The old value is or-ed in, so the bot can arm a trouble maker but does not disarm one that
    // was already set.
    shared->bBrakeDustActive = shared->bBrakeDustActive || m_options.brakeDust;
    shared->bJackDropActive = shared->bJackDropActive || m_options.jackDrop;
    shared->bTearOffActive = shared->bTearOffActive || m_options.windshield;
    // The tutorial wins over --online: with both set, false is written. This and the flags above
    // must stand before the scene is requested, as the stop is built from then on.
    UserDefault::getInstance()->setBoolForKey(SettingsKeys::kMultiplayerMode, m_options.online && !m_options.tutorial);
    SceneRegistry::requestNextScene(m_options.tutorial ? kNextSceneTutorial : kNextScenePitStop);
    note(m_options.tutorial ? "requested the tutorial"
                            : (m_options.online ? "requested an online round" : "requested a stop"));
    if (!waitFor([] { return findPitStop() != nullptr; }, 5.0)) return fail("the loading scene built no pit stop");
    return true;
}

// Returns true at once when there is nothing to hide. The tutorial's final screen is left alone,
// because playTutorialEnd() has to choose an exit there with its own tap.
bool StopBot::hidePromptIfShown() {
    iphoneInGame* g = findPitStop();
    if (!g || !g->bTutorial || !g->tutorialPrompt || !g->tutorialPrompt->isVisible() || g->bTutorialExitShown)
        return true;
    // Any touch only hides the prompt; the centre of the screen is as good as anywhere. A card that
    // has just appeared stays up a moment: tap again until it goes.
    m_hiding = true;
    // While m_hiding is set, press() does not call back into this function for these taps. A try
    // takes 2 frames for the tap and 6 more if the card stays, so 20 tries last at most 160
    // frames, under 3 simulated seconds.
    for (int i = 0; i < 20 && g->tutorialPrompt->isVisible(); ++i) {
        tap(g->winSize.width * 0.5f, g->winSize.height * 0.5f);
        if (g->tutorialPrompt->isVisible()) frames(6);
        // The tap may have changed the scene, so the layer is fetched again before the loop
        // condition reads it.
        g = findPitStop();
        if (!g) break;
    }
    m_hiding = false;
    note("hid the tutorial prompt");
    gap();
    return true;
}

// Only the tutorial makes this wait. Its step has to equal the wanted task type, or be 5, which is
// accepted for any kind. A prompt that is up by then is hidden before the caller works out its
// touch.
bool StopBot::waitAllowed(int kind) {
    iphoneInGame* g = findPitStop();
    if (!g || !g->bTutorial) return true;
    const bool ok = waitFor(
        [&] {
            iphoneInGame* game = findPitStop();
            return game && (game->tutorialStep == kind || game->tutorialStep == 5);
        },
        15.0);
    hidePromptIfShown();
    return ok;
}

// Plays one side in a fixed order: loosen, lift, fit the tire, tighten, drop. The wrong tool and
// the short can belong to the right side, the loose nut to the left. The gun is switched before
// each pass over the nuts because loosenOrTightenNuts() does not do it, and the waitAllowed()
// calls hold the tutorial run back until the next job is open.
bool StopBot::playSide(bool leftSide) {
    iphoneInGame* g = findPitStop();
    if (!g) return fail("the pit stop went away");
    hidePromptIfShown();
    if (m_options.shortCan && !leftSide && !pourGasIfReady(true)) return false;
    pourOnTheWay();
    if (!setGunMode(false)) return false;
    if (m_options.wrongTool && !leftSide && !wrongToolTap()) return false;
    if (!waitAllowed(kTaskLugNut)) return fail("the tutorial never allowed the nuts");
    if (!loosenOrTightenNuts(false, 0)) return false;
    pourOnTheWay();
    if (!waitAllowed(kTaskJack)) return fail("the tutorial never allowed the jack");
    if (!pumpJack()) return false;
    // The jack-drop trouble maker drops the car off the jack once: pump again.
    if (!waitFor(
            [] {
                iphoneInGame* game = findPitStop();
                return !game || game->bTireFree;
            },
            0.2)) {
        if (!waitFor(
                [] {
                    iphoneInGame* game = findPitStop();
                    iphonePitTasks* j = game ? game->findTask(kTaskJack) : nullptr;
                    return !j || !j->isDone();
                },
                1.5))
            return fail("the wheel is not free after the lift");
        note("the car fell off the jack");
        if (!pumpJack()) return false;
        if (!waitFor(
                [] {
                    iphoneInGame* game = findPitStop();
                    return game && game->bTireFree;
                },
                1.0))
            return fail("the wheel is not free after the second lift");
    }
    pourOnTheWay();
    if (!waitAllowed(kTaskNewTire)) return fail("the tutorial never allowed the tire");
    if (!fitTire()) return false;
    if (!setGunMode(true)) return false;
    if (!waitAllowed(kTaskLugNut)) return fail("the tutorial never allowed the nuts");
    // 1 only for the loose-nut mistake on the left side, otherwise 0. It also makes tapDropJack()
    // wait longer.
    const int leaveLoose = (m_options.looseNut && leftSide) ? 1 : 0;
    if (!loosenOrTightenNuts(true, leaveLoose)) return false;
    if (!waitAllowed(kTaskDropJack)) return fail("the tutorial never allowed the drop");
    return tapDropJack(leaveLoose > 0);
}

// Drags a can to the filler if one can be taken now. A can that is absent, hidden, done or
// forbidden by the tutorial, a pour still running, or two cans already done is no failure, so the
// job can be tried at any moment; true therefore does not mean that a can was poured.
bool StopBot::pourGasIfReady(bool shortOfFiller) {
    iphoneInGame* g = findPitStop();
    if (!g) return true;
    iphonePitTasks* can = g->findTask(kTaskGasCan);
    if (!can || can->isDone() || g->bPouring || g->cansDone >= 2 || !can->isVisible() || g->tutorialForbids(can))
        return true;
    Vec2 grab;
    if (!grabPoint(g, can, grab, true)) return fail("no free point on the gas can");
    hidePromptIfShown();
    press(grab.x, grab.y);
    if (shortOfFiller) {
        // Half way to the filler, then let go: the can goes home and a mistake counts.
        iphoneInGame* game = findPitStop();
        // The finger moves sideways only: with the filler 120 units to the right, half.x is 60,
        // and two moves of 30 stop it half way across. The second move starts from the m_fx the
        // first one stored.
        const Vec2 half = (game->fillerPoint() - can->getPosition()) * 0.5f;
        moveTo(m_fx + half.x * 0.5f, m_fy);
        moveTo(m_fx + half.x * 0.5f, m_fy);
        release();
        note("let the gas can go short of the filler");
        gap();
        // Fetches the can again without the mistake. If it is not ready yet this returns true and
        // a later call pours it.
        return pourGasIfReady(false);
    }
    const Size win = g->winSize;
    for (int i = 0; i < 80; ++i) {
        iphoneInGame* game = findPitStop();
        if (!game) return fail("the pit stop went away while pouring");
        if (can->isDone()) break;
        // Steers by the can and not by the finger: the offset still missing is measured anew
        // before each move and added to the finger's position. An offset of (60, 80) is 100 long,
        // so it is scaled by 0.4 to (24, 32).
        Vec2 want = game->fillerPoint() - can->getPosition();
        const float length = want.length();
        if (length > kMaxMove) want = want * (kMaxMove / length);
        Vec2 next(m_fx + want.x, m_fy + want.y);
        next.x = std::clamp(next.x, 1.0f, win.width - 1.0f);
        // On a screen 320 high the finger goes up to 319. Once it is there (318.5 or more) it
        // slides down to 112, and the next moves pull up again.
        if (next.y > win.height - 1.0f) {
            // The filler sits above the screen's top edge: the can rises only as far as the finger
            // can pull it. At the edge, slide the finger down (the can stays near the top) and
            // pull again.
            next.y = m_fy >= win.height - 1.5f ? win.height * 0.35f : win.height - 1.0f;
        }
        next.y = std::max(next.y, 1.0f);
        moveTo(next.x, next.y);
    }
    release();
    if (!can->isDone()) return fail("the gas can never reached the filler");
    note(g->cansDone == 0 ? "poured the first gas can" : "poured the second gas can");
    gap();
    return true;
}

// Taps a mode button only when the mode differs, so it can be called before any pass over the
// nuts. The flag is read back after the gap, and a tap that did not switch it is a failure.
bool StopBot::setGunMode(bool tighten) {
    iphoneInGame* g = findPitStop();
    if (!g) return fail("the pit stop went away");
    if (g->bTightenMode == tighten) return true;
    Vec2 at;
    if (!touchesBox(tighten ? g->tightenButton : g->loosenButton, g, at)) return fail("air-gun button off screen");
    tap(at.x, at.y);
    gap();
    if (findPitStop() && findPitStop()->bTightenMode != tighten) return fail("the air gun did not switch");
    note(tighten ? "air gun: tighten" : "air gun: loosen");
    return true;
}

// Belongs before the loosening pass, while nut 0 is still in place, and puts the gun back to
// loosening so that pass can work. Whether the game counted a mistake is not tested here;
// waitForEnd() copies that flag into the report.
bool StopBot::wrongToolTap() {
    if (!setGunMode(true)) return false;
    iphoneInGame* g = findPitStop();
    iphonePitTasks* nut = g->findTask(kTaskLugNut, 0);
    Vec2 at;
    if (!nut || !grabPoint(g, nut, at)) return fail("no free point on nut 0");
    tap(at.x, at.y);
    note("tapped nut 0 with the wrong tool");
    gap();
    return setGunMode(false);
}

// The list of nuts is taken once and done nuts are skipped, so a second call only works on what is
// left. The gun must already be in the matching mode.
bool StopBot::loosenOrTightenNuts(bool tighten, int leaveLoose) {
    iphoneInGame* g = findPitStop();
    if (!g) return fail("the pit stop went away");
    std::vector<iphonePitTasks*> nuts = g->tasksOfType(kTaskLugNut);
    int left = 0;
    for (iphonePitTasks* nut : nuts) {
        if (nut->isDone()) continue;
        // Passes over the first nuts that are not done: with five nuts and leaveLoose 1, the first
        // stays loose and four are tapped.
        if (tighten && left < leaveLoose) {
            ++left;
            note("left a nut loose");
            continue;
        }
        pourOnTheWay();
        // A pour just before may have run many frames, so the layer is fetched again and the free
        // point worked out from the present positions.
        iphoneInGame* game = findPitStop();
        Vec2 at;
        if (!game || !grabPoint(game, nut, at)) return fail("no free point on a nut");
        tap(at.x, at.y);
        // Read right after the two frames of the tap, with no further wait for the nut to react.
        if (!nut->isDone()) return fail(tighten ? "a nut did not tighten" : "a nut did not come off");
        gap();
    }
    note(tighten ? "tightened the nuts" : "loosened the nuts");
    return true;
}

bool StopBot::pumpJack() {
    iphoneInGame* g = findPitStop();
    iphonePitTasks* jack = g ? g->findTask(kTaskJack) : nullptr;
    if (!jack) return fail("no jack");
    if (jack->isDone()) return true;
    Vec2 grab;
    if (!grabPoint(g, jack, grab)) return fail("no free point on the jack");
    // The stroke ends at least 2 units above the bottom edge. Grabbed at y 60 on a screen 320 high
    // it is min(58, 96) = 58, made as two moves of 29 down and one of 58 back up.
    const float stroke = std::min(grab.y - 2.0f, g->winSize.height * 0.3f);
    press(grab.x, grab.y);
    for (int strokes = 0; strokes < 40 && !jack->isDone(); ++strokes) {
        // Down in two moves, each shorter than the longest move that still lifts, then back up.
        moveTo(grab.x, grab.y - stroke * 0.5f);
        if (jack->isDone()) break;
        moveTo(grab.x, grab.y - stroke);
        if (jack->isDone()) break;
        moveTo(grab.x, grab.y);
    }
    release();
    if (!jack->isDone()) return fail("the jack never lifted the car fully");
    note("pumped the jack");
    gap();
    return true;
}

bool StopBot::fitTire() {
    iphoneInGame* g = findPitStop();
    iphonePitTasks* tire = g ? g->findTask(kTaskNewTire) : nullptr;
    if (!tire) return fail("no new tire");
    Vec2 grab;
    if (!grabPoint(g, tire, grab)) return fail("no free point on the new tire");
    press(grab.x, grab.y);
    // Steers by the tire's own position, as the gas can drag does, but without its handling of the
    // screen edge. The 60 moves of at most 40 units let the finger travel up to 2400, and the loop
    // ends as soon as the tire is on.
    for (int i = 0; i < 60 && !tire->isDone(); ++i) {
        Vec2 want = findPitStop()->hubPoint() - tire->getPosition();
        const float length = want.length();
        if (length > kMaxMove) want = want * (kMaxMove / length);
        moveTo(m_fx + want.x, m_fy + want.y);
    }
    release();
    if (!tire->isDone()) return fail("the new tire never reached the hub");
    note("fitted the new tire");
    gap();
    return true;
}

bool StopBot::tapDropJack(bool looseNutsLeft) {
    // The button shows once the side is finished; on the left side that includes both cans, so
    // keep pouring while waiting.
    const bool shown = waitFor(
        [&] {
            iphoneInGame* game = findPitStop();
            if (!game) return false;
            iphonePitTasks* button = game->findTask(kTaskDropJack);
            if (button && button->isVisible()) return true;
            // A pour started here steps its own frames, which waitFor() does not count against the
            // 14 or 20 seconds. It happens even with pourWhenReady off, because the left side's
            // button needs both cans.
            if (!game->bPouring && game->cansDone < 2) {
                pourGasIfReady(false);
                hidePromptIfShown();
            }
            return false;
        },
        looseNutsLeft ? 20.0 : 14.0);
    if (!shown) return fail("the drop-jack button never showed");
    hidePromptIfShown();
    iphoneInGame* g = findPitStop();
    iphonePitTasks* button = g->findTask(kTaskDropJack);
    Vec2 at;
    if (!grabPoint(g, button, at)) return fail("no free point on the drop-jack button");
    tap(at.x, at.y);
    if (!findPitStop()->bJackDropped) return fail("the jack did not drop");
    note(findPitStop()->bLeftSide ? "dropped the jack on the left" : "dropped the jack on the right");
    gap();
    return true;
}

// A windshield that is already clean counts as success, so run() can call this after any left
// side. The end point is read once before the drag, and the wiper is then steered towards it by
// its own position.
bool StopBot::wipeWindshield() {
    iphoneInGame* g = findPitStop();
    if (!g || g->bWindshieldClean) return true;
    if (!g->windshieldLayer->isVisible()) return fail("the dirty windshield did not show");
    iphonePitTasks* wiper = g->windshieldLayer->wiper;
    Vec2 grab;
    if (!wiper || !grabPoint(g, wiper, grab)) return fail("no free point on the wiper");
    press(grab.x, grab.y);
    const Vec2 end = g->windshieldLayer->wiperEnd();
    for (int i = 0; i < 60 && !wiper->isDone(); ++i) {
        Vec2 want = end - wiper->getPosition();
        const float length = want.length();
        if (length > kMaxMove) want = want * (kMaxMove / length);
        moveTo(m_fx + want.x, m_fy + want.y);
    }
    release();
    if (!wiper->isDone()) return fail("the windshield was not wiped");
    note("wiped the windshield");
    return true;
}

bool StopBot::waitForEnd() {
    iphoneInGame* g = findPitStop();
    const bool tutorial = g && g->bTutorial;
    const bool online = g && g->isOnline() && !tutorial;
    if (g) {
        m_report.mistakeMade = g->bMistakeMade;
    }
    // Copies the figures while the layer still exists. The waits below call it on each poll, so
    // the report ends up with the last values seen.
    auto capture = [this](const iphoneInGame* game) {
        m_report.totalTime = game->totalTime;
        m_report.rightSideTime = game->rightSideTime;
        m_report.leftSideTime = game->leftSideTime;
        m_report.reactionTime = game->reactionTime;
        m_report.jackTime = game->jackTime;
        m_report.tiresTime = game->tiresTime;
        m_report.fuelTime = game->fuelTime;
        m_report.looseNuts = game->looseNuts;
        m_report.mistakeMade = game->bMistakeMade;
        m_report.timedOut = game->bTimedOut;
    };
    if (online) {
        // The round ends by handing over to the hub through the loading scene.
        const bool left = waitFor(
            [&] {
                iphoneInGame* game = findPitStop();
                if (game) capture(game);
                // The layer going away is the success here, and the figures are those of the last
                // poll that still found it.
                return game == nullptr;
            },
            10.0);
        if (!left) return fail("the online round did not return to the hub");
        m_report.ending = "hub";
        note("the round went back to the hub");
        return true;
    }
    if (tutorial) return playTutorialEnd();
    const bool shown = waitFor(
        [&] {
            iphoneInGame* game = findPitStop();
            if (!game) return false;
            capture(game);
            // The cast gives null both when there is no results layer and when it is of another
            // type, so the wait simply goes on in either case.
            auto* results = dynamic_cast<iphoneResults*>(game->resultsLayer);
            return results && results->isRevealed();
        },
        10.0);
    if (!shown) return fail("the results were not revealed");
    m_report.ending = "results";
    note("results revealed");
    return true;
}

bool StopBot::playTutorialEnd() {
    if (!waitFor(
            [] {
                iphoneInGame* g = findPitStop();
                return g && g->bTutorialExitShown;
            },
            10.0))
        return fail("the tutorial's final screen did not show");
    iphoneInGame* g = findPitStop();
    // Only the total is taken over in the tutorial; the side times keep -1, which shownTime()
    // prints as "-".
    m_report.totalTime = g->totalTime;
    gap();
    Vec2 at;
    if (m_options.tutorialRealStop) {
        at = iphoneInGame::kRealStopButton;  // drawn on the final picture, no node of its own
    } else if (!touchesBox(g->tutorialExit, g, at)) {
        return fail("the tutorial exit is off screen");
    }
    tap(at.x, at.y);
    // Both exits are checked the same way: the layer has to go within a second. The ending text
    // follows the option and not the scene that came next.
    if (!waitFor([] { return findPitStop() == nullptr; }, 1.0)) return fail("the tutorial did not close");
    m_report.ending = m_options.tutorialRealStop ? "tutorial-stop" : "tutorial-hub";
    note(m_options.tutorialRealStop ? "left the tutorial for a real stop" : "left the tutorial for the hub");
    return true;
}

// ---- options and the script command ----

bool StopBot::parseArgs(const std::vector<std::string>& args, StopBotOptions& options, std::string& error) {
    // Options are applied as they are read, so after a failure some may already be set;
    // runStopBotCommand() then drops its copy. A repeated list option adds to the earlier one.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // Advances the outer loop's index as well, so the value is not read as an option in
            // the next round.
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--mistakes") {
            if (!value(v)) return false;
            for (const std::string& m : splitList(v)) {
                if (m == "wrong-tool")
                    options.wrongTool = true;
                else if (m == "short-can")
                    options.shortCan = true;
                else if (m == "loose-nut")
                    options.looseNut = true;
                else {
                    error = "unknown mistake '" + m + "' (wrong-tool, short-can, loose-nut)";
                    return false;
                }
            }
        } else if (a == "--trouble") {
            if (!value(v)) return false;
            for (const std::string& t : splitList(v)) {
                if (t == "dust")
                    options.brakeDust = true;
                else if (t == "jack")
                    options.jackDrop = true;
                else if (t == "windshield")
                    options.windshield = true;
                else {
                    error = "unknown trouble maker '" + t + "' (dust, jack, windshield)";
                    return false;
                }
            }
        } else if (a == "--tutorial") {
            options.tutorial = true;
        } else if (a == "--real-stop") {
            options.tutorialRealStop = true;
        } else if (a == "--online") {
            options.online = true;
        } else if (a == "--gap" || a == "--timeout") {
            if (!value(v)) return false;
            char* end = nullptr;
            const double seconds = std::strtod(v.c_str(), &end);
            // An empty word leaves end at its start and "5s" leaves it at the s, so both are
            // refused, as are values below 0 or above 3600.
            if (end == v.c_str() || *end != '\0' || seconds < 0 || seconds > 3600) {
                error = a + " needs a number of seconds";
                return false;
            }
            (a == "--gap" ? options.actionGap : options.timeout) = seconds;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    // Tested after the loop, so --online may stand before or after --mistakes.
    if (options.looseNut && !options.online) {
        error = "loose-nut needs --online: only an online round lets the jack drop with loose nuts";
        return false;
    }
    return true;
}

std::string StopBot::shownTime(float seconds) {
    // The negated test catches NaN together with the negatives, among them the -1 that marks a
    // time not reached.
    if (!(seconds >= 0) || !std::isfinite(seconds)) return "-";
    char buffer[16];
    ZUV_SharedClass::sharedInstance()->convertToTime(buffer, seconds);
    std::string text = buffer;
    return text.substr(text.find_first_not_of(' '));
}

// The summary and steps are printed for a failed run too, where the last step gives the reason and
// times not captured show as "-".
bool runStopBotCommand(ScriptRunner& r, const std::vector<std::string>& args, std::string& error) {
    StopBotOptions options;
    if (!StopBot::parseArgs(args, options, error)) return false;
    StopBot bot(r.host(), options);
    const bool ok = bot.run();
    const StopBotReport& rep = bot.report();
    std::ostream& out = r.out();
    out << "bot stop: " << (ok ? "finished" : "failed") << " ending=" << rep.ending
        << " total=" << StopBot::shownTime(rep.totalTime) << " right=" << StopBot::shownTime(rep.rightSideTime)
        << " left=" << StopBot::shownTime(rep.leftSideTime) << " loose_nuts=" << rep.looseNuts
        << " mistake=" << (rep.mistakeMade ? 1 : 0) << " timed_out=" << (rep.timedOut ? 1 : 0) << "\n";
    for (const std::string& step : rep.steps) out << "  " << step << "\n";
    if (!ok) error = "bot stop: " + rep.error;
    return ok;
}

// The word "stop" is cut off and the rest goes to the option parser; anything else after "bot"
// gets the usage text.
void registerStopBot(ScriptRunner& runner) {
    runner.registerCommand("bot", [](ScriptRunner& r, const std::vector<std::string>& args, std::string& error) {
        if (args.empty() || args[0] != "stop") {
            error =
                "usage: bot stop [--mistakes wrong-tool,short-can,loose-nut] [--tutorial] [--real-stop] "
                "[--online] [--trouble dust,jack,windshield]";
            return false;
        }
        return runStopBotCommand(r, std::vector<std::string>(args.begin() + 1, args.end()), error);
    });
}

}  // namespace tvo::runtime
