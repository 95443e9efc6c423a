// Screen 1, the welcome screen: the no-games picture above the learn-how-to-play and
// challenge-a-friend buttons; and, in the hub's left column under the game's name, who is signed in.

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "menus/iphoneMainMenu.h"
#include "state/SettingsKeys.h"

using namespace tvo;

namespace {
constexpr const char* kNameFont = "fonts/Akzidenz Grotesk Light.ttf";
constexpr float kColumnCentreX = 109;  // under the game's name in the left column
constexpr float kCaptionY = 234, kNameY = 216;
constexpr float kNameWidth = 176;
const Color3B kCaptionInk{141, 153, 166};
}  // namespace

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

void iphoneMainMenu::buildSignedInName() {
    m_signedInCaption = LabelTTF::create(" ", kNameFont, 10);
    m_signedInCaption->setColor(kCaptionInk);
    m_signedInCaption->setPosition(kColumnCentreX, kCaptionY);
    m_signedInCaption->setName("signedInCaption");
    addChild(m_signedInCaption, 2);
    m_signedInLabel = LabelTTF::create(" ", kNameFont, 16, Size(kNameWidth, 0), TextAlignment::Center);
    m_signedInLabel->setColor(Color3B::WHITE);
    m_signedInLabel->setPosition(kColumnCentreX, kNameY);
    m_signedInLabel->setName("signedInPlayer");
    addChild(m_signedInLabel, 2);
    updateSignedInName();
    // Signing in and out happen on several screens and through the Android side: the column
    // follows the setting each frame.
    schedule([this](float) { updateSignedInName(); }, "signedInName");
}

void iphoneMainMenu::updateSignedInName() {
    const std::string name = UserDefault::getInstance()->getStringForKey(SettingsKeys::kUserName,
                                                                         SettingsKeys::kUserNameNone);
    const bool signedIn = !name.empty() && name != SettingsKeys::kUserNameNone;
    const std::string caption = signedIn ? "SIGNED IN AS" : "NOT SIGNED IN";
    if (m_signedInCaption->getString() != caption) m_signedInCaption->setString(caption);
    const std::string shown = signedIn ? name : " ";
    if (m_signedInLabel->getString() != shown) m_signedInLabel->setString(shown);
}
