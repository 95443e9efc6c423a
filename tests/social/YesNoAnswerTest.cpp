// The yes/no answer reaching the hub's actions, whether they are written as button handlers
// (taking the pressed item) or without an argument, and a hub that lacks them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Ref.h"
#include "social/YesNoAnswer.h"

namespace {

// The actions as the hub's buttons call them.
struct ButtonHub {
    std::vector<std::string> ran;
    void actionResignYes(tvo::Ref*) { ran.push_back("resignYes"); }
    void actionResignNo(tvo::Ref*) { ran.push_back("resignNo"); }
    void actionRematch(tvo::Ref*) { ran.push_back("rematch"); }
};

struct PlainHub {
    std::vector<std::string> ran;
    void actionResignYes() { ran.push_back("resignYes"); }
    void actionResignNo() { ran.push_back("resignNo"); }
    void actionRematch() { ran.push_back("rematch"); }
};

struct HubWithoutMatchFlows {
    std::vector<std::string> ran;
};

struct Case {
    bool yes;
    int kind;
    const char* action;  // nullptr: nothing runs
    bool handled;
};
const Case kCases[] = {
    {true, 1, "resignYes", true}, {false, 1, "resignNo", true}, {true, 2, "rematch", true},
    {false, 2, nullptr, true},    {true, 3, nullptr, false},    {false, 0, nullptr, false},
};

template <class Hub>
void checkCases() {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.yes ? "yes" : "no") + " kind " + std::to_string(c.kind));
        Hub hub;
        EXPECT_EQ(answerYesNo(&hub, c.yes, c.kind), c.handled);
        EXPECT_EQ(hub.ran, c.action ? std::vector<std::string>{c.action} : std::vector<std::string>{});
    }
}

TEST(YesNoAnswer, ButtonHandlersRunByKindAndAnswer) { checkCases<ButtonHub>(); }

TEST(YesNoAnswer, ActionsWithoutTheSenderRunToo) { checkCases<PlainHub>(); }

TEST(YesNoAnswer, AHubWithoutTheActionsReportsTheAnswerUnhandled) {
    HubWithoutMatchFlows hub;
    EXPECT_FALSE(answerYesNo(&hub, true, 1));
    EXPECT_FALSE(answerYesNo(&hub, false, 1));
    EXPECT_FALSE(answerYesNo(&hub, true, 2));
    EXPECT_TRUE(answerYesNo(&hub, false, 2));  // declining a challenge needs no action
    EXPECT_TRUE(hub.ran.empty());
}

}  // namespace
