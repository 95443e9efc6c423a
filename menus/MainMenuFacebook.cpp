// Facebook sign-in on the hub: the two Facebook buttons of the settings screen, the Android side's
// answer to a sign-in or sign-out, and the cloud account a Facebook user plays under.
//
// A Facebook user's account is named by the Facebook name cut to 10 characters, with that cut name
// followed by the build's mail domain suffix as e-mail and one fixed password for all such accounts
// (a build setting). The first sign-in creates it; when the name is taken, the account is taken as
// this user's only after signing in to it with the fixed password works. Either way the device is
// registered for push under the name and the settings screen shows a Facebook sign-in: the game
// account buttons stay in their signed-out state ("sav_user_login" false) while "user_name" is set.

#include "cloud/CloudAPI.h"
#include "cloud/CloudResponse.h"
#include "cloud/UserService.h"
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

constexpr int kFacebookSignedIn = 2;
constexpr int kFacebookSignedOut = 3;

void initUserService() {
    tvo::cloud::CloudAPI::initialize(BuildSettings::cloudApiKey(), BuildSettings::cloudSecretKey());
}

void showLoginFailed() { MainMenuServices::showMessage("Login failed!", "Facebook"); }

}  // namespace

void iphoneMainMenu::actionFacebookLogin(Ref*) {
    if (UserDefault::getInstance()->getBoolForKey(SettingsKeys::kSavFbLogin, false)) {
        logoutFromFB();
        return;
    }
    showLoading();
    loginToFB();
}

void iphoneMainMenu::fbLoginCallBack(int kind) {
    log("iphoneMainMenu::fbLoginCallBack msg : %d", kind);
    setTouchEnabled(true);
    UserDefault* settings = UserDefault::getInstance();

    if (kind == kFacebookSignedIn) {
        if (m_currentScreen == kScreenMatchList) {
            settings->setBoolForKey(SettingsKeys::kSavFbLogin, true);
        } else if (m_currentScreen == kScreenSettings) {
            makeFBAccount();
        } else if (isSignedIn()) {
            // The new-match screen's Facebook option: the friends to challenge.
            getFriendList();
        } else {
            makeFBAccount();
        }
        return;
    }

    if (kind == kFacebookSignedOut) {
        settings->setBoolForKey(SettingsKeys::kSavFbLogin, false);
        settings->setStringForKey(SettingsKeys::kUserName, SettingsKeys::kUserNameNone);
        m_settings.signedInAsImage->setVisible(false);
        m_settings.signedInName->setString(" ");
        MainMenuServices::showMessage("You have successfully Logout from Facebook!", "Facebook");
        showButton(m_settings.fbSignInButton, true);
        showButton(m_settings.fbSignOutButton, false);
        markMatchListStale();
        // The account's session goes with it, as on a game account's sign-out.
        initUserService();
        tvo::cloud::UserService::getInstance()->SignOut(this, [](const tvo::cloud::CloudResponse& response) {
            log("FACEBOOK: sign-out of the cloud account answered %ld", response.statusCode);
        });
        return;
    }

    hideLoading();
    showLoginFailed();
}

void iphoneMainMenu::makeFBAccount() {
    showLoading();
    const std::string name = AccountName::userNameFrom(getFBUsername());
    if (!AccountName::isUsableUserName(name)) {
        // The Android side gave no name the service could take.
        log("FACEBOOK: the Facebook user name is empty or unusable; no account made");
        hideLoading();
        showLoginFailed();
        return;
    }
    initUserService();
    tvo::cloud::UserService::getInstance()->CreateUser(
        name, BuildSettings::fbAccountPassword(), AccountName::emailFrom(name), this,
        [this](const tvo::cloud::CloudResponse& response) { onFBUserRequestCompleted(response); });
}

void iphoneMainMenu::onFBUserRequestCompleted(const tvo::cloud::CloudResponse& response) {
    hideLoading();
    if (response.statusCode == 200) {
        bool stored = false;
        for (const tvo::cloud::UserRecord& record : response.users) {
            if (!AccountName::isUsableUserName(record.userName)) {
                log("FACEBOOK: skipped a user record with an unusable name (%zu bytes)", record.userName.size());
                continue;
            }
            log("registering device for push");
            registerForPush(record.userName);
            storeFBAccount(record.userName, AccountName::usableEmail(record.email));
            stored = true;
        }
        if (stored) return;
        // A 200 without a usable record made no account the game can use.
    } else if (response.statusCode == 400) {
        // The name is taken: it is this user's account only if the fixed password opens it.
        const std::string name = AccountName::userNameFrom(getFBUsername());
        initUserService();
        tvo::cloud::UserService::getInstance()->Authenticate(name, BuildSettings::fbAccountPassword(), this,
                                                             [this, name](const tvo::cloud::CloudResponse& r) {
                                                                 onFBUserAuthenticated(r, name);
                                                             });
        return;
    }
    MainMenuServices::showMessage("Please Check your internet connection and try again!", "User Creation Failed");
}

void iphoneMainMenu::onFBUserAuthenticated(const tvo::cloud::CloudResponse& response, const std::string& userName) {
    if (response.statusCode != 200) {
        log("FACEBOOK: the taken name did not open with the Facebook password (%ld)", response.statusCode);
        showLoginFailed();
        return;
    }
    log("registering device for push");
    registerForPush(userName);
    storeFBAccount(userName, AccountName::emailFrom(userName));
}

void iphoneMainMenu::storeFBAccount(const std::string& userName, const std::string& email) {
    UserDefault* settings = UserDefault::getInstance();
    settings->setStringForKey(SettingsKeys::kUserName, userName);
    settings->setStringForKey(SettingsKeys::kUserPassword, email);
    settings->setBoolForKey(SettingsKeys::kSavFbLogin, true);
    settings->setBoolForKey(SettingsKeys::kSavUserLogin, false);
    showButton(m_settings.signInButton, true);
    showButton(m_settings.createAccountButton, true);
    showButton(m_settings.signOutButton, false);
    placeSignedOutButtons();
    m_settings.signedInAsImage->setVisible(true);
    m_settings.signedInName->setString(userName);
    showButton(m_settings.fbSignInButton, false);
    showButton(m_settings.fbSignOutButton, true);
    if (m_currentScreen != kScreenSettings) getFriendList();
}
