// Screen 3, the match screen: its header image (updateHeader), Play, and the Rematch button that
// the back operations hide. The round table and the buttons arrive with the online match flows.

#include "app/SceneCodes.h"
#include "app/SettingsKeys.h"
#include "app/iphoneLoading.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "menus/iphoneMainMenu.h"

using namespace tvo;

void iphoneMainMenu::buildMatchScreen() {}

void iphoneMainMenu::touchInMatchScreen(int phase, Touch* touch) { trackTap(phase, touch, nullptr); }

void iphoneMainMenu::actionPlay(Ref*) {
    UserDefault::getInstance()->setBoolForKey(SettingsKeys::kMultiplayerMode, true);
    iphoneLoading::requestNextScene(kNextScenePitStop);
}

void iphoneMainMenu::updateHeader(const std::string& imageFile) {
    Sprite* header = Sprite::create(imageFile);
    if (matchHeader) {
        header->setPosition(matchHeader->getPosition());
        matchHeader->removeFromParent();
    } else {
        const Size size = header->getContentSize();
        header->setPosition(winSize.width - size.width / 2, winSize.height - size.height / 2);
    }
    matchScreen->addChild(header, 1);
    matchHeader = header;
}

void iphoneMainMenu::hideRematchButton() {
    if (!rematchButton) return;
    rematchButton->setEnabled(false);
    rematchButton->setVisible(false);
}

void iphoneMainMenu::hideTroubleMakerMarkers() {
    if (ownTroubleMarker) ownTroubleMarker->setVisible(false);
    if (oppTroubleMarker) oppTroubleMarker->setVisible(false);
}
