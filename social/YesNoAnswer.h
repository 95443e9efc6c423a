// What the hub does with the answer to the platform yes/no question, by kind:
// 1 resignation (yes -> actionResignYes, no -> actionResignNo), 2 challenge (yes -> actionRematch,
// no -> nothing).
//
// The actions are hub members written with the match flows. They are button handlers, so they
// usually take the pressed item (unused here, passed as nullptr); a form without the argument is
// taken too. A hub built without one of them cannot answer: answerYesNo then reports false, so
// the caller can log the dropped answer instead of losing it silently.
#pragma once

namespace yesno {

template <class Hub>
bool runResignYes(Hub* hub) {
    if constexpr (requires { hub->actionResignYes(nullptr); }) {
        hub->actionResignYes(nullptr);
        return true;
    } else if constexpr (requires { hub->actionResignYes(); }) {
        hub->actionResignYes();
        return true;
    } else {
        return false;
    }
}

template <class Hub>
bool runResignNo(Hub* hub) {
    if constexpr (requires { hub->actionResignNo(nullptr); }) {
        hub->actionResignNo(nullptr);
        return true;
    } else if constexpr (requires { hub->actionResignNo(); }) {
        hub->actionResignNo();
        return true;
    } else {
        return false;
    }
}

template <class Hub>
bool runRematch(Hub* hub) {
    if constexpr (requires { hub->actionRematch(nullptr); }) {
        hub->actionRematch(nullptr);
        return true;
    } else if constexpr (requires { hub->actionRematch(); }) {
        hub->actionRematch();
        return true;
    } else {
        return false;
    }
}

}  // namespace yesno

// True when the answer was handled (a challenge declined needs nothing); false for an unknown
// kind or an action this hub does not have.
template <class Hub>
bool answerYesNo(Hub* hub, bool yes, int kind) {
    if (kind == 1) return yes ? yesno::runResignYes(hub) : yesno::runResignNo(hub);
    if (kind == 2) return yes ? yesno::runRematch(hub) : true;
    return false;
}
