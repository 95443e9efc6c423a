// Facebook sign-in on the hub: the two Facebook buttons of the settings screen, the Android side's
// answer to a sign-in or sign-out, and the cloud account a Facebook user plays under.
//
// The Android side's sign-in gives the Facebook name and the access token; the game hands the token to
// the service, which has the identity provider vouch for it and answers the session of the account
// bound to that Facebook user. The first sign-in makes the account, named by the Facebook name cut to
// 10 characters while that name is free and by a numbered variant of it otherwise (the player is told);
// its e-mail is the cut name followed by the build's mail domain suffix. Such an account has no
// password. The device is then registered for push under the name and the settings screen shows a
// Facebook sign-in: the game account buttons stay in their signed-out state ("sav_user_login" false)
// while "user_name" is set.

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
        // The device's push link and the account's session go with it, as on a game account's sign-out.
        signOutOfService();
        return;
    }

    hideLoading();
    showLoginFailed();
}

void iphoneMainMenu::makeFBAccount() {
    showLoading();
    const std::string name = AccountName::userNameFrom(getFBUsername());
    const std::string token = getFBAccessToken();
    if (!AccountName::isUsableUserName(name) || token.empty()) {
        // The Android side gave no name or no token the service could take.
        log("FACEBOOK: the Facebook sign-in gave no usable name or no access token; no account made");
        hideLoading();
        showLoginFailed();
        return;
    }
    initUserService();
    tvo::cloud::UserService::getInstance()->FacebookSignIn(token, name, AccountName::emailFrom(name), this,
                                                           [this, name](const tvo::cloud::CloudResponse& response) {
                                                               onFBUserRequestCompleted(response, name);
                                                           });
}

void iphoneMainMenu::onFBUserRequestCompleted(const tvo::cloud::CloudResponse& response, const std::string& askedName) {
    hideLoading();
    if (response.statusCode == 200) {
        for (const tvo::cloud::UserRecord& record : response.users) {
            if (!AccountName::isUsableUserName(record.userName)) {
                log("FACEBOOK: skipped a user record with an unusable name (%zu bytes)", record.userName.size());
                continue;
            }
            log("registering device for push");
            registerForPush(record.userName);
            storeFBAccount(record.userName, AccountName::usableEmail(record.email));
            if (record.userName != askedName)
                MainMenuServices::showMessage("The name " + askedName + " belongs to another player, so you play as " +
                                                  record.userName + ".",
                                              "Facebook");
            return;
        }
        // A 200 without a usable record made no account the game can use.
        MainMenuServices::showMessage("Please Check your internet connection and try again!", "User Creation Failed");
        return;
    }
    if (response.statusCode == 401 && !response.clockSkew) {
        // The identity provider did not vouch for the token.
        showLoginFailed();
        return;
    }
    showAccountFailure(response, "Facebook");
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
