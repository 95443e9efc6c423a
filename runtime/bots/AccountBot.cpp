/*
 * Works the account form as a player would, finding nodes by name, tapping and typing while the
 * host runs frames in between. run() goes from the hub to the settings screen, then signs out, or
 * opens the form, fills it in and submits it, and waits until the cloud calls are quiet. The first
 * failing step ends the run and leaves its reason in the report. Success is judged by the stored
 * sign-in flag and, after signing in, the stored user name. The script command at the end wraps
 * one run and prints its report.
 */
#include "runtime/bots/AccountBot.h"

#include <chrono>
#include <ostream>

#include "cloud/CloudAPI.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "menus/HubView.h"
#include "menus/iphoneMainMenu.h"
#include "platform/Services.h"
#include "platform/recording/RecordingMessageBox.h"
#include "runtime/host/GameHost.h"
#include "runtime/host/NetworkWait.h"
#include "runtime/script/NodeSelector.h"
#include "runtime/script/ScriptRunner.h"
#include "social/AccountName.h"
#include "state/SettingsKeys.h"

namespace tvo::runtime {

namespace {

constexpr int kFinger = 91;
constexpr double kSlideSeconds = 0.5;      // a screen change takes 0.25 s
constexpr int kIdleFramesBeforeDone = 10;  // completions may issue follow-up calls a frame later
constexpr auto kAnswerTimeout = std::chrono::seconds(30);

// Null when no scene runs, or when the tagged child is absent or of another type.
iphoneMainMenu* runningHub() {
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<iphoneMainMenu*>(scene->getChildByTag(iphoneMainMenu::kHubTag)) : nullptr;
}

bool signedIn() { return UserDefault::getInstance()->getBoolForKey(SettingsKeys::kSavUserLogin, false); }

}  // namespace

// The result is false on purpose, so a step can record its reason and give up in one return.
bool AccountBot::fail(const std::string& why) {
    m_report.error = why;
    return false;
}

void AccountBot::settle(double seconds) { m_host.advance(seconds); }

bool AccountBot::tapNode(const std::string& name) {
    std::string error;
    Node* node = findNode("name:" + name, &error);
    if (!node) return fail("no '" + name + "' on the screen");
    // Checked before the tap so that the error names the button, instead of a later step failing
    // for lack of an effect. Nodes that are not menu items, such as the edit boxes, skip this
    // check.
    if (auto* item = dynamic_cast<MenuItem*>(node); item && (!item->isVisible() || !item->isEnabled()))
        return fail("'" + name + "' is not offered now");
    const Rect box = node->worldBoundingBox();
    const Vec2 centre(box.getMidX(), box.getMidY());
    m_host.touchDown(kFinger, centre);
    // A frame runs between press and release, so the game handles them as two separate events.
    m_host.stepFrames(1);
    m_host.touchUp(kFinger, centre);
    m_host.stepFrames(1);
    return true;
}

bool AccountBot::typeInto(const std::string& boxName, const std::string& text) {
    if (!tapNode(boxName)) return false;
    EditBox* box = EditBox::focused();
    // Another box may still have the focus after a missed tap, and the text would then land in the
    // wrong field.
    if (!box || box->getName() != boxName) return fail("a tap on '" + boxName + "' did not start editing it");
    while (!box->getText().empty()) box->deleteBackward();
    box->insertText(text);
    return true;
}

// Done means ten quiet frames in a row. If a call ends and its completion issues another four
// frames later, the count falls back to 0 and starts again. The 30 s limit covers the whole wait,
// not each call.
bool AccountBot::waitForAnswers() {
    if (!kCanBlockForNetwork) return fail("the account bot waits for the service, which a browser page cannot do");
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    int idle = 0;
    while (idle < kIdleFramesBeforeDone) {
        if (std::chrono::steady_clock::now() > deadline) return fail("the service did not answer within 30 s");
        m_host.stepFrames(1);
        // Looked up anew each frame, as an answer may change the running scene.
        iphoneMainMenu* hub = runningHub();
        const bool busy = tvo::cloud::CloudAPI::pendingCalls() > 0 ||
                          (hub && hub->getChildByTag(iphoneMainMenu::kLoadingTag));
        idle = busy ? 0 : idle + 1;
        // Frames run faster than real time here, so the pause gives the connection time to
        // deliver.
        if (busy) pauseForNetwork(std::chrono::milliseconds(2));
    }
    return true;
}

bool AccountBot::run(Action action, const std::string& name, const std::string& password) {
    m_report = {};
    // The recorder's list also holds boxes from before this run. With two already there, reporting
    // starts at index 2.
    const size_t messagesBefore = platform::recorders().messageBox->shown().size();
    // Fills in the report on every way out and passes the result through. In finish(fail(...)) the
    // error is stored first, since the argument is evaluated before the call.
    auto finish = [&](bool ok) {
        const auto& shown = platform::recorders().messageBox->shown();
        for (size_t i = messagesBefore; i < shown.size(); ++i)
            m_report.messages.push_back(shown[i].title + ": " + shown[i].message);
        m_report.signedIn = signedIn();
        m_report.userName = UserDefault::getInstance()->getStringForKey(SettingsKeys::kUserName,
                                                                        SettingsKeys::kUserNameNone);
        return ok;
    };

    iphoneMainMenu* hub = runningHub();
    if (!hub) return finish(fail("the main menu is not running"));
    if (HubView(*hub).currentScreen() != iphoneMainMenu::kScreenSettings) {
        if (!tapNode("settingsButton")) return finish(false);
        // The tap position comes from a node's current box, so the slide has to end before the
        // next button is looked up; 0.5 s leaves twice the time it takes.
        settle(kSlideSeconds);
    }
    if (action == Action::SignOut) {
        if (!signedIn()) return finish(fail("nobody is signed in with a game account"));
        if (!tapNode("signOutButton")) return finish(false);
        if (!waitForAnswers()) return finish(false);
        return finish(signedIn() ? fail("still signed in") : true);
    }
    if (signedIn()) return finish(fail("already signed in; sign out first"));

    const char* button = action == Action::Create ? "createAccountButton" : "signInButton";
    // The same button first opens the form and later submits it. With the form already open, this
    // first tap would submit it before the name and password are typed.
    if (!HubView(*hub).accountFormOpen()) {
        if (!tapNode(button)) return finish(false);  // opens the form
        settle(0.1);
    }
    if (!typeInto("userNameBox", name) || !typeInto("passwordBox", password)) return finish(false);
    if (!tapNode(button)) return finish(false);  // submits
    if (!waitForAnswers()) return finish(false);
    if (!signedIn()) {
        std::string why = action == Action::Create ? "the account was not created" : "the sign-in failed";
        const auto& shown = platform::recorders().messageBox->shown();
        // Adds the latest box as the likely reason, but only if one appeared during this run.
        if (shown.size() > messagesBefore) why += " (" + shown.back().title + ": " + shown.back().message + ")";
        return finish(fail(why));
    }
    // The stored name is compared with what AccountName makes of the typed one, because the two
    // forms may differ.
    const std::string expected = AccountName::userNameFrom(name);
    const std::string now = UserDefault::getInstance()->getStringForKey(SettingsKeys::kUserName, "");
    if (now != expected) return finish(fail("signed in as '" + now + "', not '" + expected + "'"));
    return finish(true);
}

void registerAccountBot(ScriptRunner& runner) {
    runner.registerCommand("account", [](ScriptRunner& r, const std::vector<std::string>& args, std::string& error) {
        const char* usage = "usage: account create NAME PASSWORD | account signin NAME PASSWORD | account signout";
        // The comma expression sets the error text and yields false, which reports the command as
        // failed. Argument counts must match exactly, so args[1] and args[2] exist wherever they
        // are used below.
        if (args.empty()) return (error = usage, false);
        AccountBot::Action action;
        if (args[0] == "create" && args.size() == 3)
            action = AccountBot::Action::Create;
        else if (args[0] == "signin" && args.size() == 3)
            action = AccountBot::Action::SignIn;
        else if (args[0] == "signout" && args.size() == 1)
            action = AccountBot::Action::SignOut;
        else
            return (error = usage, false);
        AccountBot bot(r.host());
        const bool ok = action == AccountBot::Action::SignOut ? bot.run(action) : bot.run(action, args[1], args[2]);
        const AccountBotReport& rep = bot.report();
        // Printed for failed runs as well, so the output shows the sign-in state and messages next
        // to the error.
        r.out() << "account " << args[0] << ": " << (ok ? "done" : "failed") << " user_name=" << rep.userName
                << " signed_in=" << (rep.signedIn ? 1 : 0) << "\n";
        for (const std::string& message : rep.messages) r.out() << "  message " << message << "\n";
        if (!ok) error = rep.error;
        return ok;
    });
}

}  // namespace tvo::runtime
