// Screen 10, the settings screen, and closing its account form when the screen is left. The
// buttons and the form arrive with the account flows; the hub is the delegate of the form's boxes.

#include "app/SettingsKeys.h"
#include "engine/EditBox.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "menus/iphoneMainMenu.h"

using namespace tvo;

void iphoneMainMenu::buildSettingsScreen() {}

void iphoneMainMenu::actionSettings(Ref*) {
    settingsFromMenu = true;
    layerTransition(settingsScreen);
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
    if (!signInButton || !createAccountButton) return;
    for (MenuItem* button : {signInButton, createAccountButton}) {
        button->setVisible(true);
        button->setEnabled(true);
    }
    createAccountButton->setPositionY(winSize.height / 2);
    signInButton->setPositionY(createAccountButton->getPositionY() - 2.2f * signInButton->getContentSize().height);
}

void iphoneMainMenu::editBoxEditingDidBegin(EditBox*) {}
void iphoneMainMenu::editBoxEditingDidEnd(EditBox*) {}
void iphoneMainMenu::editBoxTextChanged(EditBox*, const std::string&) {}
void iphoneMainMenu::editBoxReturn(EditBox*) {}
