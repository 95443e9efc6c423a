// The hub in front of a service that holds its answers (the real torvalo-server behind a loopback
// proxy that keeps each answer until the test lets it go): the match list is asked for first, the
// loading overlay gives up after a few seconds with a message, and the answers that come later
// still reach the screens, the top lists included.

#include <chrono>
#include <thread>

#include "HoldingProxy.h"
#include "RecordsFixture.h"
#include "accounts/ServerProcess.h"
#include "cloud/CloudResponse.h"
#include "cloud/UserService.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"

class SlowServiceTest : public RecordsFixture {
protected:
    bool overlayUp() const { return hub()->getChildByTag(iphoneMainMenu::kLoadingTag) != nullptr; }
};

TEST_F(SlowServiceTest, TheMatchListGoesFirstAndTheOverlayGivesUpWhileLateAnswersStillShow) {
    ServerProcess server;
    const std::string error = server.start();
    ASSERT_TRUE(error.empty()) << error;
    useService(server.url());
    hubboot::enterHub(*host);  // nobody signed in yet: the hub loads nothing
    long created = 0;
    tvo::cloud::UserService::getInstance()->CreateUser("Ann", "pw-Ann", "ann@example.test", nullptr,
                                                       [&](const tvo::cloud::CloudResponse& r) {
                                                           created = r.statusCode;
                                                       });
    ASSERT_TRUE(waitForCloud());
    ASSERT_EQ(created, 200);
    settings()->setStringForKey(SettingsKeys::kUserName, "Ann");
    hub()->submitScore("fastest_pitstop", 12.5f);
    ASSERT_TRUE(waitForCloud());

    HoldingProxy proxy(server.url());
    ASSERT_TRUE(proxy.ok());
    proxy.hold();
    useService(proxy.url());
    hubboot::enterHub(*host);  // signed in: the match list and the three top lists are asked for
    ASSERT_TRUE(overlayUp());
    EXPECT_EQ(HubView(*hub()).leaderboardContainer()->getChildByTag(1), nullptr) << "no rank cached yet";

    host->advance(iphoneMainMenu::kLoadingGiveUpSeconds - 1);
    EXPECT_TRUE(overlayUp()) << "a slow answer gets its few seconds";
    EXPECT_TRUE(messages().shown().empty());
    host->advance(1.1);
    EXPECT_FALSE(overlayUp()) << "the hub is not held longer";
    ASSERT_EQ(messages().shown().size(), 1u);
    EXPECT_EQ(messages().shown()[0].title, "Still Waiting");
    EXPECT_TRUE(hub()->isTouchEnabled());
    EXPECT_TRUE(offered("newGameButton"));

    // One request at a time: what the proxy holds is the first one sent, the match list. On a busy
    // machine it may reach the proxy only some frames after the overlay gave up.
    for (int frame = 0; frame < 600 && proxy.received().empty(); ++frame) {
        host->stepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::vector<std::string> first = proxy.received();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0].rfind("GET /v1/db/", 0), 0u) << first[0];

    proxy.release();
    ASSERT_TRUE(waitForCloud());
    settle();
    const std::vector<std::string> all = proxy.received();
    ASSERT_EQ(all.size(), 4u);
    for (size_t i = 1; i < all.size(); ++i) EXPECT_EQ(all[i].rfind("GET /v1/scores/", 0), 0u) << all[i];
    // The list's late answer (no match yet) still moves the hub on, and the top list's rank shows
    // on this hub.
    EXPECT_EQ(messages().shown().back().title, "You have No Games");
    EXPECT_EQ(HubView(*hub()).currentScreen(), iphoneMainMenu::kScreenNewMatch);
    auto* row = dynamic_cast<tvo::LabelTTF*>(HubView(*hub()).leaderboardContainer()->getChildByTag(1));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getString(), " 1.  Ann: ");
}
