// The new-game promotion tile of the match list screen. On the first hub entry after installation
// the hub asks the promotion service once; when a promotion is on, its picture is downloaded,
// stored and shown, and a tap on the tile opens the promotion's link.

#include <cJSON.h>

#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "menus/DownloadedPicture.h"
#include "menus/MainMenuServices.h"
#include "menus/iphoneMainMenu.h"
#include "online/readJsonString.h"
#include "state/BuildSettings.h"
#include "state/SettingsKeys.h"

using namespace tvo;

namespace {
constexpr int kConnectTimeout = 100;
// Bounds handed to DownloadedPicture::store for the promotion picture; 8 << 20 is 8,388,608.
const Image::Limits kLogoLimits{2048, 2048, size_t(8) << 20};

// Addresses that come from the promotion service are followed only when they are web addresses.
bool isWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// Starts a GET whose answer arrives later in the given hub method. The callback holds a RefPtr, so
// the hub stays alive until the callback is dropped, even if the player has left the screen by
// then. The tag travels with the request and can be read back from the response.
void sendRequest(iphoneMainMenu* hub, const std::string& tag, const std::string& url,
                 void (iphoneMainMenu::*completion)(HttpClient*, HttpResponse*)) {
    HttpRequest* request = HttpRequest::create();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(url);
    request->setTag(tag);
    RefPtr<iphoneMainMenu> keep(hub);
    request->setResponseCallback(
        [keep, completion](HttpClient* c, HttpResponse* r) { (keep.get()->*completion)(c, r); });
    HttpClient::getInstance()->send(request);
    HttpClient::getInstance()->setTimeoutForConnect(kConnectTimeout);
}
}  // namespace

void iphoneMainMenu::buildPromoTile() {
    m_promotion.tile = Sprite::create(SettingsKeys::kSavPathLogoDefault);
    m_promotion.tile->setPosition(m_winSize.width * 2 / 3, m_promotion.tile->getContentSize().height / 2);
    // Hidden until onLogoDownloaded has a picture to show; promoTileTapped ignores the tile while
    // it is hidden.
    m_promotion.tile->setVisible(false);
    m_matchList.screen->addChild(m_promotion.tile, kPromoTileZ);

    UserDefault* settings = UserDefault::getInstance();
    if (!settings->getBoolForKey(SettingsKeys::kGameLaunched, false)) {
        // Set before the request goes out, so a failed or refused answer is not asked for again on
        // a later hub entry.
        settings->setBoolForKey(SettingsKeys::kGameLaunched, true);
        checkForNewLogo();
        return;
    }
    // With no stored path this falls back to the picture the tile was created with.
    const std::string stored = settings->getStringForKey(SettingsKeys::kSavPathLogo, SettingsKeys::kSavPathLogoDefault);
    m_promotion.tile->setTexture(TextureCache::getInstance()->addImage(stored));
}

void iphoneMainMenu::checkForNewLogo() {
    sendRequest(this, "NEW_GAME", BuildSettings::promotionUrl(), &iphoneMainMenu::onNewLogoCallback);
}

void iphoneMainMenu::onNewLogoCallback(HttpClient*, HttpResponse* response) {
    if (response->getResponseCode() != 200) return;
    const std::vector<char>* body = response->getResponseData();
    // The body is a plain byte vector with no terminating zero, so the parser is given its length.
    cJSON* root = cJSON_ParseWithLength(body->data(), body->size());
    if (!root) {
        log("PROMOTION: answer is not JSON; no promotion");
        return;
    }
    const std::string newLogo = readJsonString(root, "new_logo");
    const std::string link = readJsonString(root, "url_link");
    const std::string graphic = readJsonString(root, "logo_graphic");
    // The three strings are copies of their own, so the tree can be freed here, ahead of the early
    // returns below.
    cJSON_Delete(root);
    if (newLogo != "Yes") return;
    // Both must pass, or neither is used: the link is later opened on a tap and the picture is
    // fetched right away. The prefix test is case-sensitive, so a scheme in capitals is refused.
    if (!isWebAddress(link) || !isWebAddress(graphic)) {
        log("PROMOTION: link or picture is not a web address; no promotion");
        return;
    }
    // Saved before the picture arrives; promoTileTapped reads the link from the settings at the
    // time of the tap.
    UserDefault::getInstance()->setStringForKey(SettingsKeys::kSavUrlLogo, link);
    downLoadLogo(graphic);
}

void iphoneMainMenu::downLoadLogo(const std::string& url) {
    log("logo url : %s", url.c_str());
    sendRequest(this, "NEW_GAME_ICON", url, &iphoneMainMenu::onLogoDownloaded);
}

void iphoneMainMenu::onLogoDownloaded(HttpClient*, HttpResponse* response) {
    if (response->getResponseCode() != 200 || !response->isSucceed()) return;
    log("logo downloaded successfully");
    std::string path;
    // When storing fails, the saved path and the tile both stay as they were.
    if (!DownloadedPicture::store(response, response->getHttpRequest()->getTag(), kLogoLimits, path)) return;
    log("logo saved path : %s", path.c_str());
    // Kept in the settings so that buildPromoTile can load the picture when the hub is built
    // again.
    UserDefault::getInstance()->setStringForKey(SettingsKeys::kSavPathLogo, path);
    if (m_promotion.tile) {
        m_promotion.tile->setTexture(TextureCache::getInstance()->addImage(path));
        m_promotion.tile->setVisible(true);
    }
}

// Returns true only when the tap was used up by opening the link. The point must be in the same
// coordinate space as the tile's bounding box.
bool iphoneMainMenu::promoTileTapped(const Vec2& endPoint) {
    if (!m_promotion.tile || !m_promotion.tile->isVisible()) return false;
    if (!m_promotion.tile->boundingBox().containsPoint(endPoint)) return false;
    MainMenuServices::logEvent("Ad space tapped");
    const std::string link = UserDefault::getInstance()->getStringForKey(SettingsKeys::kSavUrlLogo,
                                                                         BuildSettings::promotionDefaultLink());
    FBHelperDelegate::openURL(link);
    return true;
}
