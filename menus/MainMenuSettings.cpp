// Screen 10, the settings screen: the Facebook and account buttons, the signed-in name, and the
// account form (two edit boxes with their captions and an invisible submit button). The form's
// pieces are children of the hub itself, so they stay in place while screens slide; the hub is
// the delegate of its boxes. The account flows themselves are in MainMenuAccounts.cpp.

#include "state/SettingsKeys.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "menus/iphoneMainMenu.h"

using namespace tvo;

namespace {
constexpr const char* kNameFont = "fonts/Akzidenz Grotesk Light.ttf";
constexpr float kNameFontSize = 24;
constexpr float kBoxWidth = 282, kBoxHeight = 35;
constexpr float kBoxFontSize = 18;
constexpr float kPasswordBoxBelow = 42;
constexpr float kSearchDelay = 0.1f;
}  // namespace

void iphoneMainMenu::showButton(MenuItem* button, bool shown) {
    if (!button) return;
    button->setVisible(shown);
    button->setEnabled(shown);
}

void iphoneMainMenu::buildSettingsScreen() {
    const float w = winSize.width, h = winSize.height;
    const float x = w * 2 / 3 + 5;
    UserDefault* settings = UserDefault::getInstance();

    MenuItem* bar = MenuItemImage::create("settings-_0008_Settings-Top-Bar@2x.png",
                                          "settings-_0008_Settings-Top-Bar@2x.png",
                                          [this](Ref* s) { actionBackWithoutLoading(s); });
    bar->setPosition(x, h - bar->getContentSize().height / 2);
    bar->setName("settingsTopBar");

    auto button = [this](const char* image, const char* name, void (iphoneMainMenu::*action)(Ref*)) {
        MenuItem* item = MenuItemImage::create(image, image, [this, action](Ref* s) { (this->*action)(s); });
        item->setName(name);
        return item;
    };
    fbSignInButton = button("settings-_0002_Facebook-SignIn@2x.png", "fbSignInButton",
                            &iphoneMainMenu::actionFacebookLogin);
    fbSignInButton->setPosition(x, h - 2.1f * fbSignInButton->getContentSize().height);
    fbSignOutButton = button("settings-_0001_Facebook-SignOut@2x.png", "fbSignOutButton",
                             &iphoneMainMenu::actionFacebookLogin);
    fbSignOutButton->setPosition(fbSignInButton->getPosition());
    createAccountButton = button("settings-_0003_Create-Account@2x.png", "createAccountButton",
                                 &iphoneMainMenu::actionCreateAccount);
    signInButton = button("settings-_0004_Account-Sign-In@2x.png", "signInButton", &iphoneMainMenu::actionUserLogin);
    signOutButton =
        button("settings-_0005_Account-Sign-Out@2x.png", "signOutButton", &iphoneMainMenu::actionUserLogin);
    createAccountButton->setPositionX(x);
    signInButton->setPositionX(x);
    signOutButton->setPositionX(x);
    placeSignedOutButtons();
    signOutButton->setPositionY(signInButton->getPositionY());
    settingsScreen->addChild(
        Menu::create({bar, fbSignInButton, fbSignOutButton, createAccountButton, signInButton, signOutButton}));

    const float nameY = fbSignInButton->getPositionY() - 40;
    signedInAsImage = Sprite::create("settings-_0009_Signed-in-as-@2x.png");
    const float imageWidth = signedInAsImage->getContentSize().width;
    signedInAsImage->setPosition(x - imageWidth + 10, nameY);
    signedInAsImage->setName("signedInAsImage");
    settingsScreen->addChild(signedInAsImage);
    signedInName = LabelTTF::create(" ", kNameFont, kNameFontSize);
    signedInName->setAnchorPoint(Vec2(0, 0.5f));
    signedInName->setPosition(signedInAsImage->getPositionX() + imageWidth / 2, nameY);
    signedInName->setName("signedInName");
    settingsScreen->addChild(signedInName);

    const bool fbLogin = settings->getBoolForKey(SettingsKeys::kSavFbLogin, false);
    showButton(fbSignInButton, !fbLogin);
    showButton(fbSignOutButton, fbLogin);
    const bool userLogin = settings->getBoolForKey(SettingsKeys::kSavUserLogin, false);
    showButton(signInButton, !userLogin);
    showButton(createAccountButton, !userLogin);
    showButton(signOutButton, userLogin);

    const std::string name = settings->getStringForKey(SettingsKeys::kUserName, SettingsKeys::kUserNameNone);
    if (name == SettingsKeys::kUserNameNone) {
        signedInAsImage->setVisible(false);
        signedInName->setString(" ");
    } else {
        signedInName->setString(name + "  ");
    }
}

void iphoneMainMenu::placeSignedOutButtons() {
    if (!signInButton || !createAccountButton) return;
    createAccountButton->setPositionY(winSize.height / 2);
    signInButton->setPositionY(createAccountButton->getPositionY() - 2.2f * signInButton->getContentSize().height);
}

void iphoneMainMenu::actionSettings(Ref*) {
    settingsFromMenu = true;
    layerTransition(settingsScreen);
}

void iphoneMainMenu::enterUserDetails() {
    accountFormOpen = true;
    setTouchEnabled(false);
    const float w = winSize.width, h = winSize.height;

    userNameCaption = Sprite::create("settings-_0006_Username@2x.png");
    userNameCaption->setPosition(w * 2 / 3 + 5, h / 2 - userNameCaption->getContentSize().height / 2);
    addChild(userNameCaption);
    passwordCaption = Sprite::create("settings-_0007_Password@2x.png");
    passwordCaption->setPosition(userNameCaption->getPosition() -
                                 Vec2(0, 1.2f * passwordCaption->getContentSize().height));
    addChild(passwordCaption);

    auto box = [this](const char* name) {
        EditBox* b = EditBox::create(Size(kBoxWidth, kBoxHeight), "dummyBtn.png");
        b->setFont("ARIAL", kBoxFontSize);
        b->setFontColor(Color3B::BLACK);
        b->setInputMode(EditBox::InputMode::SingleLine);
        b->setDelegate(this);
        b->setName(name);
        addChild(b);
        return b;
    };
    userNameBox = box("userNameBox");
    userNameBox->setPosition(w * 2 / 3 + 95, h / 2 - 17.5f);
    passwordBox = box("passwordBox");
    passwordBox->setInputFlag(EditBox::InputFlag::Password);
    passwordBox->setPosition(userNameBox->getPosition() - Vec2(0, kPasswordBoxBelow));

    // Invisible but tappable: a picture at opacity 0.
    Sprite* normal = Sprite::create("inputfield.png", Rect(0, 0, 150, 30));
    Sprite* pressed = Sprite::create("inputfield.png", Rect(0, 0, 150, 30));
    accountFormButton = MenuItemSprite::create(normal, pressed, [this](Ref* s) { actionCreateUser(s); });
    accountFormButton->setOpacity(0);
    accountFormButton->setName("accountFormButton");
    accountFormButton->setPosition(w / 2 + 15, h / 2 - 17.5f - 175.6f);
    addChild(Menu::create({accountFormButton}), 1);
}

void iphoneMainMenu::closeAccountForm() {
    accountFormOpen = false;
    // The form's pieces are children of the hub itself.
    auto drop = [](auto*& piece) {
        if (piece) piece->removeFromParent();
        piece = nullptr;
    };
    drop(userNameBox);
    drop(passwordBox);
    drop(userNameCaption);
    drop(passwordCaption);
    if (accountFormButton) {
        Node* menu = accountFormButton->getParent();
        if (menu && menu->getParent() == this)
            menu->removeFromParent();
        else
            accountFormButton->removeFromParent();
        accountFormButton = nullptr;
    }
    if (UserDefault::getInstance()->getBoolForKey(SettingsKeys::kSavUserLogin, false)) return;
    showButton(signInButton, true);
    showButton(createAccountButton, true);
    placeSignedOutButtons();
}

// Editing began, text changed and return do nothing; editing ended on the search popup's box
// runs the search once, shortly after, while the popup is still up.
void iphoneMainMenu::editBoxEditingDidBegin(EditBox*) {}
void iphoneMainMenu::editBoxTextChanged(EditBox*, const std::string&) {}
void iphoneMainMenu::editBoxReturn(EditBox*) {}

void iphoneMainMenu::editBoxEditingDidEnd(EditBox* box) {
    if (!box || box != searchBox || box->getText().empty()) return;
    scheduleOnce([this](float) { actionSearchUser(nullptr); }, "searchUser", kSearchDelay);
}
