// Screen 13, the no-connection screen: practice alone, the Bluetooth button (no action in this
// game) and try again; and what the hub tells the player when the service is slow to answer.

#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "menus/MainMenuServices.h"
#include "menus/iphoneMainMenu.h"

using namespace tvo;

void iphoneMainMenu::buildNoConnectionScreen() {
    Sprite* panel = Sprite::create("No-Internet-Menu-2x@3x.png");
    panel->setPosition(m_winSize.width / 1.5f, m_winSize.height / 2);
    m_noConnectionScreen->addChild(panel);

    const Size p = panel->getContentSize();
    MenuItem* single = MenuItemImage::create("SinglePlayerPractice.png", "SinglePlayerPractice.png",
                                             [this](Ref* s) { actionSinglePlayerGame(s); });
    single->setPosition(p.width / 2, p.height - 50);
    MenuItem* bluetooth = MenuItemImage::create("bluetoothMultiplayer.png", "bluetoothMultiplayer.png",
                                                [this](Ref* s) { actionBluetoothGame(s); });
    bluetooth->setPosition(p.width / 2, p.height / 2 - 20);
    MenuItem* again = MenuItemImage::create("tryAgain.png", "tryAgain.png", [this](Ref* s) { actionTryAgain(s); });
    again->setPosition(p.width / 2, 10);
    again->setName("tryAgain");
    panel->addChild(Menu::create({single, bluetooth, again}));
}

void iphoneMainMenu::actionTryAgain(Ref*) { loadGames(); }

void iphoneMainMenu::actionBluetoothGame(Ref*) {}

// The requests stay on their way: whatever they answer still lands on the screens it belongs to.
void iphoneMainMenu::loadingGaveUp() {
    hideLoading();
    MainMenuServices::showMessage("The service is slow to answer. Carry on: the screen updates when the answer comes.",
                                  "Still Waiting");
}
