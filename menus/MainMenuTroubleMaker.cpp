// Screen 12, the trouble maker chooser, built when the hub is entered (z order 101, parked at the
// right edge) and released when it is left. The creator picks the opponent's trouble maker while
// creating a match; the opponent picks the creator's before its first round, which is written
// into both copies of the match at once.

#include <cJSON.h>

#include <memory>
#include <random>

#include "cloud/CloudResponse.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "menus/MainMenuServices.h"
#include "menus/iphoneMainMenu.h"
#include "online/MatchCloud.h"
#include "online/MatchDocument.h"
#include "online/MatchTurn.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"

using namespace tvo;

namespace {
// The code runs from 1 to 3 and serves as the button's tag, as the value kept in chosen and, less
// one, as the index into kItems and items. 0 is left free to mean that nothing is picked.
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
// The x where the chooser's panel begins; the background and the button are placed from it, so
// left of it only the dimmed hub shows.
constexpr float kPanelLeft = 170;

// The generator is seeded once, on the first call, and later calls continue the same sequence.
uint32_t random32() {
    static std::mt19937 generator{std::random_device{}()};
    return uint32_t(generator());
}
}  // namespace

// Puts both pictures of each item in the texture cache before the buttons are built.
// removeTroubleMaker drops the same keys, so both must loop over kItems.
void iphoneMainMenu::addTroubleMaker() {
    TextureCache* cache = TextureCache::getInstance();
    for (const ChooserItem& item : kItems) {
        cache->addImage(item.normal);
        cache->addImage(item.picked);
    }
    showTroubleMaker();
    // showTroubleMaker turns touch off while it builds and doesn't turn it on again, so this has
    // to come after it.
    setTouchEnabled(true);
}

// The first call only builds the screen and makes no transition to it. With the screen in place, a
// call opens it in whichever mode forOpponentTurn already holds.
void iphoneMainMenu::showTroubleMaker() {
    // Built once per entry into the hub; later calls show it (a creation's choice).
    if (m_troubleMaker.screen) {
        openTroubleMakerChooser(m_troubleMaker.forOpponentTurn);
        return;
    }
    setTouchEnabled(false);
    m_troubleMaker.screen = addScreen(kScreenTroubleMaker, false, kTroubleMakerZ);
    const float h = m_winSize.height;

    // The hub behind the chooser (its left column above all) dims: it is not what the player
    // deals with now.
    LayerColor* dim = LayerColor::create(Color4B{0, 0, 0, 150}, m_winSize.width, h);
    dim->setName("troubleMakerDim");
    m_troubleMaker.screen->addChild(dim, -1);

    Sprite* background = Sprite::create("trouble-_0010_Layer-2.png");
    const Size bg = background->getContentSize();
    background->setPosition(kPanelLeft + bg.width / 2, h - bg.height / 2);
    m_troubleMaker.screen->addChild(background);

    std::vector<MenuItem*> buttons;
    float itemWidth = 0;
    for (int i = 0; i < 3; ++i) {
        const ChooserItem& item = kItems[i];
        m_troubleMaker.items[i] = MenuItemImage::create(item.normal, item.picked,
                                                        [this](Ref* s) { actionTroubleMakerSelect(s); });
        // The tag is how actionTroubleMakerSelect learns which item was tapped; items[i] must hold
        // the item with code i + 1.
        m_troubleMaker.items[i]->setTag(item.code);
        m_troubleMaker.items[i]->setName("troubleMaker" + std::to_string(item.code));
        itemWidth = m_troubleMaker.items[i]->getContentSize().width;
        buttons.push_back(m_troubleMaker.items[i]);
    }
    // The middle item is the anchor and its neighbours sit one width plus 12 to either side. With
    // a width of 100 the centres are 223, 335 and 447. itemWidth is left over from the last item
    // built, so the row relies on three pictures of equal width.
    const float jackX = kPanelLeft + 65 + itemWidth;
    const float y = h / 2 + 35;
    m_troubleMaker.items[1]->setPosition(jackX, y);
    m_troubleMaker.items[0]->setPosition(jackX - itemWidth - 12, y);
    m_troubleMaker.items[2]->setPosition(jackX + itemWidth + 12, y);

    // One button serves for both skipping and continuing: a pick changes its picture, not its
    // action. What tells the two apart later is whether chosen is 0.
    m_troubleMaker.button = MenuItemImage::create(kSkipImage, kSkipImage,
                                                  [this](Ref* s) { actionHideTroubleMaker(s); });
    const Size skip = m_troubleMaker.button->getContentSize();
    m_troubleMaker.button->setPosition(kPanelLeft + skip.width / 2, skip.height / 2);
    m_troubleMaker.button->setName("troubleMakerSkip");
    buttons.push_back(m_troubleMaker.button);
    m_troubleMaker.screen->addChild(Menu::createWithArray(buttons), 1);
}

// Does nothing until showTroubleMaker has built the screen. The flag is kept because
// actionHideTroubleMaker reads it to choose between creating a match and updating an existing one.
void iphoneMainMenu::openTroubleMakerChooser(bool forOpponentTurn) {
    if (!m_troubleMaker.screen) return;
    m_troubleMaker.forOpponentTurn = forOpponentTurn;
    // Every opening starts with nothing picked, so no item looks picked that is not.
    m_troubleMaker.chosen = 0;
    for (int i = 0; i < 3; ++i)
        if (m_troubleMaker.items[i]) m_troubleMaker.items[i]->setNormalImage(Sprite::create(kItems[i].normal));
    if (m_troubleMaker.button) {
        m_troubleMaker.button->setNormalImage(Sprite::create(kSkipImage));
        m_troubleMaker.button->setSelectedImage(Sprite::create(kSkipImage));
        // actionHideTroubleMaker disables the button when it is tapped, so each opening has to
        // enable it again.
        m_troubleMaker.button->setEnabled(true);
    }
    layerTransition(m_troubleMaker.screen);
}

void iphoneMainMenu::removeTroubleMaker() {
    TextureCache* cache = TextureCache::getInstance();
    for (const ChooserItem& item : kItems) {
        cache->removeTextureForKey(item.normal);
        cache->removeTextureForKey(item.picked);
    }
    removeTroubleMakerMarkers();
}

// Moves the highlight and records the pick; nothing is sent until the button below is tapped. With
// 1 chosen and 3 tapped, items[0] gets its normal picture back, items[2] its picked one, and
// chosen becomes 3. The range check on the tag protects the indexing by code - 1.
void iphoneMainMenu::actionTroubleMakerSelect(Ref* sender) {
    auto* tapped = dynamic_cast<MenuItemSprite*>(sender);
    if (!tapped) return;
    const int code = tapped->getTag();
    if (code < 1 || code > 3) return;
    // The old pick is reset before the new one is drawn; the other way round, tapping the item
    // already picked would leave it looking unpicked.
    if (m_troubleMaker.chosen >= 1 && m_troubleMaker.chosen <= 3 && m_troubleMaker.items[m_troubleMaker.chosen - 1])
        m_troubleMaker.items[m_troubleMaker.chosen - 1]->setNormalImage(
            Sprite::create(kItems[m_troubleMaker.chosen - 1].normal));
    tapped->setNormalImage(Sprite::create(kItems[code - 1].picked));
    m_troubleMaker.chosen = code;
    if (m_troubleMaker.button) {
        m_troubleMaker.button->setNormalImage(Sprite::create(kContinueImage));
        m_troubleMaker.button->setSelectedImage(Sprite::create(kContinueImage));
    }
}

void iphoneMainMenu::actionHideTroubleMaker(Ref*) {
    // Disabled first, so a second tap can't start the same request twice.
    if (m_troubleMaker.button) m_troubleMaker.button->setEnabled(false);
    if (m_troubleMaker.forOpponentTurn) {
        layerTransition(m_match.screen);
        actionHideOppTroubleMaker();
        return;
    }
    showLoading();
    m_troubleMaker.decided = true;
    createGame(m_troubleMaker.pendingOpponent);
}

// decided stays true while the match is being fetched and blocks another request;
// onTroubleMakerRequested clears it.
void iphoneMainMenu::actionHideOppTroubleMaker() {
    if (m_troubleMaker.decided) return;
    showLoading();
    m_troubleMaker.decided = true;
    const std::string id = UserDefault::getInstance()->getStringForKey(SettingsKeys::kCurrGameId, "");
    MatchCloud::findMatch(id, this, [this](const tvo::cloud::CloudResponse& r) { onTroubleMakerRequested(r); });
}

// Goes through the returned documents until chooseCreatorTroubleMaker accepts one, writes that one
// to both collections and stops. The document tree is freed whether accepted or not; from there on
// only the filled write is used.
void iphoneMainMenu::onTroubleMakerRequested(const tvo::cloud::CloudResponse& response) {
    if (response.statusCode == 200) {
        bool written = false;
        for (const tvo::cloud::StoredDocument& stored : response.documents) {
            cJSON* doc = MatchDocument::parse(stored.jsonDoc);
            MatchWrite write;
            const bool ok = MatchTurn::chooseCreatorTroubleMaker(doc, m_troubleMaker.chosen, random32(), write);
            cJSON_Delete(doc);
            if (!ok) {
                log("MATCH: skipped a document that is not an active match");
                continue;
            }
            written = true;
            // Shared by the two callbacks, which outlive this function: the first stores the
            // creator's status, the second passes it on. It starts at 0, so a first write that
            // never reported counts as failed.
            auto firstStatus = std::make_shared<long>(0);
            MatchCloud::updateBoth(
                write.gameId, write.creator, write.opponent, write.json, this,
                [this, firstStatus](const tvo::cloud::CloudResponse& r) {
                    *firstStatus = r.statusCode;
                    onTroubleMakerUpdated(r);
                },
                [this, firstStatus, write](const tvo::cloud::CloudResponse& r) {
                    troubleMakerStored(write, *firstStatus, r);
                });
            break;
        }
        // After a write has started, the loading sign stays up until onTroubleMakerUpdated2 hides
        // it; here no such reply will come.
        if (!written) {
            // A choice was stored before (another device, an earlier opening): it stays.
            log("MATCH: the creator's trouble maker was chosen before; the first choice stays");
            hideLoading();
        }
    } else {
        hideLoading();
        MainMenuServices::showMessage("Check Your Internet Connection and try again.", "Network Error.");
    }
    // The pick has already gone into the write by now. Clearing decided on the failure path too is
    // what lets the player try again.
    m_troubleMaker.chosen = 0;
    m_troubleMaker.decided = false;
}

// Leaves the loading sign alone, since the opponent's copy is still to be reported.
void iphoneMainMenu::onTroubleMakerUpdated(const tvo::cloud::CloudResponse& response) {
    log("MATCH: trouble maker stored in the creator's collection, status %ld", response.statusCode);
}

void iphoneMainMenu::onTroubleMakerUpdated2(const tvo::cloud::CloudResponse& response) {
    hideLoading();
    log("MATCH: trouble maker stored in the opponent's collection, status %ld", response.statusCode);
}

// Runs on the second reply and needs both statuses to be 200. With 200 for the creator and 500 for
// the opponent, the message appears and the local copies stay as they were.
void iphoneMainMenu::troubleMakerStored(const MatchWrite& write, long creatorStatus,
                                        const tvo::cloud::CloudResponse& response) {
    onTroubleMakerUpdated2(response);
    if (creatorStatus != 200 || response.statusCode != 200) {
        MainMenuServices::showMessage("Check Your Internet Connection and try again.", "Network Error.");
        return;
    }
    // The listed match now carries the choice: going back to a list not reloaded yet must not
    // offer the chooser again.
    GameProperties stored;
    if (!MatchDocument::toGameProperties(write.json, MatchCloud::signedInName(), stored)) return;
    for (GameProperties& listed : m_matchList.myTurn) {
        if (listed.gameId != write.gameId) continue;
        listed.oppTroubleMaker = stored.oppTroubleMaker;
        listed.oppTroubleMakerRound = stored.oppTroubleMakerRound;
    }
    // The current match is held apart from the list entries, so it needs the same two fields, and
    // only if it is the match just written.
    if (auto& current = ZUV_SharedClass::sharedInstance()->currentMatch; current && current->gameId == write.gameId) {
        current->oppTroubleMaker = stored.oppTroubleMaker;
        current->oppTroubleMakerRound = stored.oppTroubleMakerRound;
    }
}
