// Finding an opponent by name: the search popup above the hub (tag 998) with its edit box, the
// look-up, and screen 8, the search result, whose one button starts a match against the name found.
// The popup runs one search at most: its box stops reporting as soon as the popup goes.

#include "cloud/CloudAPI.h"
#include "cloud/CloudResponse.h"
#include "cloud/UserService.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "menus/MainMenuServices.h"
#include "menus/iphoneMainMenu.h"
#include "social/AccountName.h"
#include "state/BuildSettings.h"

using namespace tvo;

namespace {
constexpr const char* kNameFont = "fonts/Akzidenz Grotesk Light.ttf";
// Higher than the 1 that the account form's menu gets on the same hub, so the popup is drawn above
// it.
constexpr int kPopupZ = 2;
}  // namespace

// The label built here is also the store for the opponent's name: onSearchUserRequestCompleted
// writes the name into it and actionCreateGameWithSearchUser reads it back.
void iphoneMainMenu::buildSearchResultScreen() {
    Sprite* bar = addTopBarWithBack(m_search.resultScreen, "_0000_TopBar@2x.png", false);
    const Size barSize = bar->getContentSize();

    MenuItem* found = MenuItemImage::create("KVT_0012_YourTurn-BG@2x.png", "KVT_0012_YourTurn-BG@2x.png",
                                            [this](Ref* s) { actionCreateGameWithSearchUser(s); });
    const float rowHeight = found->getContentSize().height;
    // The row touches the bar's lower edge: with a bar 88 high and a row 60 high, its centre lies
    // 44 + 30 = 74 below the bar's centre.
    found->setPosition(bar->getPositionX(), bar->getPositionY() - barSize.height / 2 - rowHeight / 2);
    found->setName("searchResultButton");
    m_search.resultScreen->addChild(Menu::create({found}));

    // Empty until a look-up succeeds; while it is empty the row's button starts no match.
    LabelTTF* name = LabelTTF::create("", kNameFont, 24);
    name->setColor(Color3B::BLACK);
    name->setPosition(found->getPosition());
    name->setName("searchResultName");
    // Order 1 keeps the name above the button's picture. The tag must stay, because no pointer to
    // the label is kept and the other methods find it by tag.
    m_search.resultScreen->addChild(name, 1, kSearchResultNameTag);
}

// A second call while the popup is up does nothing; otherwise m_search.box would be overwritten
// while the first box was still on screen.
void iphoneMainMenu::searchUserPopup() {
    if (getChildByTag(kSearchPopupTag)) return;
    Layer* popup = Layer::create();
    popup->setContentSize(m_winSize);
    addChild(popup, kPopupZ, kSearchPopupTag);
    setTouchEnabled(false);
    if (m_newGameButton) m_newGameButton->setEnabled(false);

    const Vec2 centre(m_winSize.width / 2, m_winSize.height / 2);
    // Without the picture the popup only lacks its background; the box and both buttons are still
    // added.
    if (Sprite* panel = Sprite::create("serachUserPopup@2x.png")) {
        panel->setPosition(centre);
        popup->addChild(panel);
    }
    m_search.box = EditBox::create(Size(280, 42));
    m_search.box->setFont(kNameFont, 20);
    m_search.box->setFontColor(Color3B::BLACK);
    m_search.box->setInputMode(EditBox::InputMode::SingleLine);
    m_search.box->setPosition(centre + Vec2(-1, 12));
    // Through the delegate the end of editing reaches editBoxEditingDidEnd, which starts the same
    // search as the button.
    m_search.box->setDelegate(this);
    m_search.box->setName("searchBox");
    popup->addChild(m_search.box, 1);

    MenuItem* search = MenuItemImage::create("btnSearch@2x.png", "btnSearch@2x.png",
                                             [this](Ref* s) { actionSearchUser(s); });
    search->setPosition(centre + Vec2(100, -55));
    search->setName("btnSearch");
    MenuItem* cancel = MenuItemImage::create("btnCancel@2x.png", "btnCancel@2x.png",
                                             [this](Ref* s) { actionRemoveSearchPopup(s); });
    cancel->setPosition(centre + Vec2(-100, -55));
    cancel->setName("btnCancel");
    popup->addChild(Menu::create({search, cancel}), 1);
}

// Only takes the popup down. Giving back the touches and the new game button is left to the
// caller, as actionRemoveSearchPopup does.
void iphoneMainMenu::removeSearchPopup() {
    // The box ends its editing as it leaves; it must not start a search then.
    if (m_search.box) m_search.box->setDelegate(nullptr);
    // The box belongs to the popup, so the pointer is cleared before the popup goes. A delayed
    // search that fires afterwards finds null here and returns.
    m_search.box = nullptr;
    removeChildByTag(kSearchPopupTag);
}

// The sender is not used, so the delayed call can pass null. Whichever of the two callers comes
// first removes the popup, and the other then finds no box.
void iphoneMainMenu::actionSearchUser(Ref*) {
    // Runs once per popup (button or end of editing); an empty name looks nobody up.
    if (!m_search.box || m_search.box->getText().empty()) return;
    // Copied before the popup is removed, since the box holding the text goes with it.
    const std::string name = m_search.box->getText();
    removeSearchPopup();
    showLoading();
    tvo::cloud::CloudAPI::initialize(BuildSettings::cloudApiKey(), BuildSettings::cloudSecretKey());
    tvo::cloud::UserService::getInstance()->GetUser(name, this, [this](const tvo::cloud::CloudResponse& response) {
        onSearchUserRequestCompleted(response);
    });
}

void iphoneMainMenu::actionRemoveSearchPopup(Ref*) {
    setTouchEnabled(true);
    if (m_newGameButton) m_newGameButton->setEnabled(true);
    removeSearchPopup();
}

// Takes the first usable name in the answer. A 200 without one ends in the same message as a 404;
// other statuses are reported as a network error.
void iphoneMainMenu::onSearchUserRequestCompleted(const tvo::cloud::CloudResponse& response) {
    hideLoading();
    if (response.statusCode == 200) {
        for (const tvo::cloud::UserRecord& user : response.users) {
            if (!AccountName::isUsableUserName(user.userName)) continue;
            // The name goes in before the transition, so the screen does not slide in with an
            // earlier result.
            if (auto* label = dynamic_cast<LabelTTF*>(m_search.resultScreen->getChildByTag(kSearchResultNameTag)))
                label->setString(user.userName);
            layerTransition(m_search.resultScreen);
            return;
        }
        log("SEARCH: the answer held no usable user name");
    }
    if (response.statusCode == 200 || response.statusCode == 404)
        MainMenuServices::showMessage("User Name doesn't exist.", "User Not Found");
    else
        MainMenuServices::showMessage("Check your internet connection and try again.", "Network Error");
}

void iphoneMainMenu::actionCreateGameWithSearchUser(Ref*) {
    // Null when the child is absent or is not a label; both cases end at the check below.
    auto* label = dynamic_cast<LabelTTF*>(m_search.resultScreen->getChildByTag(kSearchResultNameTag));
    if (!label || label->getString().empty()) return;
    showLoading();
    createGame(label->getString());
}
