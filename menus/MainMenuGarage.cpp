// Screen 6, the garage: 31 car tiles in a list dragged vertically. Tiles 1, 2, 3, 9 and 12 stand
// for a family and open a second column with its variants; the list then sits 380 points to the
// left until Back slides it home. A car whose three pictures are not stored yet is downloaded
// first (MainMenuDownloads.cpp) and chosen when all three have arrived.

#include <algorithm>

#include "engine/Actions.h"
#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "menus/MainMenuServices.h"
#include "menus/iphoneMainMenu.h"
#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"

using namespace tvo;

namespace {
constexpr int kFirstColumnLast = 17;
constexpr int kLastTile = 31;
constexpr float kTileStep = 110.0f;
constexpr float kSlideTime = 0.2f;
constexpr float kFamilyOffsetX = 500.0f;

struct Family {
    int tile;
    int first, last;
};
constexpr Family kFamilies[] = {{1, 18, 21}, {2, 22, 25}, {3, 26, 27}, {9, 28, 29}, {12, 30, 31}};

constexpr const char* kDefaultCarPicture = "M_0003_Blank-Car@2x.png";

std::string tileImage(int car) { return "GarageMenu-Car" + std::to_string(car) + ".png"; }
}  // namespace

void iphoneMainMenu::buildGarageScreen() {
    const float w = m_winSize.width, h = m_winSize.height;
    Sprite* bar = addTopBarWithBack(m_garage.screen, "KVT_0000s_0000_Garage-TopBar-iPhone4@2x.png", true);

    // Dragged by the hub's tap detection through the scroll view, which clips and keeps the list
    // between its ends.
    m_garage.list = Layer::create();
    m_garage.list->setContentSize(Size(w, 6.2f * h));
    ScrollView* scroll = ScrollView::create(Size(1.5f * w, h), m_garage.list);
    scroll->setDirection(ScrollView::Direction::Vertical);
    scroll->setContentSize(Size(w, 6.2f * h));
    scroll->setPosition(0, 0);
    scroll->setContentOffset(Vec2(0, -5.2f * h));
    scroll->setTouchEnabled(false);
    m_garage.screen->addChild(scroll);

    const Vec2 barPos = bar->getPosition();
    m_garage.viewTop = barPos.y - bar->getContentSize().height * 0.5f;
    for (int n = 1; n <= kFirstColumnLast; ++n) {
        Sprite* tile = Sprite::create(tileImage(n));
        tile->setPosition(barPos.x, barPos.y - kTileStep * n + 5.2f * h);
        tile->setName("garageTile" + std::to_string(n));
        m_garage.list->addChild(tile, 0, n);
    }
    for (const Family& family : kFamilies) {
        std::vector<RefPtr<Sprite>>* list = familyOf(family.tile);
        for (int n = family.first, k = 1; n <= family.last; ++n, ++k) {
            Sprite* tile = Sprite::create(tileImage(n));
            tile->setPosition(1200 + 2.5f * w, barPos.y - kTileStep * k + 5.2f * h);
            tile->setName("garageTile" + std::to_string(n));
            m_garage.list->addChild(tile, 0, n);
            list->push_back(tile);
        }
    }
}

std::vector<RefPtr<Sprite>>* iphoneMainMenu::familyOf(int tile) {
    return const_cast<std::vector<RefPtr<Sprite>>*>(familyOfTile(tile));
}

const std::vector<RefPtr<Sprite>>* iphoneMainMenu::familyOfTile(int tile) const {
    switch (tile) {
        case 1: return &m_garage.family1;
        case 2: return &m_garage.family2;
        case 3: return &m_garage.family3;
        case 9: return &m_garage.family9;
        case 12: return &m_garage.family12;
        default: return nullptr;
    }
}

void iphoneMainMenu::actionGotoGarage(Ref*) {
    MainMenuServices::logEvent("Choose a Car");
    layerTransition(m_garage.screen);
}

bool iphoneMainMenu::isCarArtPresent(int car) const {
    UserDefault* settings = UserDefault::getInstance();
    for (const char* format :
         {SettingsKeys::kFrontRightCarFmt, SettingsKeys::kRearRightCarFmt, SettingsKeys::kRearLeftCarFmt}) {
        const std::string key = SettingsKeys::settingsKey(format, car);
        if (settings->getStringForKey(key.c_str(), SettingsKeys::kCarArtDefaultInGarage) ==
            SettingsKeys::kCarArtDefaultInGarage)
            return false;
    }
    return true;
}

void iphoneMainMenu::chooseCar(int car) {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    shared->nCarType = car;
    shared->saveValuesFromSaveFile();
    showCarPicture(car);
}

bool iphoneMainMenu::isCarDrivable(int car) const {
    // Cars 4, 18, 22 and 26 come with the game (the garage chooses them without an art check);
    // the others need their three downloaded pictures. A family tile is not a car.
    if (car == 4 || car == 18 || car == 22 || car == 26) return true;
    if (car <= 0 || familyOfTile(car)) return false;
    return isCarArtPresent(car);
}

void iphoneMainMenu::showCarPicture(int car) {
    if (!m_garage.carPicture) return;
    // The picture shows the car the next stop drives. A chosen number the stop cannot draw (the
    // first car ever unlocked becomes the choice, and may be a family tile or a car whose pictures
    // are not downloaded) drives the default car, so the default picture shows.
    if (!isCarDrivable(car)) {
        m_garage.carPicture->setTexture(TextureCache::getInstance()->addImage(kDefaultCarPicture));
        m_garage.carPicture->setScale(1.0f);
        return;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(tileImage(car));
    m_garage.carPicture->setTexture(texture);
    // The tile's top-left 270 x 72, at most the tile itself.
    const Size tile = texture ? texture->getContentSize() : Size(270, 72);
    m_garage.carPicture->setTextureRect(Rect(0, 0, std::min(270.0f, tile.width), std::min(72.0f, tile.height)));
    m_garage.carPicture->setScale(0.65f);
}

void iphoneMainMenu::touchInGarageScreen(int phase, Touch* touch) {
    if (!trackTap(phase, touch, m_garage.list) || phase != kTouchEnded) return;
    RefPtr<iphoneMainMenu> self(this);
    for (int n = 1; n <= kLastTile; ++n) {
        Node* tile = m_garage.list->getChildByTag(n);
        if (!tile) continue;
        const Vec2 world = m_garage.list->convertToWorldSpace(tile->getPosition());
        const Vec2 centre = m_garage.screen->convertToNodeSpace(world);
        if (!touchInRect(m_lastTouchPoint, centre, tile->getContentSize())) continue;
        // With a second column in view the first column takes no taps at all.
        if (n <= kFirstColumnLast && garageSlidLeft()) return;

        if (std::vector<RefPtr<Sprite>>* family = familyOf(n)) {
            for (size_t k = 0; k < family->size(); ++k)
                (*family)[k]->setPosition(tile->getPositionX() + kFamilyOffsetX,
                                          tile->getPositionY() - kTileStep * float(k));
            m_garage.list->runAction(MoveBy::create(kSlideTime, Vec2(-m_garage.shiftWidth, 0)));
            keepGarageColumnInView(*family);
        } else if (n == 4) {
            chooseCar(4);
            layerTransition(m_newMatch.screen);
        } else if (n <= kFirstColumnLast) {
            if (isCarArtPresent(n)) {
                chooseCar(n);
                layerTransition(m_newMatch.screen);
            } else {
                downLoadImage(n);
            }
        } else if (n == 18 || n == 22 || n == 26) {
            chooseCar(n);
        } else if (isCarArtPresent(n)) {
            chooseCar(n);
        } else {
            downLoadImage(n);
        }
    }
}

void iphoneMainMenu::slideGarageBack() {
    m_garage.list->runAction(Sequence::create(MoveBy::create(kSlideTime, Vec2(m_garage.shiftWidth, 0)),
                                              CallFunc::create([this] { carMenuClosed(); })));
}

// While a family's column is open the list scrolls only as far as that column reaches: the
// first column's length would otherwise let the second scroll away into emptiness. The range
// puts the column's first tile under the top bar at one end and its last tile on the bottom
// edge at the other (a column shorter than the view stays wholly in view), never past the
// list's own ends.
void iphoneMainMenu::keepGarageColumnInView(const std::vector<RefPtr<Sprite>>& column) {
    auto* scroll = dynamic_cast<ScrollView*>(m_garage.list->getParent());
    if (!scroll || column.empty()) return;
    const float top = column.front()->getPositionY() + column.front()->getContentSize().height * 0.5f;
    const float bottom = column.back()->getPositionY() - column.back()->getContentSize().height * 0.5f;
    const float topUnderBar = m_garage.viewTop - top;
    const float bottomOnEdge = -bottom;
    const float listLowest = scroll->getViewSize().height - m_garage.list->getContentSize().height;
    auto within = [&](float y) { return std::clamp(y, listLowest, 0.0f); };
    scroll->setVerticalRange(within(topUnderBar), within(bottomOnEdge));
    scroll->relax();
}

void iphoneMainMenu::carMenuClosed() {
    if (auto* scroll = dynamic_cast<ScrollView*>(m_garage.list->getParent())) {
        scroll->clearVerticalRange();
        scroll->relax();
    }
    for (auto* family :
         {&m_garage.family1, &m_garage.family2, &m_garage.family3, &m_garage.family9, &m_garage.family12})
        for (Sprite* tile : *family) tile->setPositionX(2.5f * m_winSize.width);
}
