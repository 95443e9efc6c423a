// The garage: family tiles, the art check, choosing a car and the second column.

#include <algorithm>

#include "HubFixture.h"

using namespace tvo;

class GarageTest : public HubFixture {
protected:
    iphoneMainMenu* openGarage() {
        iphoneMainMenu* menu = enterHub();
        tap(screenPoint(HubView(*menu).carPicture()));
        settle();
        EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenGarage);
        return menu;
    }
    Node* tile(iphoneMainMenu* menu, int n) { return HubView(*menu).garageList()->getChildByTag(n); }
    // Drags the list up until tile n sits in the middle of the screen; the drag itself taps nothing.
    void bringIntoView(iphoneMainMenu* menu, int n) {
        const float x = screenPoint(tile(menu, n)).x;
        const float need = HubView(*menu).winSize().height / 2 - screenPoint(tile(menu, n)).y;
        if (need > -4 && need < 4) return;
        drag(Vec2(x, 100), {Vec2(x, 100 + need / 2), Vec2(x, 100 + need)});
    }
    void tapTile(iphoneMainMenu* menu, int n) {
        bringIntoView(menu, n);
        tap(screenPoint(tile(menu, n)));
    }
    void setArt(int car, int views) {
        const char* formats[] = {SettingsKeys::kFrontRightCarFmt, SettingsKeys::kRearRightCarFmt,
                                 SettingsKeys::kRearLeftCarFmt};
        for (int i = 0; i < views; ++i)
            settings()->setStringForKey(SettingsKeys::settingsKey(formats[i], car).c_str(), "/stored/view.png");
    }
};

TEST_F(GarageTest, BuildsThirtyOneTilesWithFamiliesParkedRight) {
    iphoneMainMenu* menu = openGarage();
    for (int n = 1; n <= 31; ++n) ASSERT_NE(tile(menu, n), nullptr) << n;
    EXPECT_EQ(HubView(*menu).carFamily(1).size(), 4u);
    EXPECT_EQ(HubView(*menu).carFamily(2).size(), 4u);
    EXPECT_EQ(HubView(*menu).carFamily(3).size(), 2u);
    EXPECT_EQ(HubView(*menu).carFamily(9).size(), 2u);
    EXPECT_EQ(HubView(*menu).carFamily(12).size(), 2u);
    EXPECT_EQ(HubView(*menu).carFamily(9)[1]->getTag(), 29);
    // On screen, tile n sits 110 * n points below the top bar's centre.
    EXPECT_NEAR(screenPoint(tile(menu, 1)).y - screenPoint(tile(menu, 2)).y, 110, 1e-3);
}

TEST_F(GarageTest, CarFourNeedsNoArtAndLeavesForTheNewMatchScreen) {
    iphoneMainMenu* menu = openGarage();
    tapTile(menu, 4);
    EXPECT_EQ(shared()->nCarType, 4);
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenNewMatch);
    EXPECT_TRUE(endsWith(texturePath(HubView(*menu).carPicture()), "GarageMenu-Car4.png"));
    EXPECT_FLOAT_EQ(HubView(*menu).carPicture()->getScale(), 0.65f);
    // The tile's top-left 270 x 72, cut to the tile's own width.
    EXPECT_EQ(HubView(*menu).carPicture()->getTextureRect().size,
              Size(std::min(270.0f, HubView(*menu).carPicture()->getTexture()->getContentSize().width), 72));
    EXPECT_TRUE(HttpClient::getInstance()->requestLog().empty());

    // A restart keeps the car: it is in the save file.
    ZUV_SaveAndroid::resetForTesting();
    shared()->resetForTesting();
    shared()->loadValuesFromSaveFile();
    EXPECT_EQ(shared()->nCarType, 4);
    iphoneMainMenu* again = enterHub();
    EXPECT_TRUE(endsWith(texturePath(HubView(*again).carPicture()), "GarageMenu-Car4.png"));
}

// First-column cars other than 4, by how many of their three pictures are stored.
struct ArtCase {
    int car, views;
    bool chosen;
};
class GarageArtTest : public GarageTest, public ::testing::WithParamInterface<ArtCase> {};

TEST_P(GarageArtTest, ChoosesOnlyWithAllThreePictures) {
    const ArtCase& c = GetParam();
    setArt(c.car, c.views);
    iphoneMainMenu* menu = openGarage();
    tapTile(menu, c.car);
    if (c.chosen) {
        EXPECT_EQ(shared()->nCarType, c.car);
        EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenNewMatch);
        EXPECT_TRUE(HttpClient::getInstance()->requestLog().empty());
    } else {
        EXPECT_EQ(shared()->nCarType, 0);
        EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenGarage);
        EXPECT_EQ(HttpClient::getInstance()->requestLog().size(), 3u);  // the download started
        EXPECT_EQ(HubView(*menu).pendingCar(), c.car);
        EXPECT_NE(menu->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
        HttpClient::getInstance()->cancelAll();
    }
}

INSTANTIATE_TEST_SUITE_P(Cars, GarageArtTest,
                         ::testing::Values(ArtCase{5, 2, false}, ArtCase{5, 0, false}, ArtCase{5, 3, true},
                                           ArtCase{17, 3, true}));

// Family tiles open their second column; the first variant of families 1, 2 and 3 needs no art.
struct FamilyCase {
    int familyTile, variant;
    bool chosen;
};
class GarageFamilyTest : public GarageTest, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(GarageFamilyTest, VariantInTheSecondColumn) {
    const FamilyCase& c = GetParam();
    iphoneMainMenu* menu = openGarage();
    tapTile(menu, c.familyTile);
    settle();
    ASSERT_NEAR(HubView(*menu).garageList()->getPositionX(), -380, 1e-3);
    EXPECT_EQ(shared()->nCarType, 0);  // a family tile is not a car

    tap(screenPoint(tile(menu, c.variant)));
    EXPECT_EQ(shared()->nCarType, c.chosen ? c.variant : 0);
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenGarage);
    EXPECT_EQ(HttpClient::getInstance()->requestLog().size(), c.chosen ? 0u : 3u);
    HttpClient::getInstance()->cancelAll();
}

INSTANTIATE_TEST_SUITE_P(Families, GarageFamilyTest,
                         ::testing::Values(FamilyCase{1, 18, true}, FamilyCase{2, 22, true}, FamilyCase{3, 26, true},
                                           FamilyCase{1, 19, false}, FamilyCase{9, 28, false},
                                           FamilyCase{12, 31, false}));

TEST_F(GarageTest, FirstColumnTakesNoTapWhileASecondColumnShows) {
    iphoneMainMenu* menu = openGarage();
    tapTile(menu, 1);
    settle();
    ASSERT_NEAR(HubView(*menu).garageList()->getPositionX(), -380, 1e-3);
    // Tile 2 (another family) and tile 4 (a car) are both ignored now.
    tap(screenPoint(tile(menu, 2)));
    tap(screenPoint(tile(menu, 4)));
    settle();
    EXPECT_NEAR(HubView(*menu).garageList()->getPositionX(), -380, 1e-3);
    EXPECT_EQ(shared()->nCarType, 0);
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenGarage);

    menu->actionBackWithoutLoading(nullptr);
    settle();
    EXPECT_NEAR(HubView(*menu).garageList()->getPositionX(), 0, 1e-3);
    tapTile(menu, 4);
    EXPECT_EQ(shared()->nCarType, 4);
}

TEST_F(GarageTest, DragEndingOnATileChoosesNothingAndMovesTheList) {
    iphoneMainMenu* menu = openGarage();
    const Vec2 at = screenPoint(tile(menu, 4));
    const float listY = HubView(*menu).garageList()->getPositionY();
    drag(at - Vec2(0, 30), {at - Vec2(0, 15), at});
    EXPECT_EQ(shared()->nCarType, 0);
    EXPECT_NEAR(HubView(*menu).garageList()->getPositionY(), listY + 30, 1e-3);
}

TEST_F(GarageTest, ChoosingACarKeepsTheScrollPositionForTheNextVisit) {
    iphoneMainMenu* menu = openGarage();
    bringIntoView(menu, 9);
    const float listY = HubView(*menu).garageList()->getPositionY();
    menu->layerTransition(menu->screenLayer(iphoneMainMenu::kScreenWelcome));
    settle();
    menu->actionGotoGarage(nullptr);
    settle();
    EXPECT_FLOAT_EQ(HubView(*menu).garageList()->getPositionY(), listY);
}

// Swipes stop at the list's ends (after a short stretch that springs back): the last tile can be
// brought up, and neither end leaves the screen without tiles.
TEST_F(GarageTest, SwipesStopAtTheEndsOfTheList) {
    iphoneMainMenu* menu = openGarage();
    const float h = HubView(*menu).winSize().height;
    const float top = HubView(*menu).garageList()->getPositionY();
    auto swipe = [&](float dy, int times) {
        for (int i = 0; i < times; ++i) {
            const Vec2 from(300, dy > 0 ? 30 : 250);
            drag(from, {from + Vec2(0, dy / 2), from + Vec2(0, dy)});
        }
        settle();
    };
    swipe(220, 20);  // far more than the whole list
    const float lastY = screenPoint(tile(menu, 17)).y;
    EXPECT_GT(lastY, 0);
    EXPECT_LT(lastY, h);
    EXPECT_NEAR(HubView(*menu).garageList()->getPositionY(), top + 5.2f * h, 1e-2);

    swipe(-220, 20);
    EXPECT_NEAR(HubView(*menu).garageList()->getPositionY(), top, 1e-2);
    EXPECT_GT(screenPoint(tile(menu, 1)).y, 0);
    EXPECT_LT(screenPoint(tile(menu, 1)).y, h);
}

// With a second column open, swipes stop where that column ends: both ends of the column stay
// reachable and neither swipe leaves the column's side of the screen empty. Back gives the first
// column its whole length again.
TEST_F(GarageTest, SwipesStopAtTheEndsOfTheSecondColumn) {
    iphoneMainMenu* menu = openGarage();
    const float h = HubView(*menu).winSize().height;
    auto swipe = [&](float dy) {
        for (int i = 0; i < 20; ++i) {
            const Vec2 from(400, dy > 0 ? 30 : 250);
            drag(from, {from + Vec2(0, dy / 2), from + Vec2(0, dy)});
        }
        settle();
    };
    auto onScreen = [&](int n) {
        const float y = screenPoint(tile(menu, n)).y;
        return y > 0 && y < h;
    };
    const int families[][3] = {{1, 18, 21}, {9, 28, 29}, {12, 30, 31}};
    for (const auto& family : families) {
        tapTile(menu, family[0]);
        settle();
        ASSERT_NEAR(HubView(*menu).garageList()->getPositionX(), -380, 1e-3) << family[0];
        swipe(220);
        EXPECT_TRUE(onScreen(family[2])) << "last of " << family[0] << " at " << screenPoint(tile(menu, family[2])).y;
        swipe(-220);
        EXPECT_TRUE(onScreen(family[1])) << "first of " << family[0] << " at " << screenPoint(tile(menu, family[1])).y;
        menu->actionBackWithoutLoading(nullptr);
        settle();
    }
    swipe(220);
    EXPECT_TRUE(onScreen(17)) << "the first column reaches its end again";
}

// Every tile of both columns is wholly on screen, right of the hub's left column; with a second
// column in view the left column is drawn above the slid first column.
TEST_F(GarageTest, BothColumnsFitTheScreenAndTheLeftColumnCoversTheSlidOne) {
    constexpr float kLeftColumnRight = 199;
    iphoneMainMenu* menu = openGarage();
    const float w = HubView(*menu).winSize().width;
    auto horizontallyInView = [&](int n, float left) {
        const Rect box = tile(menu, n)->worldBoundingBox();
        EXPECT_GE(box.getMinX(), left) << "tile " << n;
        EXPECT_LE(box.getMaxX(), w) << "tile " << n;
    };
    for (int n = 1; n <= 17; ++n) horizontallyInView(n, kLeftColumnRight);

    const int families[][2] = {{1, 18}, {2, 22}, {3, 26}, {9, 28}, {12, 30}};
    for (const auto& family : families) {
        tapTile(menu, family[0]);
        settle();
        ASSERT_NEAR(HubView(*menu).garageList()->getPositionX(), -380, 1e-3) << family[0];
        for (Sprite* variant : *menu->familyOf(family[0])) horizontallyInView(variant->getTag(), kLeftColumnRight);

        // Painter's order: every first-column tile is drawn before the cover of the left column.
        host->stepFrames(1);
        const auto& quads = Director::getInstance()->getDrawList().quads();
        size_t cover = quads.size(), lastTile = 0;
        for (size_t i = 0; i < quads.size(); ++i) {
            const Node* node = quads[i].node;
            if (node && node->getName() == "leftColumnCover") cover = i;
            if (node && node->getParent() == HubView(*menu).garageList() && node->getTag() <= 17) lastTile = i;
        }
        ASSERT_LT(cover, quads.size()) << "no cover over the left column";
        EXPECT_LT(lastTile, cover);
        const Rect covered = menu->getChildByName("leftColumnCover")->worldBoundingBox();
        EXPECT_LE(covered.getMinX(), 0);
        EXPECT_GE(covered.getMaxX(), kLeftColumnRight);

        menu->actionBackWithoutLoading(nullptr);
        settle();
    }
}

TEST_F(GarageTest, TopBarIsAtLeast520PointsWide) {
    iphoneMainMenu* menu = openGarage();
    const Sprite* bar = nullptr;
    for (Node* child : HubView(*menu).garageScreen()->getChildren())
        if (auto* sprite = dynamic_cast<Sprite*>(child);
            sprite && endsWith(texturePath(sprite), "Garage-TopBar-iPhone4@2x.png"))
            bar = sprite;
    ASSERT_NE(bar, nullptr);
    EXPECT_GE(bar->getContentSize().width, 520);
}
