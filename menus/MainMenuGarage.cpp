// Screen 6, the garage: 31 car tiles in a list dragged vertically. Tiles 1, 2, 3, 9 and 12 stand
// for a family and open a second column with its variants; the list then sits 380 points to the
// left until Back slides it home. A car whose three pictures are not stored yet is downloaded
// first (MainMenuDownloads.cpp) and chosen when all three have arrived.

#include <algorithm>

#include "state/SettingsKeys.h"
#include "state/ZUV_SharedClass.h"
#include "engine/Actions.h"
#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "menus/MainMenuServices.h"
#include "menus/iphoneMainMenu.h"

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
    const float w = winSize.width, h = winSize.height;
    Sprite* bar = addTopBarWithBack(garageScreen, "KVT_0000s_0000_Garage-TopBar-iPhone4@2x.png", true);

    // Dragged by the hub's tap detection through the scroll view, which clips and keeps the list
    // between its ends.
    garageList = Layer::create();
    garageList->setContentSize(Size(w, 6.2f * h));
    ScrollView* scroll = ScrollView::create(Size(1.5f * w, h), garageList);
    scroll->setDirection(ScrollView::Direction::Vertical);
    scroll->setContentSize(Size(w, 6.2f * h));
    scroll->setPosition(0, 0);
    scroll->setContentOffset(Vec2(0, -5.2f * h));
    scroll->setTouchEnabled(false);
    garageScreen->addChild(scroll);

    const Vec2 barPos = bar->getPosition();
    for (int n = 1; n <= kFirstColumnLast; ++n) {
        Sprite* tile = Sprite::create(tileImage(n));
        tile->setPosition(barPos.x, barPos.y - kTileStep * n + 5.2f * h);
        tile->setName("garageTile" + std::to_string(n));
        garageList->addChild(tile, 0, n);
    }
    for (const Family& family : kFamilies) {
        std::vector<RefPtr<Sprite>>* list = familyOf(family.tile);
        for (int n = family.first, k = 1; n <= family.last; ++n, ++k) {
            Sprite* tile = Sprite::create(tileImage(n));
            tile->setPosition(1200 + 2.5f * w, barPos.y - kTileStep * k + 5.2f * h);
            tile->setName("garageTile" + std::to_string(n));
            garageList->addChild(tile, 0, n);
            list->push_back(tile);
        }
    }
}

std::vector<RefPtr<Sprite>>* iphoneMainMenu::familyOf(int tile) {
    return const_cast<std::vector<RefPtr<Sprite>>*>(familyOfTile(tile));
}

const std::vector<RefPtr<Sprite>>* iphoneMainMenu::familyOfTile(int tile) const {
    switch (tile) {
    case 1: return &carFamily1;
    case 2: return &carFamily2;
    case 3: return &carFamily3;
    case 9: return &carFamily9;
    case 12: return &carFamily12;
    default: return nullptr;
    }
}

void iphoneMainMenu::actionGotoGarage(Ref*) {
    MainMenuServices::logEvent("Choose a Car");
    layerTransition(garageScreen);
}

bool iphoneMainMenu::isCarArtPresent(int car) const {
    UserDefault* settings = UserDefault::getInstance();
    for (const char* format : {SettingsKeys::kFrontRightCarFmt, SettingsKeys::kRearRightCarFmt,
                               SettingsKeys::kRearLeftCarFmt}) {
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
    if (!carPicture) return;
    // The picture shows the car the next stop drives. A chosen number the stop cannot draw (the
    // first car ever unlocked becomes the choice, and may be a family tile or a car whose pictures
    // are not downloaded) drives the default car, so the default picture shows.
    if (!isCarDrivable(car)) {
        carPicture->setTexture(TextureCache::getInstance()->addImage(kDefaultCarPicture));
        carPicture->setScale(1.0f);
        return;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(tileImage(car));
    carPicture->setTexture(texture);
    // The tile's top-left 270 x 72, at most the tile itself.
    const Size tile = texture ? texture->getContentSize() : Size(270, 72);
    carPicture->setTextureRect(Rect(0, 0, std::min(270.0f, tile.width), std::min(72.0f, tile.height)));
    carPicture->setScale(0.65f);
}

void iphoneMainMenu::touchInGarageScreen(int phase, Touch* touch) {
    if (!trackTap(phase, touch, garageList) || phase != kTouchEnded) return;
    RefPtr<iphoneMainMenu> self(this);
    for (int n = 1; n <= kLastTile; ++n) {
        Node* tile = garageList->getChildByTag(n);
        if (!tile) continue;
        const Vec2 world = garageList->convertToWorldSpace(tile->getPosition());
        const Vec2 centre = garageScreen->convertToNodeSpace(world);
        if (!touchInRect(lastTouchPoint, centre, tile->getContentSize())) continue;
        // With a second column in view the first column takes no taps at all.
        if (n <= kFirstColumnLast && garageSlidLeft()) return;

        if (std::vector<RefPtr<Sprite>>* family = familyOf(n)) {
            for (size_t k = 0; k < family->size(); ++k)
                (*family)[k]->setPosition(tile->getPositionX() + kFamilyOffsetX,
                                          tile->getPositionY() - kTileStep * float(k));
            garageList->runAction(MoveBy::create(kSlideTime, Vec2(-garageShiftWidth, 0)));
        } else if (n == 4) {
            chooseCar(4);
            layerTransition(newMatchScreen);
        } else if (n <= kFirstColumnLast) {
            if (isCarArtPresent(n)) {
                chooseCar(n);
                layerTransition(newMatchScreen);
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
    garageList->runAction(Sequence::create(MoveBy::create(kSlideTime, Vec2(garageShiftWidth, 0)),
                                           CallFunc::create([this] { carMenuClosed(); })));
}

void iphoneMainMenu::carMenuClosed() {
    for (auto* family : {&carFamily1, &carFamily2, &carFamily3, &carFamily9, &carFamily12})
        for (Sprite* tile : *family) tile->setPositionX(2.5f * winSize.width);
}
