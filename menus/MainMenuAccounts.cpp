// Game accounts on the settings screen: opening the form for a creation or a sign-in, submitting
// it to the user service, the two completions, and signing out.
//
// The buttons walk through these states:
//   signed out, form closed   Create Account and Sign In at their places
//   form open for creation    the form; Create Account 30 points below Sign In's place (submits)
//   form open for sign-in     the form; Sign In 30 points lower (submits)
//   request running           the loading overlay; the pressed button stays disabled until the answer
//   signed in                 Sign Out and the signed-in name
// A failed request leaves the form open with the typed text and says what happened (the service
// unreachable or too slow, a service fault, the device's clock, too many attempts, refused input). What
// can be checked here (an empty field, the name rules) is checked before anything is sent. An answer
// that arrives after the form was closed still stores the account. The settings store keeps the
// account's e-mail in "user_password", never the password.
//
// Sign-out unlinks the device from the account on the service before the session goes, so the next
// person on the device gets none of the account's messages. When the service no longer knows the
// session (revoked, expired), the hub says the sign-in has ended and opens the sign-in form; when it
// refuses the device's clock, the hub says so (cloud/CloudRefusalNotice.h), whichever call it was.

#include "cloud/CloudAPI.h"
#include "cloud/CloudRefusalNotice.h"
#include "cloud/CloudResponse.h"
#include "cloud/PushNotificationService.h"
#include "cloud/UserService.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "menus/MainMenuServices.h"
#include "menus/iphoneMainMenu.h"
#include "social/AccountName.h"
#include "social/AccountProblemText.h"
#include "state/BuildSettings.h"
#include "state/SettingsKeys.h"

using namespace tvo;

namespace {
constexpr float kFormShift = 30;
constexpr const char* kDeviceType = "Android";

void initUserService() {
    tvo::cloud::CloudAPI::initialize(BuildSettings::cloudApiKey(), BuildSettings::cloudSecretKey());
}

// The first record of an answer whose name the game can use, or nullptr.
const tvo::cloud::UserRecord* usableRecord(const tvo::cloud::CloudResponse& response) {
    for (const tvo::cloud::UserRecord& record : response.users) {
        if (AccountName::isUsableUserName(record.userName)) return &record;
        log("ACCOUNT: skipped a user record with an unusable name (%zu bytes)", record.userName.size());
    }
    return nullptr;
}

}  // namespace

void iphoneMainMenu::actionCreateAccount(Ref*) {
    markMatchListStale();
    if (m_accountForm.open) {
        m_settings.createAccountButton->setEnabled(false);
        actionCreateUser(nullptr);
        return;
    }
    enterUserDetails();
    showButton(m_settings.signInButton, false);
    m_settings.createAccountButton->setPositionY(m_settings.signInButton->getPositionY() - kFormShift);
}

void iphoneMainMenu::actionUserLogin(Ref*) {
    markMatchListStale();
    UserDefault* settings = UserDefault::getInstance();
    if (settings->getBoolForKey(SettingsKeys::kSavUserLogin, false)) {
        // Sign out: forget the account here and revoke its session on the service.
        m_accountForm.open = false;
        MainMenuServices::showMessage("You have successfully Logout!", "Game");
        settings->setBoolForKey(SettingsKeys::kSavUserLogin, false);
        showButton(m_settings.signInButton, true);
        showButton(m_settings.createAccountButton, true);
        showButton(m_settings.signOutButton, false);
        placeSignedOutButtons();
        settings->setStringForKey(SettingsKeys::kUserName, SettingsKeys::kUserNameNone);
        m_settings.signedInName->setString(" ");
        m_settings.signedInAsImage->setVisible(false);
        signOutOfService();
        return;
    }
    if (m_accountForm.open) {
        const std::string name = AccountName::userNameFrom(
            m_accountForm.userNameBox ? m_accountForm.userNameBox->getText() : std::string());
        const std::string password = m_accountForm.passwordBox ? m_accountForm.passwordBox->getText() : std::string();
        if (const std::string problem = AccountProblemText::formProblem(name, password, false); !problem.empty()) {
            MainMenuServices::showMessage(problem, "Login Failed");
            return;
        }
        showLoading();
        initUserService();
        tvo::cloud::UserService::getInstance()->Authenticate(
            name, password, this, [this](const tvo::cloud::CloudResponse& response) { onUserAuthenticated(response); });
        m_settings.signInButton->setEnabled(false);
        return;
    }
    enterUserDetails();
    showButton(m_settings.createAccountButton, false);
    m_settings.signInButton->setPositionY(m_settings.signInButton->getPositionY() - kFormShift);
}

void iphoneMainMenu::actionCreateUser(Ref*) {
    const std::string typed = m_accountForm.userNameBox ? m_accountForm.userNameBox->getText() : std::string();
    const std::string password = m_accountForm.passwordBox ? m_accountForm.passwordBox->getText() : std::string();
    const std::string email = AccountName::emailFrom(typed);
    const std::string name = AccountName::userNameFrom(typed);
    if (const std::string problem = AccountProblemText::formProblem(name, password, true); !problem.empty()) {
        MainMenuServices::showMessage(problem, "User Creation Failed");
        m_settings.createAccountButton->setEnabled(true);
        return;
    }
    showLoading();
    initUserService();
    tvo::cloud::UserService::getInstance()->CreateUser(name, password, email, this,
                                                       [this](const tvo::cloud::CloudResponse& response) {
                                                           onUserRequestCompleted(response);
                                                       });
}

void iphoneMainMenu::storeSignedInAccount(const std::string& userName, const std::string& email) {
    UserDefault* settings = UserDefault::getInstance();
    settings->setStringForKey(SettingsKeys::kUserName, userName);
    settings->setStringForKey(SettingsKeys::kUserPassword, email);
    closeAccountForm();
    showButton(m_settings.signInButton, false);
    showButton(m_settings.createAccountButton, false);
    showButton(m_settings.signOutButton, true);
    showButton(m_settings.fbSignInButton, true);
    showButton(m_settings.fbSignOutButton, false);
    settings->setBoolForKey(SettingsKeys::kSavUserLogin, true);
    settings->setBoolForKey(SettingsKeys::kSavFbLogin, false);
    m_settings.signedInAsImage->setVisible(true);
    m_settings.signedInName->setString(userName + "  ");
}

void iphoneMainMenu::onUserRequestCompleted(const tvo::cloud::CloudResponse& response) {
    hideLoading();
    const tvo::cloud::UserRecord* record = response.statusCode == 200 ? usableRecord(response) : nullptr;
    if (response.statusCode == 400 && response.error == "name taken") {
        MainMenuServices::showMessage("User Creation Failed", "Username Already Taken!");
        m_settings.createAccountButton->setEnabled(true);
        return;
    }
    if (!record) {
        if (response.statusCode == 200) {
            // A 200 without a usable record: nothing was stored, so the player may try again.
            MainMenuServices::showMessage("Please check your internet connection and try again.", "Netwwork Error");
        } else {
            showAccountFailure(response, "User Creation Failed");
        }
        m_settings.createAccountButton->setEnabled(true);
        return;
    }
    const std::string userName = record->userName;
    registerForPush(userName);
    storeSignedInAccount(userName, AccountName::usableEmail(record->email));
    if (m_settings.fromMenu) {
        m_settings.fromMenu = false;
        MainMenuServices::showMessage("User " + userName + " created succesfully", "User Created");
    } else {
        // The settings screen was reached from the new-match screen's random opponent.
        getAllUsers();
    }
}

void iphoneMainMenu::onUserAuthenticated(const tvo::cloud::CloudResponse& response) {
    hideLoading();
    const tvo::cloud::UserRecord* record = response.statusCode == 200 ? usableRecord(response) : nullptr;
    if (!record) {
        if (response.statusCode == 404)
            MainMenuServices::showMessage("Incorrect UserName/Password", "Login Failed");
        else if (response.statusCode == 200)
            MainMenuServices::showMessage("Please check your internet connection and try again.", "Login Failed");
        else
            showAccountFailure(response, "Login Failed");
        m_settings.signInButton->setEnabled(true);
        return;
    }
    const std::string userName = record->userName;
    registerForPush(userName);
    storeSignedInAccount(userName, AccountName::usableEmail(record->email));
}

void iphoneMainMenu::registerForPush(const std::string& userName) {
    const std::string token = UserDefault::getInstance()->getStringForKey(SettingsKeys::kRegId, "");
    if (token.empty()) {
        log("ACCOUNT: no device token yet; push registration skipped");
        return;
    }
    initUserService();
    tvo::cloud::PushNotificationService::getInstance()->registerDeviceToken(
        token, userName, kDeviceType, this,
        [this](const tvo::cloud::CloudResponse& response) { onPushRequestCompleted(response); });
}

void iphoneMainMenu::onPushRequestCompleted(const tvo::cloud::CloudResponse& response) {
    log("ACCOUNT: push registration answered %ld", response.statusCode);
}

void iphoneMainMenu::showAccountFailure(const tvo::cloud::CloudResponse& response, const std::string& title) {
    log("ACCOUNT: the account call failed (%ld)", response.statusCode);
    const AccountProblemText::Shown shown = AccountProblemText::forFailure(response, title);
    MainMenuServices::showMessage(shown.message, shown.title);
}

void iphoneMainMenu::signOutOfService() {
    initUserService();
    const std::string token = UserDefault::getInstance()->getStringForKey(SettingsKeys::kRegId, "");
    if (!token.empty()) {
        tvo::cloud::PushNotificationService::getInstance()->unlinkDevice(
            token, this, [](const tvo::cloud::CloudResponse& response) {
                log("ACCOUNT: unlinking the device answered %ld", response.statusCode);
            });
    }
    tvo::cloud::UserService::getInstance()->SignOut(this, [](const tvo::cloud::CloudResponse& response) {
        log("ACCOUNT: sign-out answered %ld", response.statusCode);
    });
}

void iphoneMainMenu::listenForEndedSignIn(bool listen) {
    using Notice = tvo::cloud::CloudRefusalNotice;
    if (!listen) return Notice::clear(this);
    Notice::setHandler(this, [this](Notice::Kind kind, const tvo::cloud::CloudResponse& response) {
        if (kind == Notice::Kind::SessionEnded) return onSignInEnded();
        // The device's clock: every signed call is refused until it is set right.
        hideLoading();
        setTouchEnabled(true);
        showAccountFailure(response, "Check Your Clock");
    });
}

void iphoneMainMenu::onSignInEnded() {
    UserDefault* settings = UserDefault::getInstance();
    const bool wasSignedIn = isSignedIn() || settings->getBoolForKey(SettingsKeys::kSavUserLogin, false) ||
                             settings->getBoolForKey(SettingsKeys::kSavFbLogin, false);
    hideLoading();
    setTouchEnabled(true);
    // Told once: the calls still queued behind the first refusal are refused the same way.
    if (!wasSignedIn) return;
    settings->setStringForKey(SettingsKeys::kUserName, SettingsKeys::kUserNameNone);
    settings->setBoolForKey(SettingsKeys::kSavUserLogin, false);
    settings->setBoolForKey(SettingsKeys::kSavFbLogin, false);
    markMatchListStale();
    const AccountProblemText::Shown shown = AccountProblemText::signInEnded();
    MainMenuServices::showMessage(shown.message, shown.title);
    if (!m_settings.screen) return;
    m_settings.signedInName->setString(" ");
    m_settings.signedInAsImage->setVisible(false);
    showButton(m_settings.signOutButton, false);
    showButton(m_settings.fbSignInButton, true);
    showButton(m_settings.fbSignOutButton, false);
    closeAccountForm();
    if (m_currentScreen != kScreenSettings) {
        m_settings.fromMenu = true;
        layerTransition(m_settings.screen);
    }
    // The sign-in form, as the Sign In button opens it.
    actionUserLogin(nullptr);
}
