// A bot that signs in, creates an account or signs out on the hub's settings screen through the
// real screens only: it taps the left column's Settings button, the account buttons and the two
// edit boxes, types the name and the password, submits, and waits for the service's answer.
// Every point it touches comes from a node of the running scene.
#pragma once

#include <string>
#include <vector>

namespace tvo::runtime {

class GameHost;
class ScriptRunner;

struct AccountBotReport {
    bool signedIn = false;
    std::string userName;               // "user_name" afterwards
    std::vector<std::string> messages;  // message boxes shown meanwhile, "title: message"
    std::string error;
};

class AccountBot {
public:
    enum class Action { Create, SignIn, SignOut };

    explicit AccountBot(GameHost& host) : m_host(host) {}
    // Create and SignIn need a name and a password; SignOut needs neither. True when the account
    // state afterwards is the one asked for (signed in as the cut name; signed out).
    bool run(Action action, const std::string& name = "", const std::string& password = "");
    const AccountBotReport& report() const { return m_report; }

private:
    bool fail(const std::string& why);
    bool tapNode(const std::string& name);
    bool typeInto(const std::string& boxName, const std::string& text);
    void settle(double seconds);
    bool waitForAnswers();

    GameHost& m_host;
    AccountBotReport m_report;
};

// Adds "account create NAME PASSWORD", "account signin NAME PASSWORD" and "account signout".
void registerAccountBot(ScriptRunner& runner);

}  // namespace tvo::runtime
