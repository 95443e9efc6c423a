// Game accounts on the settings screen: opening the form for a creation or a sign-in, submitting
// it to the user service, the two completions, and signing out.
//
// The buttons walk through these states:
//   signed out, form closed   Create Account and Sign In at their places
//   form open for creation    the form; Create Account 30 points below Sign In's place (submits)
//   form open for sign-in     the form; Sign In 30 points lower (submits)
//   request running           the loading overlay; the pressed button stays disabled until the answer
//   signed in                 Sign Out and the signed-in name
// A failed request leaves the form open with the typed text. An answer that arrives after the
// form was closed still stores the account. The settings store keeps the account's e-mail in
// "user_password", never the password.

#include "cloud/CloudAPI.h"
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
        initUserService();
        tvo::cloud::UserService::getInstance()->SignOut(this, [](const tvo::cloud::CloudResponse& response) {
            log("ACCOUNT: sign-out answered %ld", response.statusCode);
        });
        return;
    }
    if (m_accountForm.open) {
        showLoading();
        const std::string name = AccountName::userNameFrom(
            m_accountForm.userNameBox ? m_accountForm.userNameBox->getText() : std::string());
        const std::string password = m_accountForm.passwordBox ? m_accountForm.passwordBox->getText() : std::string();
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
    showLoading();
    const std::string typed = m_accountForm.userNameBox ? m_accountForm.userNameBox->getText() : std::string();
    const std::string password = m_accountForm.passwordBox ? m_accountForm.passwordBox->getText() : std::string();
    const std::string email = AccountName::emailFrom(typed);
    const std::string name = AccountName::userNameFrom(typed);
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
    if (response.statusCode == 400) {
        MainMenuServices::showMessage("User Creation Failed", "Username Already Taken!");
        m_settings.createAccountButton->setEnabled(true);
        return;
    }
    if (!record) {
        // Also a 200 without a usable record: nothing was stored, so the player may try again.
        MainMenuServices::showMessage("Please check your internet connection and try again.", "Netwwork Error");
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
        if (response.statusCode == 404) MainMenuServices::showMessage("Incorrect UserName/Password", "Login Failed");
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
