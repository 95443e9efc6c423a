// Where the Android side's answer to the yes/no question goes: the screen that registered last
// (the hub, while it is entered). Keeps social/ free of the screens that answer.
#pragma once

#include <functional>

class YesNoAnswerTarget {
public:
    // True when the answer was handled (see answerYesNo in social/YesNoAnswer.h).
    using Handler = std::function<bool(bool yes, int kind)>;

    // The owner's handler takes every answer from now on.
    static void set(const void* owner, Handler handler);
    // Removes the handler when it is still this owner's (a newer one stays).
    static void clear(const void* owner);
    // Hands the answer to the handler; false when there is none or it did not handle the answer.
    static bool deliver(bool yes, int kind);
    static bool isSet();
};
