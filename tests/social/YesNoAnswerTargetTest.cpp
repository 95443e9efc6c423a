// Where the yes/no answers go: the owner that registered last, the hub only while it is on
// screen, and an answer with no taker is logged and dropped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "menus/iphoneMainMenu.h"
#include "runtime/host/GameHost.h"
#include "social/FBCallbacks.h"
#include "social/YesNoAnswerTarget.h"

namespace {

// The addresses of first and second serve only as owner identities; their values are never read.
// Each handler tags what it receives, so got shows which of the two was called.
TEST(YesNoAnswerTarget, TheLastOwnerTakesTheAnswersAndAnOlderOneCannotClearIt) {
    std::vector<std::string> got;
    const int first = 0, second = 0;
    EXPECT_FALSE(YesNoAnswerTarget::deliver(true, 1)) << "nobody registered";
    YesNoAnswerTarget::set(&first, [&](bool yes, int kind) {
        got.push_back("first " + std::to_string(yes) + std::to_string(kind));
        return true;
    });
    YesNoAnswerTarget::set(&second, [&](bool yes, int kind) {
        got.push_back("second " + std::to_string(yes) + std::to_string(kind));
        // Succeeding only for kind 1 makes the two deliveries below return different results, so a
        // deliver() with a fixed result would fail here.
        return kind == 1;
    });
    YesNoAnswerTarget::clear(&first);  // left the screen after the second came
    EXPECT_TRUE(YesNoAnswerTarget::deliver(true, 1));
    EXPECT_FALSE(YesNoAnswerTarget::deliver(false, 2)) << "the handler's own answer is passed on";
    // std::to_string turns a bool into 1 or 0, so "second 11" is yes with kind 1 and "second 02"
    // is no with kind 2.
    EXPECT_EQ(got, (std::vector<std::string>{"second 11", "second 02"}));
    YesNoAnswerTarget::clear(&second);
    EXPECT_FALSE(YesNoAnswerTarget::isSet());
    EXPECT_FALSE(YesNoAnswerTarget::deliver(true, 1));
}

TEST(YesNoAnswerTarget, TheHubTakesAnswersOnlyWhileItIsOnScreen) {
    tvo::runtime::GameHost::Options options;
    options.bootGame = false;
    tvo::runtime::GameHost host(options);
    std::vector<std::string> lines;
    // The sink holds a reference to lines, so it has to be removed before lines goes out of scope;
    // the reset below does that.
    tvo::setLogSink([&](const std::string& line) { lines.push_back(line); });

    tvo::Director::getInstance()->replaceScene(iphoneMainMenu::scene());
    host.stepFrames(1);
    EXPECT_TRUE(YesNoAnswerTarget::isSet()) << "an entered hub registers";

    tvo::Director::getInstance()->replaceScene(tvo::Scene::create());
    host.stepFrames(1);
    EXPECT_FALSE(YesNoAnswerTarget::isSet()) << "a hub that left the screen is gone from the registry";
    yesNoDialogCallback(true, 1);
    tvo::setLogSink(nullptr);
    bool dropped = false;
    // Booting and scene changes may log lines too, so the test looks for the text in any line, not
    // at a fixed place.
    for (const std::string& line : lines) dropped = dropped || line.find("no hub to take it") != std::string::npos;
    EXPECT_TRUE(dropped) << "the answer with no hub is logged";
}

}  // namespace
