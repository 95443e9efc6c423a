// Screen 10, the settings screen: the Facebook and account buttons, the signed-in name, and the
// account form (two edit boxes with their captions and an invisible submit button). The form's
// pieces are children of the hub itself, so they stay in place while screens slide; the hub is
// the delegate of its boxes. The account flows themselves are in MainMenuAccounts.cpp.

#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "menus/iphoneMainMenu.h"
#include "state/SettingsKeys.h"

using namespace tvo;

namespace {
constexpr const char* kNameFont = "fonts/Akzidenz Grotesk Light.ttf";
constexpr float kNameFontSize = 24;
constexpr float kBoxWidth = 282, kBoxHeight = 35;
constexpr float kBoxFontSize = 18;
// Measured between the positions of the two boxes: with boxes 35 high, 42 leaves a gap of 7.
constexpr float kPasswordBoxBelow = 42;
// In seconds. If Search or Cancel removes the popup within this time, the scheduled call finds no
// box and does nothing.
constexpr float kSearchDelay = 0.1f;
}  // namespace

// Keeps both flags in step, so a hidden button is also disabled. A button not built yet is
// skipped.
void iphoneMainMenu::showButton(MenuItem* button, bool shown) {
    if (!button) return;
    button->setVisible(shown);
    button->setEnabled(shown);
}

// Builds the signed-in and signed-out variants together, stacked at shared positions, then shows
// one of each pair according to the saved login flags. The Facebook login and the account login
// are separate flags and do not affect each other.
void iphoneMainMenu::buildSettingsScreen() {
    const float w = m_winSize.width, h = m_winSize.height;
    // The column's centre line: 480 wide gives 320 + 5 = 325.
    const float x = w * 2 / 3 + 5;
    UserDefault* settings = UserDefault::getInstance();

    // The whole top bar is a menu item, so a tap anywhere on it goes back.
    MenuItem* bar = MenuItemImage::create("settings-_0008_Settings-Top-Bar@2x.png",
                                          "settings-_0008_Settings-Top-Bar@2x.png",
                                          [this](Ref* s) { actionBackWithoutLoading(s); });
    bar->setPosition(x, h - bar->getContentSize().height / 2);
    bar->setName("settingsTopBar");

    // Makes a named button with one picture for both states and binds it to a member function.
    // Position and menu are left to the code below.
    auto button = [this](const char* image, const char* name, void (iphoneMainMenu::*action)(Ref*)) {
        MenuItem* item = MenuItemImage::create(image, image, [this, action](Ref* s) { (this->*action)(s); });
        item->setName(name);
        return item;
    };
    m_settings.fbSignInButton = button("settings-_0002_Facebook-SignIn@2x.png", "fbSignInButton",
                                       &iphoneMainMenu::actionFacebookLogin);
    // Counted from the top edge in button heights: a button 40 high has its centre 84 below the
    // top.
    m_settings.fbSignInButton->setPosition(x, h - 2.1f * m_settings.fbSignInButton->getContentSize().height);
    m_settings.fbSignOutButton = button("settings-_0001_Facebook-SignOut@2x.png", "fbSignOutButton",
                                        &iphoneMainMenu::actionFacebookLogin);
    m_settings.fbSignOutButton->setPosition(m_settings.fbSignInButton->getPosition());
    m_settings.createAccountButton = button("settings-_0003_Create-Account@2x.png", "createAccountButton",
                                            &iphoneMainMenu::actionCreateAccount);
    m_settings.signInButton = button("settings-_0004_Account-Sign-In@2x.png", "signInButton",
                                     &iphoneMainMenu::actionUserLogin);
    m_settings.signOutButton = button("settings-_0005_Account-Sign-Out@2x.png", "signOutButton",
                                      &iphoneMainMenu::actionUserLogin);
    m_settings.createAccountButton->setPositionX(x);
    m_settings.signInButton->setPositionX(x);
    m_settings.signOutButton->setPositionX(x);
    // Must run before the next line: the sign-out button copies the height that this call gives to
    // the sign-in button.
    placeSignedOutButtons();
    m_settings.signOutButton->setPositionY(m_settings.signInButton->getPositionY());
    m_settings.screen->addChild(
        Menu::create({bar, m_settings.fbSignInButton, m_settings.fbSignOutButton, m_settings.createAccountButton,
                      m_settings.signInButton, m_settings.signOutButton}));

    const float nameY = m_settings.fbSignInButton->getPositionY() - 40;
    m_settings.signedInAsImage = Sprite::create("settings-_0009_Signed-in-as-@2x.png");
    const float imageWidth = m_settings.signedInAsImage->getContentSize().width;
    // Together with the label's position below, this makes the name start at the picture's right
    // edge. With x = 325 and a picture 100 wide, the centre is 235 and the name begins at 235 + 50
    // = 285.
    m_settings.signedInAsImage->setPosition(x - imageWidth + 10, nameY);
    m_settings.signedInAsImage->setName("signedInAsImage");
    m_settings.screen->addChild(m_settings.signedInAsImage);
    m_settings.signedInName = LabelTTF::create(" ", kNameFont, kNameFontSize);
    // Anchored at its left edge, the label grows to the right, so a long name does not run back
    // over the picture.
    m_settings.signedInName->setAnchorPoint(Vec2(0, 0.5f));
    m_settings.signedInName->setPosition(m_settings.signedInAsImage->getPositionX() + imageWidth / 2, nameY);
    m_settings.signedInName->setName("signedInName");
    m_settings.screen->addChild(m_settings.signedInName);

    // Both login flags default to false, so a device with nothing saved shows the sign-in
    // variants.
    const bool fbLogin = settings->getBoolForKey(SettingsKeys::kSavFbLogin, false);
    showButton(m_settings.fbSignInButton, !fbLogin);
    showButton(m_settings.fbSignOutButton, fbLogin);
    const bool userLogin = settings->getBoolForKey(SettingsKeys::kSavUserLogin, false);
    showButton(m_settings.signInButton, !userLogin);
    showButton(m_settings.createAccountButton, !userLogin);
    showButton(m_settings.signOutButton, userLogin);

    const std::string name = settings->getStringForKey(SettingsKeys::kUserName, SettingsKeys::kUserNameNone);
    // The same constant is the default for a missing key, so a name never saved and one saved as
    // "none" are treated alike.
    if (name == SettingsKeys::kUserNameNone) {
        m_settings.signedInAsImage->setVisible(false);
        m_settings.signedInName->setString(" ");
    } else {
        m_settings.signedInName->setString(name + "  ");
    }
}

// Restores the layout for a player who is not signed in; closeAccountForm calls it again after the
// form goes. With a height of 320 and a sign-in button 30 high, the centres are at 160 and 160 -
// 66 = 94.
void iphoneMainMenu::placeSignedOutButtons() {
    if (!m_settings.signInButton || !m_settings.createAccountButton) return;
    m_settings.createAccountButton->setPositionY(m_winSize.height / 2);
    m_settings.signInButton->setPositionY(m_settings.createAccountButton->getPositionY() -
                                          2.2f * m_settings.signInButton->getContentSize().height);
}

void iphoneMainMenu::actionSettings(Ref*) {
    m_settings.fromMenu = true;
    layerTransition(m_settings.screen);
}

// Builds the form afresh each time and adds it straight to the hub. The previous form must have
// been closed with closeAccountForm, because the pointers are overwritten without a look at what
// they hold.
void iphoneMainMenu::enterUserDetails() {
    m_accountForm.open = true;
    setTouchEnabled(false);
    const float w = m_winSize.width, h = m_winSize.height;

    m_accountForm.userNameCaption = Sprite::create("settings-_0006_Username@2x.png");
    // Half its own height below the middle, so the caption's top edge lies on the middle line of
    // the screen.
    m_accountForm.userNameCaption->setPosition(w * 2 / 3 + 5,
                                               h / 2 - m_accountForm.userNameCaption->getContentSize().height / 2);
    addChild(m_accountForm.userNameCaption);
    m_accountForm.passwordCaption = Sprite::create("settings-_0007_Password@2x.png");
    // A step of 1.2 caption heights leaves a gap of 0.2: captions 35 high are 42 apart with 7
    // between them, if both pictures are equally high.
    m_accountForm.passwordCaption->setPosition(m_accountForm.userNameCaption->getPosition() -
                                               Vec2(0, 1.2f * m_accountForm.passwordCaption->getContentSize().height));
    addChild(m_accountForm.passwordCaption);

    // Both boxes report to the hub, as the search box does. editBoxEditingDidEnd compares the box
    // with m_search.box, so leaving a field of this form starts no search.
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
    m_accountForm.userNameBox = box("userNameBox");
    // 17.5 is half of kBoxHeight, which puts the box's top edge on the middle line, level with the
    // caption's. Change it together with that constant.
    m_accountForm.userNameBox->setPosition(w * 2 / 3 + 95, h / 2 - 17.5f);
    m_accountForm.passwordBox = box("passwordBox");
    m_accountForm.passwordBox->setInputFlag(EditBox::InputFlag::Password);
    m_accountForm.passwordBox->setPosition(m_accountForm.userNameBox->getPosition() - Vec2(0, kPasswordBoxBelow));

    // Invisible but tappable: a picture at opacity 0.
    Sprite* normal = Sprite::create("inputfield.png", Rect(0, 0, 150, 30));
    Sprite* pressed = Sprite::create("inputfield.png", Rect(0, 0, 150, 30));
    m_accountForm.button = MenuItemSprite::create(normal, pressed, [this](Ref* s) { actionCreateUser(s); });
    m_accountForm.button->setOpacity(0);
    m_accountForm.button->setName("accountFormButton");
    m_accountForm.button->setPosition(w / 2 + 15, h / 2 - 17.5f - 175.6f);
    // The menu is made for this one button and no pointer to it is kept; closeAccountForm reaches
    // it through the button's parent.
    addChild(Menu::create({m_accountForm.button}), 1);
}

// May be called with no form on screen: missing pieces are skipped, and the signed-out buttons are
// still brought back when the saved flag says nobody is signed in.
void iphoneMainMenu::closeAccountForm() {
    m_accountForm.open = false;
    // The form's pieces are children of the hub itself.
    auto drop = [](auto*& piece) {
        // The parameter is a reference to the member pointer, so clearing it clears the member
        // itself and a second close does not touch a removed piece.
        if (piece) piece->removeFromParent();
        piece = nullptr;
    };
    drop(m_accountForm.userNameBox);
    drop(m_accountForm.passwordBox);
    drop(m_accountForm.userNameCaption);
    drop(m_accountForm.passwordCaption);
    if (m_accountForm.button) {
        // Removing the button alone would leave its empty menu on the hub. The parent check limits
        // this to a menu that hangs directly on the hub; otherwise only the button is taken out.
        Node* menu = m_accountForm.button->getParent();
        if (menu && menu->getParent() == this)
            menu->removeFromParent();
        else
            m_accountForm.button->removeFromParent();
        m_accountForm.button = nullptr;
    }
    // With a saved login the sign-in and create-account buttons must not reappear, so the method
    // stops here. The flag therefore has to be stored before the form is closed after a successful
    // sign-in.
    if (UserDefault::getInstance()->getBoolForKey(SettingsKeys::kSavUserLogin, false)) return;
    showButton(m_settings.signInButton, true);
    showButton(m_settings.createAccountButton, true);
    placeSignedOutButtons();
}

// Editing began, text changed and return do nothing; editing ended on the search popup's box
// runs the search once, shortly after, while the popup is still up.
void iphoneMainMenu::editBoxEditingDidBegin(EditBox*) {}
void iphoneMainMenu::editBoxTextChanged(EditBox*, const std::string&) {}
void iphoneMainMenu::editBoxReturn(EditBox*) {}

void iphoneMainMenu::editBoxEditingDidEnd(EditBox* box) {
    // The null test comes first because m_search.box is itself null when no popup is up, and two
    // nulls would compare equal.
    if (!box || box != m_search.box || box->getText().empty()) return;
    // The lambda keeps no pointer to the box, which may be gone when it runs; actionSearchUser
    // looks at m_search.box and its text again.
    scheduleOnce([this](float) { actionSearchUser(nullptr); }, "searchUser", kSearchDelay);
}
