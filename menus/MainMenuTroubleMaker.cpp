// Screen 12, the trouble maker chooser, built when the hub is entered (z order 101, parked at the
// right edge) and released when it is left. The creator picks the opponent's trouble maker while
// creating a match; the opponent picks the creator's before its first round, which is written
// into both copies of the match at once.

#include <cJSON.h>

#include <random>

#include "state/SettingsKeys.h"
#include "cloud/CloudResponse.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "menus/MainMenuServices.h"
#include "online/MatchCloud.h"
#include "online/MatchTurn.h"
#include "menus/iphoneMainMenu.h"
#include "online/MatchDocument.h"

using namespace tvo;

namespace {
struct ChooserItem {
    int code;
    const char* normal;
    const char* picked;
};
// Indexed by code - 1.
const ChooserItem kItems[3] = {
    {1, "trouble-_0007_BrakeUnlocked.png", "trouble-_0006_BrakeSelected.png"},
    {2, "trouble-_0004_JackUnlocked.png", "trouble-_0003_JackSelected.png"},
    {3, "trouble-_0001_CleanUnlocked.png", "trouble-_0000_CleanSelected.png"},
};
const char* const kSkipImage = "_0003_Skip@3x.png";
const char* const kContinueImage = "_0003_Continue@3x.png";
constexpr float kPanelLeft = 170;

uint32_t random32() {
    static std::mt19937 generator{std::random_device{}()};
    return uint32_t(generator());
}
}  // namespace

void iphoneMainMenu::addTroubleMaker() {
    TextureCache* cache = TextureCache::getInstance();
    for (const ChooserItem& item : kItems) {
        cache->addImage(item.normal);
        cache->addImage(item.picked);
    }
    showTroubleMaker();
    setTouchEnabled(true);
}

void iphoneMainMenu::showTroubleMaker() {
    // Built once per entry into the hub; later calls show it (a creation's choice).
    if (troubleMakerScreen) {
        openTroubleMakerChooser(chooserForOpponentTurn);
        return;
    }
    setTouchEnabled(false);
    troubleMakerScreen = addScreen(kScreenTroubleMaker, false, kTroubleMakerZ);
    const float h = winSize.height;

    Sprite* background = Sprite::create("trouble-_0010_Layer-2.png");
    const Size bg = background->getContentSize();
    background->setPosition(kPanelLeft + bg.width / 2, h - bg.height / 2);
    troubleMakerScreen->addChild(background);

    std::vector<MenuItem*> buttons;
    float itemWidth = 0;
    for (int i = 0; i < 3; ++i) {
        const ChooserItem& item = kItems[i];
        troubleMakerItems[i] = MenuItemImage::create(item.normal, item.picked, [this](Ref* s) { actionTroubleMakerSelect(s); });
        troubleMakerItems[i]->setTag(item.code);
        troubleMakerItems[i]->setName("troubleMaker" + std::to_string(item.code));
        itemWidth = troubleMakerItems[i]->getContentSize().width;
        buttons.push_back(troubleMakerItems[i]);
    }
    const float jackX = kPanelLeft + 65 + itemWidth;
    const float y = h / 2 + 35;
    troubleMakerItems[1]->setPosition(jackX, y);
    troubleMakerItems[0]->setPosition(jackX - itemWidth - 12, y);
    troubleMakerItems[2]->setPosition(jackX + itemWidth + 12, y);

    troubleMakerButton = MenuItemImage::create(kSkipImage, kSkipImage, [this](Ref* s) { actionHideTroubleMaker(s); });
    const Size skip = troubleMakerButton->getContentSize();
    troubleMakerButton->setPosition(kPanelLeft + skip.width / 2, skip.height / 2);
    troubleMakerButton->setName("troubleMakerSkip");
    buttons.push_back(troubleMakerButton);
    troubleMakerScreen->addChild(Menu::createWithArray(buttons), 1);
}

void iphoneMainMenu::openTroubleMakerChooser(bool forOpponentTurn) {
    if (!troubleMakerScreen) return;
    chooserForOpponentTurn = forOpponentTurn;
    // Every opening starts with nothing picked, so no item looks picked that is not.
    chosenTroubleMaker = 0;
    for (int i = 0; i < 3; ++i)
        if (troubleMakerItems[i]) troubleMakerItems[i]->setNormalImage(Sprite::create(kItems[i].normal));
    if (troubleMakerButton) {
        troubleMakerButton->setNormalImage(Sprite::create(kSkipImage));
        troubleMakerButton->setSelectedImage(Sprite::create(kSkipImage));
        troubleMakerButton->setEnabled(true);
    }
    layerTransition(troubleMakerScreen);
}

void iphoneMainMenu::removeTroubleMaker() {
    TextureCache* cache = TextureCache::getInstance();
    for (const ChooserItem& item : kItems) {
        cache->removeTextureForKey(item.normal);
        cache->removeTextureForKey(item.picked);
    }
    for (Sprite** marker : {&ownTroubleMarker, &oppTroubleMarker}) {
        if (*marker) (*marker)->removeFromParent();
        *marker = nullptr;
    }
}

void iphoneMainMenu::actionTroubleMakerSelect(Ref* sender) {
    auto* tapped = dynamic_cast<MenuItemSprite*>(sender);
    if (!tapped) return;
    const int code = tapped->getTag();
    if (code < 1 || code > 3) return;
    if (chosenTroubleMaker >= 1 && chosenTroubleMaker <= 3 && troubleMakerItems[chosenTroubleMaker - 1])
        troubleMakerItems[chosenTroubleMaker - 1]->setNormalImage(Sprite::create(kItems[chosenTroubleMaker - 1].normal));
    tapped->setNormalImage(Sprite::create(kItems[code - 1].picked));
    chosenTroubleMaker = code;
    if (troubleMakerButton) {
        troubleMakerButton->setNormalImage(Sprite::create(kContinueImage));
        troubleMakerButton->setSelectedImage(Sprite::create(kContinueImage));
    }
}

void iphoneMainMenu::actionHideTroubleMaker(Ref*) {
    if (troubleMakerButton) troubleMakerButton->setEnabled(false);
    if (chooserForOpponentTurn) {
        layerTransition(matchScreen);
        actionHideOppTroubleMaker();
        return;
    }
    showLoading();
    troubleMakerDecided = true;
    createGame(pendingOpponent);
}

void iphoneMainMenu::actionHideOppTroubleMaker() {
    if (troubleMakerDecided) return;
    showLoading();
    troubleMakerDecided = true;
    const std::string id = UserDefault::getInstance()->getStringForKey(SettingsKeys::kCurrGameId, "");
    MatchCloud::findMatch(id, this, [this](const cloud::CloudResponse& r) { onTroubleMakerRequested(r); });
}

void iphoneMainMenu::onTroubleMakerRequested(const cloud::CloudResponse& response) {
    if (response.statusCode == 200) {
        bool written = false;
        for (const cloud::StoredDocument& stored : response.documents) {
            cJSON* doc = MatchDocument::parse(stored.jsonDoc);
            MatchWrite write;
            const bool ok = MatchTurn::chooseCreatorTroubleMaker(doc, chosenTroubleMaker, random32(), write);
            cJSON_Delete(doc);
            if (!ok) {
                log("MATCH: skipped a document that is not an active match");
                continue;
            }
            written = true;
            MatchCloud::updateBoth(write.gameId, write.creator, write.opponent, write.json, this,
                                   [this](const cloud::CloudResponse& r) { onTroubleMakerUpdated(r); },
                                   [this](const cloud::CloudResponse& r) { onTroubleMakerUpdated2(r); });
        }
        if (!written) hideLoading();
    } else {
        hideLoading();
        MainMenuServices::showMessage("Check Your Internet Connection and try again.", "Network Error.");
    }
    chosenTroubleMaker = 0;
    troubleMakerDecided = false;
}

void iphoneMainMenu::onTroubleMakerUpdated(const cloud::CloudResponse& response) {
    log("MATCH: trouble maker stored in the creator's collection, status %ld", response.statusCode);
}

void iphoneMainMenu::onTroubleMakerUpdated2(const cloud::CloudResponse& response) {
    hideLoading();
    log("MATCH: trouble maker stored in the opponent's collection, status %ld", response.statusCode);
}
