// Screen 1, the welcome screen: the no-games picture above the learn-how-to-play and
// challenge-a-friend buttons.

#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "menus/iphoneMainMenu.h"

using namespace tvo;

void iphoneMainMenu::buildWelcomeScreen() {
    MenuItem* learn = MenuItemImage::create("KVT_0006_Learn-How-to-Play@2x.png", "KVT_0006_Learn-How-to-Play@2x.png",
                                            [this](Ref* s) { actionTutorial(s); });
    const Vec2 learnPos(m_winSize.width / 1.5f, m_winSize.height / 2);
    const float step = 2 * learn->getContentSize().height;
    learn->setPosition(learnPos);

    MenuItem* challenge = MenuItemImage::create("KVT_0005_Challenge-a-Friend@2x.png",
                                                "KVT_0005_Challenge-a-Friend@2x.png",
                                                [this](Ref* s) { actionNewGame(s); });
    challenge->setPosition(learnPos - Vec2(0, step));

    if (Sprite* noGames = Sprite::create("KVT_0007_You-dont-have-any-games_-@2x.png")) {
        noGames->setPosition(learnPos + Vec2(0, step));
        m_welcomeScreen->addChild(noGames);
    }
    m_welcomeScreen->addChild(Menu::create({learn, challenge}));
}
