// Screen 5, the new-match screen: a top bar with a back hot spot and the five new-match options in
// a list the finger drags vertically. A tap runs every option whose picture holds the point.

#include <algorithm>

#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "menus/MainMenuServices.h"
#include "menus/iphoneMainMenu.h"
#include "state/BuildSettings.h"
#include "state/SettingsKeys.h"

using namespace tvo;

namespace {
const char* const kOptionImages[] = {"btnRandomOpp@2x.png", "btnSearchOpp@2x.png", "btnOppFbFrnd@2x.png",
                                     "btnSinglePlayer@2x.png", "btnOppContact@2x.png"};
constexpr int kOptionCount = 5;
}  // namespace

void iphoneMainMenu::buildNewMatchScreen() {
    const float w = m_winSize.width, h = m_winSize.height;
    Sprite* bar = addTopBarWithBack(m_newMatch.screen, "_0000_TopBar@2x.png", false);

    // The options hang under the top bar, one picture height apart. The list is as tall as they
    // need: when they fit on the screen it does not scroll (a drag only stretches it a little),
    // otherwise it scrolls just far enough to bring the last option up.
    Sprite* options[kOptionCount];
    float lowestBottom = h;
    for (int i = 0; i < kOptionCount; ++i) {
        options[i] = Sprite::create(kOptionImages[i]);
        const float optionHeight = options[i]->getContentSize().height;
        lowestBottom = std::min(lowestBottom, bar->getPositionY() - (i + 1.5f) * optionHeight);
    }
    const float extra = lowestBottom < 0 ? -lowestBottom : 0.0f;

    // Dragged by the hub's tap detection through the scroll view, which clips and keeps the list
    // between its ends.
    m_newMatch.list = Layer::create();
    m_newMatch.list->setContentSize(Size(w, h + extra));
    ScrollView* scroll = ScrollView::create(Size(w, h), m_newMatch.list);
    scroll->setDirection(ScrollView::Direction::Vertical);
    scroll->setContentSize(Size(w, h + extra));
    scroll->setContentOffset(Vec2(0, -extra));
    scroll->setTouchEnabled(false);
    m_newMatch.screen->addChild(scroll);

    for (int i = 0; i < kOptionCount; ++i) {
        Sprite* option = options[i];
        const float optionHeight = option->getContentSize().height;
        option->setPosition(bar->getPositionX(), bar->getPositionY() - (i + 1) * optionHeight + extra);
        option->setName("newMatchOption" + std::to_string(i));
        m_newMatch.list->addChild(option, 0, kFirstOptionTag + i);
        m_newMatch.options.push_back(option);
    }
}

void iphoneMainMenu::touchInNewgameScreen(int phase, Touch* touch) {
    if (!trackTap(phase, touch, m_newMatch.list) || phase != kTouchEnded) return;
    RefPtr<iphoneMainMenu> self(this);
    // Every option is tested; a hit does not end the loop. The list is copied because an option
    // may leave the hub.
    const std::vector<RefPtr<Sprite>> options = m_newMatch.options;
    for (size_t i = 0; i < options.size(); ++i) {
        const Vec2 world = m_newMatch.list->convertToWorldSpace(options[i]->getPosition());
        const Vec2 centre = m_newMatch.screen->convertToNodeSpace(world);
        if (touchInRect(m_lastTouchPoint, centre, options[i]->getContentSize())) runNewMatchOption(int(i));
    }
}

void iphoneMainMenu::runNewMatchOption(int index) {
    UserDefault* settings = UserDefault::getInstance();
    switch (index) {
        case 0:
            if (!isSignedIn()) {
                // An account made there goes on to the random match, even after an earlier visit
                // through the left column's Settings button.
                m_settings.fromMenu = false;
                layerTransition(m_settings.screen);
            } else {
                getAllUsers();
            }
            break;
        case 1: searchUserPopup(); break;
        case 2:
            // A device without Facebook says so instead of sending the player to Settings for it.
            if (!MainMenuServices::offersFacebook()) {
                MainMenuServices::showMessage("Facebook is not available on this device.", "Facebook");
                break;
            }
            // Off until the sign-in answers (fbLoginCallBack); when none is started they come back at once.
            setTouchEnabled(false);
            if (!settings->getBoolForKey(SettingsKeys::kSavFbLogin, false)) {
                layerTransition(m_settings.screen);
                setTouchEnabled(true);
            } else {
                createNewFBSession();
                openFBSession();
            }
            break;
        case 3: actionSinglePlayerGame(nullptr); break;
        case 4:
            challengeContact(std::string("Let's see who can run faster pit stops! Download Torvalo: ") +
                             BuildSettings::storeUrl());
            break;
        default: break;
    }
}
