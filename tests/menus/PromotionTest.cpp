// The promotion check (once per install), the promotion picture and the tile tap, against a real
// HTTP server on loopback.

#include <filesystem>

#include "HubFixture.h"

using namespace tvo;

// Stands for the address of the picture the test's server serves (known once it runs).
const std::string kServedArt = "@served-art@";

// The JSON is joined without escaping, so the arguments must not contain quotes or backslashes.
std::string answer(const std::string& newLogo, const std::string& link = "http://promo.example.test/page",
                   const std::string& art = kServedArt) {
    return "{\"new_logo\":\"" + newLogo + "\",\"url_link\":\"" + link + "\",\"logo_graphic\":\"" + art + "\"}";
}

class PromotionTest : public HubFixture {
protected:
    // The placeholder is swapped for the server's own picture address before the answer is
    // published. An answer without the placeholder is served unchanged. A test that wants another
    // picture has to replace it after this call, which puts a valid PNG in place.
    void serve(std::string answer) {
        ASSERT_TRUE(server.isRunning());
        if (size_t at = answer.find(kServedArt); at != std::string::npos)
            answer.replace(at, kServedArt.size(), server.url("/promo/art.png"));
        server.put("/promotion", answer);
        server.put("/promo/art.png", pngBytes(20, 10, 77));
        downloadFrom(server);
    }
    // The flag has to be cleared before the hub is entered, because the hub asks for a promotion
    // only while it is false. The wait lets the requests finish before the test looks at the tile
    // or the settings. It is checked with EXPECT since ASSERT cannot be used in a function that
    // returns a value.
    iphoneMainMenu* firstEntry() {
        settings()->setBoolForKey(SettingsKeys::kGameLaunched, false);
        iphoneMainMenu* menu = enterHub();
        EXPECT_TRUE(waitForHttp());
        return menu;
    }
    HttpFileServer server;
};

TEST_F(PromotionTest, FirstEntryShowsThePromotionAndLaterEntriesNeverAsk) {
    serve(answer("Yes"));
    iphoneMainMenu* menu = firstEntry();
    const auto& log = HttpClient::getInstance()->requestLog();
    // The size is asserted, not just expected, because the next lines index both entries. The
    // order matters too: the picture's address is known only from the first answer.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].tag, "NEW_GAME");
    EXPECT_EQ(log[0].url, server.url("/promotion"));
    EXPECT_EQ(log[1].tag, "NEW_GAME_ICON");

    const std::string path = host->writableDir() + "NEW_GAME_ICON.png";
    EXPECT_TRUE(settings()->getBoolForKey(SettingsKeys::kGameLaunched, false));
    EXPECT_EQ(settings()->getStringForKey(SettingsKeys::kSavPathLogo, ""), path);
    EXPECT_EQ(settings()->getStringForKey(SettingsKeys::kSavUrlLogo, ""), "http://promo.example.test/page");
    EXPECT_TRUE(HubView(*menu).promoTile()->isVisible());
    EXPECT_EQ(texturePath(HubView(*menu).promoTile()), path);
    EXPECT_EQ(HubView(*menu).promoTile()->getParent(), HubView(*menu).matchListScreen());

    // A tap on the tile of the match list opens the link.
    menu->layerTransition(menu->screenLayer(iphoneMainMenu::kScreenMatchList));
    settle();
    tap(screenPoint(HubView(*menu).promoTile()));
    EXPECT_EQ(eventCount("Ad space tapped"), 1u);
    EXPECT_EQ(bridgeCalls("openURL http://promo.example.test/page"), 1u);

    // The second entry finds the flag set. Its log is expected to be empty, without the two
    // requests of the first entry. The saved picture is still loaded into the tile, but the tile
    // stays hidden.
    iphoneMainMenu* again = enterHub();
    host->stepFrames(2);
    EXPECT_TRUE(HttpClient::getInstance()->requestLog().empty());
    EXPECT_FALSE(HubView(*again).promoTile()->isVisible());
    EXPECT_EQ(texturePath(HubView(*again).promoTile()), path);
}

// Answers that announce no promotion (or one the hub must not follow): nothing is shown, no
// picture is asked for, and the check is not repeated.
struct NoPromotion {
    const char* name;
    std::string body;
};
class PromotionRefusedTest : public PromotionTest, public ::testing::WithParamInterface<NoPromotion> {};

// The single request is the check itself, so no picture was fetched. The flag is set even after a
// refusal, which is what keeps the check from being repeated.
TEST_P(PromotionRefusedTest, ShowsNothing) {
    serve(GetParam().body);
    iphoneMainMenu* menu = firstEntry();
    EXPECT_EQ(HttpClient::getInstance()->requestLog().size(), 1u);
    EXPECT_FALSE(HubView(*menu).promoTile()->isVisible());
    EXPECT_FALSE(settings()->hasKey(SettingsKeys::kSavUrlLogo));
    EXPECT_TRUE(settings()->getBoolForKey(SettingsKeys::kGameLaunched, false));
}

// The value must be exactly the string "Yes" under exactly the key "new_logo". In the last case
// both are right and the link alone, with its file scheme, turns the promotion down. The case
// names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, PromotionRefusedTest,
    ::testing::Values(NoPromotion{"LowerCaseYes", answer("yes")}, NoPromotion{"UpperCaseYes", answer("YES")},
                      NoPromotion{"KeyInOtherCase",
                                  "{\"New_Logo\":\"Yes\",\"url_link\":\"http://a/\",\"logo_graphic\":\"http://b/\"}"},
                      NoPromotion{"NumberNotString", "{\"new_logo\":1,\"url_link\":\"http://a/\"}"},
                      NoPromotion{"NotJson", "Yes"},
                      NoPromotion{"LinkNotAWebAddress", answer("Yes", "file:///etc/passwd")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PromotionTest, PictureThatDoesNotDecodeShowsNothing) {
    serve(answer("Yes"));
    // This replaces the valid PNG that serve has just published, so the order of the two calls
    // matters.
    server.put("/promo/art.png", "GIF89a not a png");
    iphoneMainMenu* menu = firstEntry();
    EXPECT_EQ(HttpClient::getInstance()->requestLog().size(), 2u);
    EXPECT_FALSE(HubView(*menu).promoTile()->isVisible());
    // Getting "logo.png" back shows that no path to the failed picture was saved.
    EXPECT_EQ(settings()->getStringForKey(SettingsKeys::kSavPathLogo, "logo.png"), "logo.png");
    EXPECT_FALSE(std::filesystem::exists(host->writableDir() + "NEW_GAME_ICON.png"));
}

// This taps the same spot on the same screen as the first-entry test, so it shows that a hidden
// tile does not take the tap.
TEST_F(PromotionTest, HiddenTileOpensNothing) {
    iphoneMainMenu* menu = enterHub();  // promotion already checked on this install
    menu->layerTransition(menu->screenLayer(iphoneMainMenu::kScreenMatchList));
    settle();
    tap(screenPoint(HubView(*menu).promoTile()));
    EXPECT_EQ(eventCount("Ad space tapped"), 0u);
    EXPECT_EQ(bridgeCalls("openURL"), 0u);
}
