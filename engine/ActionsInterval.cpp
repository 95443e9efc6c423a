/*
 * Turns progress from 0 to 1 into changes of a node, and combines such actions into larger ones.
 * The simple actions read the node's state in startWithTarget() and compute every update() from
 * that base, not from the previous frame, so steps do not add up rounding errors. The combining
 * actions retain their children and translate their own progress into time or rounds for them. A
 * child may run a call-back that removes the node or stops the parent, which is why they hold the
 * target and test m_target again between children.
 */
#include "engine/ActionsInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/Animation.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

namespace tvo {

namespace {
// Does not clamp: t outside 0 to 1 runs past the ends, so callers that need a limit apply it
// themselves.
float lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

// ---- MoveTo / MoveBy ----

MoveTo* MoveTo::create(float d, const Vec2& p) { return createAutoreleased<MoveTo>(d, p); }
bool MoveTo::init(float d, const Vec2& p) {
    m_end = p;
    return initWithDuration(d);
}
MoveTo* MoveTo::clone() const { return create(m_duration, m_end); }
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The start is read here and not in init(), since the node may have moved between creation and
    // start.
    m_start = target->getPosition();
    m_delta = m_end - m_start;
}
void MoveTo::update(float t) {
    // Lands on the exact end point, without the rounding of start plus delta.
    if (m_target) m_target->setPosition(t >= 1 ? m_end : m_start + m_delta * t);
}

MoveBy* MoveBy::create(float d, const Vec2& delta) { return createAutoreleased<MoveBy>(d, delta); }
bool MoveBy::init(float d, const Vec2& delta) {
    m_delta = delta;
    return initWithDuration(d);
}
MoveBy* MoveBy::clone() const { return create(m_duration, m_delta); }
MoveBy* MoveBy::reverse() const { return create(m_duration, Vec2(-m_delta.x, -m_delta.y)); }
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}
void MoveBy::update(float t) {
    // Sets an absolute position, so any other movement of the node during the run is overwritten.
    if (m_target) m_target->setPosition(m_start + m_delta * t);
}

// ---- ScaleTo / ScaleBy ----

ScaleTo* ScaleTo::create(float d, float s) { return createAutoreleased<ScaleTo>(d, s, s); }
ScaleTo* ScaleTo::create(float d, float sx, float sy) { return createAutoreleased<ScaleTo>(d, sx, sy); }
bool ScaleTo::init(float d, float sx, float sy) {
    m_endX = sx;
    m_endY = sy;
    return initWithDuration(d);
}
ScaleTo* ScaleTo::clone() const { return create(m_duration, m_endX, m_endY); }
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!m_target) return;
    // As in MoveTo, the last step sets the exact end value.
    m_target->setScaleX(t >= 1 ? m_endX : lerp(m_startX, m_endX, t));
    m_target->setScaleY(t >= 1 ? m_endY : lerp(m_startY, m_endY, t));
}

ScaleBy* ScaleBy::create(float d, float s) { return createAutoreleased<ScaleBy>(d, s, s); }
ScaleBy* ScaleBy::create(float d, float sx, float sy) { return createAutoreleased<ScaleBy>(d, sx, sy); }
bool ScaleBy::init(float d, float sx, float sy) {
    m_byX = sx;
    m_byY = sy;
    return initWithDuration(d);
}
ScaleBy* ScaleBy::clone() const { return create(m_duration, m_byX, m_byY); }
// The opposite of a factor is its inverse, so 2 becomes 0.5. Zero has none and stays 0 to avoid a
// division by zero.
ScaleBy* ScaleBy::reverse() const { return create(m_duration, m_byX != 0 ? 1 / m_byX : 0, m_byY != 0 ? 1 / m_byY : 0); }
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}
void ScaleBy::update(float t) {
    if (!m_target) return;
    // The factor applies to the scale at the start: from 1.5 with factor 2 the goal is 3, and
    // halfway the scale is 2.25.
    m_target->setScaleX(lerp(m_startX, m_startX * m_byX, t));
    m_target->setScaleY(lerp(m_startY, m_startY * m_byY, t));
}

// ---- RotateTo / RotateBy ----

RotateTo* RotateTo::create(float d, float deg) { return createAutoreleased<RotateTo>(d, deg); }
bool RotateTo::init(float d, float deg) {
    m_end = deg;
    return initWithDuration(d);
}
RotateTo* RotateTo::clone() const { return create(m_duration, m_end); }
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Picks the shorter way round. From 350 to 10 the raw difference is -340, which is below -180
    // and becomes 20, so the node turns from 350 to 370. The final rotation can thus differ from
    // m_end by a full turn.
    m_start = std::fmod(target->getRotation(), 360.0f);
    m_delta = std::fmod(m_end - m_start, 360.0f);
    if (m_delta > 180) m_delta -= 360;
    if (m_delta < -180) m_delta += 360;
}
void RotateTo::update(float t) {
    if (m_target) m_target->setRotation(m_start + m_delta * t);
}

RotateBy* RotateBy::create(float d, float deg) { return createAutoreleased<RotateBy>(d, deg); }
bool RotateBy::init(float d, float deg) {
    m_by = deg;
    return initWithDuration(d);
}
RotateBy* RotateBy::clone() const { return create(m_duration, m_by); }
RotateBy* RotateBy::reverse() const { return create(m_duration, -m_by); }
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}
void RotateBy::update(float t) {
    // No wrapping, unlike RotateTo: 720 makes two full turns.
    if (m_target) m_target->setRotation(m_start + m_by * t);
}

// ---- fades ----

FadeTo* FadeTo::create(float d, uint8_t opacity) { return createAutoreleased<FadeTo>(d, opacity); }
bool FadeTo::init(float d, uint8_t opacity) {
    m_to = opacity;
    return initWithDuration(d);
}
FadeTo* FadeTo::clone() const { return create(m_duration, m_to); }
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}
void FadeTo::update(float t) {
    if (!m_target) return;
    // The clamp matters because an ease around this action may pass t beyond 1. Fading from 0 to
    // 255 with t = 1.2 would give 306, which wraps to 50 as a uint8_t.
    float v = lerp(float(m_from), float(m_to), std::clamp(t, 0.0f, 1.0f));
    m_target->setOpacity(uint8_t(std::lround(v)));
}

// Fades from whatever opacity the node has at the start, which need not be 0.
FadeIn* FadeIn::create(float d) { return createAutoreleased<FadeIn>(d, uint8_t(255)); }
FadeIn* FadeIn::clone() const { return create(m_duration); }
FadeTo* FadeIn::reverse() const { return FadeOut::create(m_duration); }

FadeOut* FadeOut::create(float d) { return createAutoreleased<FadeOut>(d, uint8_t(0)); }
FadeOut* FadeOut::clone() const { return create(m_duration); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(m_duration); }

// ---- Blink / DelayTime ----

Blink* Blink::create(float d, int times) { return createAutoreleased<Blink>(d, times); }
bool Blink::init(float d, int times) {
    // At least one blink, as update() divides by this count.
    m_times = std::max(1, times);
    return initWithDuration(d);
}
Blink* Blink::clone() const { return create(m_duration, m_times); }
Blink* Blink::reverse() const { return clone(); }
void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_originalVisible = target->isVisible();
}
void Blink::update(float t) {
    if (!m_target) return;
    if (t >= 1) {
        m_target->setVisible(m_originalVisible);
        return;
    }
    float slice = 1.0f / float(m_times);
    // Each slice hides the node for its first half and shows it for the second. With two blinks a
    // slice is 0.5: hidden up to 0.25, visible until 0.5, then hidden again.
    float m = std::fmod(t, slice);
    m_target->setVisible(m > slice / 2);
}
void Blink::stop() {
    // Without this a blink cut short in its hidden half would leave the node invisible.
    if (m_target) m_target->setVisible(m_originalVisible);
    ActionInterval::stop();
}

DelayTime* DelayTime::create(float d) {
    return createAutoreleasedWith<DelayTime>([&](DelayTime& a) { return a.initWithDuration(d); });
}
DelayTime* DelayTime::clone() const { return create(m_duration); }
DelayTime* DelayTime::reverse() const { return clone(); }

// ---- Sequence ----

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>(actions);
}
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    double total = 0;
    for (FiniteTimeAction* a : actions) {
        // Null entries are skipped, so m_actions and m_ends stay the same length.
        if (!a) continue;
        a->retain();
        m_actions.push_back(a);
        total += a->getDuration();
        // The end time of each child, counted from the start of the sequence: lengths 1, 0 and 2
        // give 1, 1 and 3.
        m_ends.push_back(total);
    }
    return initWithDuration(float(total));
}
Sequence::~Sequence() {
    for (FiniteTimeAction* a : m_actions) a->release();
}
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : m_actions) copies.push_back(a->clone());
    return create(copies);
}
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        // One child that cannot be reversed makes the whole sequence irreversible.
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No child is started yet. Each one starts when its turn comes, so that it reads the node as
    // the previous child left it.
    m_current = 0;
    m_currentStarted = false;
}
void Sequence::update(float t) {
    double now = t >= 1 ? m_duration : double(t) * m_duration;
    // Hold the target: a call-back in the sequence may remove it.
    RefPtr<Node> hold(m_target);
    // Runs as many children as the time covers, so a long frame still starts, completes and stops
    // each short child in order instead of skipping it.
    while (m_current < m_actions.size() && m_target) {
        FiniteTimeAction* a = m_actions[m_current];
        double start = m_current == 0 ? 0 : m_ends[m_current - 1];
        if (!m_currentStarted) {
            // The previous child may have finished up to 1e-5 early; the next one then waits until
            // its real start, which avoids negative progress.
            if (now < start && t < 1) return;
            a->startWithTarget(m_target);
            m_currentStarted = true;
        }
        // The tolerance absorbs float rounding in t. At t >= 1 every remaining child is finished,
        // whatever the rounding says.
        bool finished = t >= 1 || now + 1e-5 >= m_ends[m_current];
        if (!finished) {
            // With ends 1 and 3, t = 0.5 means now = 1.5, so the second child gets (1.5 - 1) / 2 =
            // 0.25.
            a->update(a->getDuration() > 0 ? float((now - start) / a->getDuration()) : 1.0f);
            return;
        }
        a->update(1);
        a->stop();
        ++m_current;
        m_currentStarted = false;
    }
}
void Sequence::stop() {
    // Only the child in progress needs stopping: earlier ones were stopped when they finished and
    // later ones have not started.
    if (m_currentStarted && m_current < m_actions.size()) m_actions[m_current]->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

// ---- Spawn ----

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}
Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return createAutoreleased<Spawn>(actions); }
bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        m_actions.push_back(a);
        // The spawn lasts as long as its longest child; an empty one has length 0.
        longest = std::max(longest, a->getDuration());
    }
    return initWithDuration(longest);
}
Spawn::~Spawn() {
    for (FiniteTimeAction* a : m_actions) a->release();
}
Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : m_actions) copies.push_back(a->clone());
    return create(copies);
}
Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (FiniteTimeAction* a : m_actions) {
        FiniteTimeAction* r = a->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // One flag per child, reset on each start so that the spawn can run again.
    m_finished.assign(m_actions.size(), false);
    for (FiniteTimeAction* a : m_actions) a->startWithTarget(target);
}
void Spawn::update(float t) {
    RefPtr<Node> hold(m_target);
    double now = t >= 1 ? m_duration : double(t) * m_duration;
    for (size_t i = 0; i < m_actions.size() && m_target; ++i) {
        if (m_finished[i]) continue;
        FiniteTimeAction* a = m_actions[i];
        // Children keep their own length and are not stretched. With lengths 1 and 2, t = 0.5
        // means now = 1: the first finishes while the second gets progress 0.5.
        bool finished = t >= 1 || now + 1e-5 >= a->getDuration();
        if (finished) {
            // Marked before the child runs, so that a stop() of the spawn from inside the child's
            // call-back passes over it.
            m_finished[i] = true;
            a->update(1);
            a->stop();
        } else {
            // The division is sound because a child of length 0 already counts as finished above.
            a->update(float(now / a->getDuration()));
        }
    }
}
void Spawn::stop() {
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (i < m_finished.size() && !m_finished[i]) m_actions[i]->stop();
    ActionInterval::stop();
}

// ---- Repeat / RepeatForever ----

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) { return createAutoreleased<Repeat>(action, times); }
bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    m_inner = action;
    m_inner->retain();
    // Zero is raised to one round.
    m_times = std::max(1u, times);
    return initWithDuration(action->getDuration() * float(m_times));
}
Repeat::~Repeat() {
    if (m_inner) m_inner->release();
}
Repeat* Repeat::clone() const { return create(m_inner->clone(), m_times); }
Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = m_inner->reverse();
    return r ? create(r, m_times) : nullptr;
}
void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_completed = 0;
    m_inner->startWithTarget(target);
    m_innerRunning = true;
}
void Repeat::update(float t) {
    RefPtr<Node> hold(m_target);
    // Progress in units of one inner run: with three rounds, t = 0.5 gives 1.5, so the first round
    // is completed and the second stands at 0.5.
    double rounds = t >= 1 ? double(m_times) : double(t) * m_times;
    while (m_completed < m_times && m_target) {
        if (!m_innerRunning) {
            // Starting the inner action afresh makes it read the node again, so a repeated MoveBy
            // continues from where the last round ended.
            m_inner->startWithTarget(m_target);
            m_innerRunning = true;
        }
        if (rounds + 1e-5 >= double(m_completed + 1)) {
            m_inner->update(1);
            m_inner->stop();
            // The next start is left to the top of the loop, so nothing is restarted after the
            // last round.
            m_innerRunning = false;
            ++m_completed;
            continue;
        }
        m_inner->update(float(rounds - m_completed));
        return;
    }
}
void Repeat::stop() {
    // Between rounds the inner action has already been stopped, and the flag prevents a second
    // stop.
    if (m_innerRunning) m_inner->stop();
    m_innerRunning = false;
    ActionInterval::stop();
}

RepeatForever* RepeatForever::create(ActionInterval* action) { return createAutoreleased<RepeatForever>(action); }
bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    m_inner = action;
    m_inner->retain();
    // The duration is that of a single round.
    return initWithDuration(action->getDuration());
}
RepeatForever::~RepeatForever() {
    if (m_inner) m_inner->release();
}
RepeatForever* RepeatForever::clone() const { return create(m_inner->clone()); }
RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = m_inner->reverse();
    return r ? create(r) : nullptr;
}
void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}
void RepeatForever::step(float dt) {
    RefPtr<Node> hold(m_target);
    // The inner action gets the raw dt and keeps its own clock, so no progress value is computed
    // here.
    m_inner->step(dt);
    // Carry the time past the end into the next round; an inner action of no length is run once
    // a frame rather than endlessly.
    int rounds = 0;
    // The limit of 100 restarts bounds the work of one frame when dt is far longer than the inner
    // action.
    while (m_target && m_inner->isDone() && rounds++ < 100) {
        // Must be read before the restart below. With a length of 1 and 1.05 elapsed, 0.05 goes
        // into the next round, so the loop does not drift.
        double over = m_inner->getElapsed() - m_inner->getDuration();
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        if (m_inner->getDuration() <= 0 || over <= 1e-9) break;
        m_inner->step(float(over));
    }
}
void RepeatForever::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

// ---- Animate ----

Animate* Animate::create(Animation* animation) { return createAutoreleased<Animate>(animation); }
bool Animate::init(Animation* animation) {
    if (!animation) return false;
    m_animation = animation;
    m_animation->retain();
    return initWithDuration(animation->getDuration());
}
Animate::~Animate() {
    if (m_animation) m_animation->release();
    if (m_originalFrame) m_originalFrame->release();
}
Animate* Animate::clone() const { return create(m_animation); }
Animate* Animate::reverse() const {
    // Both iterators must belong to the same list, so this relies on getFrames() returning a
    // reference.
    std::vector<SpriteFrame*> frames(m_animation->getFrames().rbegin(), m_animation->getFrames().rend());
    Animation* a = Animation::create(frames, m_animation->getDelayPerUnit(), m_animation->getLoops());
    // Set separately because create() does not take this option.
    a->setRestoreOriginalFrame(m_animation->getRestoreOriginalFrame());
    return create(a);
}
void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Drops a frame kept from an earlier run that was not stopped.
    if (m_originalFrame) m_originalFrame->release();
    m_originalFrame = nullptr;
    if (auto* sprite = dynamic_cast<Sprite*>(target)) {
        if (m_animation->getRestoreOriginalFrame()) {
            m_originalFrame = sprite->displayFrame();
            if (m_originalFrame) m_originalFrame->retain();
        }
    }
    // Matches no frame, so the first update() always sets one.
    m_lastIndex = -1;
}
void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(m_target);
    const auto& frames = m_animation->getFrames();
    if (!sprite || frames.empty()) return;
    size_t n = frames.size();
    unsigned loops = std::max(1u, m_animation->getLoops());
    double pos = double(t) * loops;
    // With 2 loops and 4 frames, t = 0.65 gives pos 1.3, so 0.3 of the second loop and index 1. At
    // the end pos is a whole number whose fraction of 0 would jump back to the first frame, hence
    // the fixed 1.0, which min() turns into the last index.
    double inLoop = t >= 1 ? 1.0 : pos - std::floor(pos);
    size_t index = std::min(n - 1, size_t(inLoop * double(n) + 1e-6));
    // Touches the sprite only when the frame changes.
    if (int(index) != m_lastIndex) {
        sprite->setDisplayFrame(frames[index]);
        m_lastIndex = int(index);
    }
}
void Animate::stop() {
    if (m_originalFrame) {
        if (auto* sprite = dynamic_cast<Sprite*>(m_target)) sprite->setDisplayFrame(m_originalFrame);
        m_originalFrame->release();
        // Cleared so that neither a second stop() nor the destructor releases it again.
        m_originalFrame = nullptr;
    }
    ActionInterval::stop();
}

}  // namespace tvo
