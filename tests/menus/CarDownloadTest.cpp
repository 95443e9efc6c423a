// Downloading a car's three pictures from a real HTTP server on loopback.

#include <filesystem>

#include "HubFixture.h"

using namespace tvo;

class CarDownloadTest : public HubFixture {
protected:
    void startServer() {
        ASSERT_TRUE(server.isRunning());
        downloadFrom(server);
    }
    // Serves the pictures of `car` for the views that are given a body.
    void serveCar(int car, const std::string& frontRight, const std::string& rearRight, const std::string& rearLeft) {
        const std::string n = std::to_string(car);
        if (!frontRight.empty()) server.put("/cars/front/FrontRightCar" + n + ".png", frontRight);
        if (!rearRight.empty()) server.put("/cars/rear/RearRightCar" + n + ".png", rearRight);
        if (!rearLeft.empty()) server.put("/cars/rear/RearLeftCar" + n + ".png", rearLeft);
    }
    std::string key(const char* format, int car) {
        return settings()->getStringForKey(SettingsKeys::settingsKey(format, car).c_str(), "none");
    }
    std::string stored(const std::string& file) { return host->writableDir() + file; }

    HttpFileServer server;
};

TEST_F(CarDownloadTest, AllThreePicturesArriveAndTheCarIsChosen) {
    serveCar(5, pngBytes(8, 4, 10), pngBytes(8, 4, 20), pngBytes(8, 4, 30));
    startServer();
    iphoneMainMenu* menu = enterHub();
    menu->layerTransition(menu->screenLayer(iphoneMainMenu::kScreenGarage));
    settle();
    menu->downLoadImage(5);
    EXPECT_NE(menu->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
    ASSERT_TRUE(waitForHttp());

    const auto& log = HttpClient::getInstance()->requestLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].url, server.url("/cars/front/FrontRightCar5.png"));
    EXPECT_EQ(log[1].url, server.url("/cars/rear/RearRightCar5.png"));
    EXPECT_EQ(log[2].url, server.url("/cars/rear/RearLeftCar5.png"));
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForConnect(), 100);

    EXPECT_EQ(shared()->nCarType, 5);
    EXPECT_EQ(HubView(*menu).currentScreen(), iphoneMainMenu::kScreenGarage);
    EXPECT_EQ(menu->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
    EXPECT_TRUE(endsWith(texturePath(HubView(*menu).carPicture()), "GarageMenu-Car5.png"));
    EXPECT_TRUE(messages().shown().empty());
    int red = 10;
    for (const char* view : {"FrontRightCar", "RearRightCar", "RearLeftCar"}) {
        const std::string path = stored(std::string(view) + "5.png");
        EXPECT_EQ(key((std::string(view) + "%d").c_str(), 5), path);
        Image image;
        ASSERT_TRUE(image.initWithImageFile(path)) << path;  // written back as a PNG
        EXPECT_EQ(image.getWidth(), 8);
        EXPECT_EQ(image.getData()[0], red);
        red += 10;
    }
    // The art check now passes: a tap on the tile chooses the car without a download.
    EXPECT_TRUE(menu->isCarArtPresent(5));
}

// The answers come in while no frame runs: a slow network moves no game clock.
TEST_F(CarDownloadTest, WaitingForTheAnswersRunsNoFrame) {
    serveCar(5, pngBytes(8, 4, 10), pngBytes(8, 4, 20), pngBytes(8, 4, 30));
    startServer();
    server.setAnswerDelay(std::chrono::milliseconds(100));
    iphoneMainMenu* menu = enterHub();
    menu->downLoadImage(5);
    const uint64_t frames = Director::getInstance()->getFrameCount();
    const double time = Director::getInstance()->getTotalTime();
    ASSERT_TRUE(waitForHttp());
    EXPECT_EQ(server.requested().size(), 3u);
    EXPECT_EQ(shared()->nCarType, 5);
    EXPECT_EQ(Director::getInstance()->getFrameCount(), frames);
    EXPECT_EQ(Director::getInstance()->getTotalTime(), time);
}

TEST_F(CarDownloadTest, FrontRightFailureShowsOneMessageOnTheRearLeftAnswer) {
    serveCar(6, "", pngBytes(4, 4, 1), pngBytes(4, 4, 2));  // the front-right picture is missing (404)
    startServer();
    iphoneMainMenu* menu = enterHub();
    shared()->nCarType = 4;
    menu->downLoadImage(6);
    ASSERT_TRUE(waitForHttp());

    ASSERT_EQ(messages().shown().size(), 1u);
    EXPECT_EQ(messages().shown()[0].message, "Car Downloading Failed! Try Again.");
    EXPECT_EQ(messages().shown()[0].title, "Network Error!");
    EXPECT_EQ(shared()->nCarType, 4);  // the previous choice stays
    EXPECT_EQ(menu->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
    // The pictures that did arrive stay stored.
    EXPECT_EQ(key(SettingsKeys::kFrontRightCarFmt, 6), "none");
    EXPECT_EQ(key(SettingsKeys::kRearRightCarFmt, 6), stored("RearRightCar6.png"));
    EXPECT_EQ(key(SettingsKeys::kRearLeftCarFmt, 6), stored("RearLeftCar6.png"));
    EXPECT_FALSE(menu->isCarArtPresent(6));
}

TEST_F(CarDownloadTest, CarTwelveAnswersAreMatchedWithoutTheirTwoDigits) {
    serveCar(12, pngBytes(4, 4, 1), pngBytes(4, 4, 2), pngBytes(4, 4, 3));
    startServer();
    iphoneMainMenu* menu = enterHub();
    menu->downLoadImage(12);
    ASSERT_TRUE(waitForHttp());
    EXPECT_TRUE(HubView(*menu).frontRightReceived() && HubView(*menu).rearRightReceived() &&
                HubView(*menu).rearLeftReceived());
    EXPECT_EQ(shared()->nCarType, 12);
    EXPECT_TRUE(messages().shown().empty());
    EXPECT_EQ(key(SettingsKeys::kRearLeftCarFmt, 12), stored("RearLeftCar12.png"));
}

// Bodies that are not pictures count as failed answers: no file, no key, one message.
struct BadBody {
    const char* name;
    std::string bytes;
};
class CarDownloadBadBodyTest : public CarDownloadTest, public ::testing::WithParamInterface<BadBody> {};

TEST_P(CarDownloadBadBodyTest, IsAFailedAnswer) {
    serveCar(7, GetParam().bytes, pngBytes(4, 4, 2), pngBytes(4, 4, 3));
    startServer();
    iphoneMainMenu* menu = enterHub();
    menu->downLoadImage(7);
    ASSERT_TRUE(waitForHttp());
    EXPECT_EQ(messages().shown().size(), 1u);
    EXPECT_EQ(shared()->nCarType, 0);
    EXPECT_EQ(key(SettingsKeys::kFrontRightCarFmt, 7), "none");
    EXPECT_FALSE(std::filesystem::exists(stored("FrontRightCar7.png")));
}

INSTANTIATE_TEST_SUITE_P(Bodies, CarDownloadBadBodyTest,
                         ::testing::Values(BadBody{"Text", "<html>not here</html>"},
                                           BadBody{"TruncatedPng", testPng(64, 64, 9).substr(0, 40)},
                                           BadBody{"Jpeg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarDownloadTest, SecondDownloadRewritesTheSameFilesAndKeys) {
    serveCar(8, pngBytes(4, 4, 1), pngBytes(4, 4, 1), pngBytes(4, 4, 1));
    startServer();
    iphoneMainMenu* menu = enterHub();
    menu->downLoadImage(8);
    ASSERT_TRUE(waitForHttp());
    serveCar(8, pngBytes(6, 6, 99), pngBytes(6, 6, 99), pngBytes(6, 6, 99));
    menu->downLoadImage(8);
    ASSERT_TRUE(waitForHttp());
    EXPECT_EQ(key(SettingsKeys::kFrontRightCarFmt, 8), stored("FrontRightCar8.png"));
    Image image;
    ASSERT_TRUE(image.initWithImageFile(stored("FrontRightCar8.png")));
    EXPECT_EQ(image.getWidth(), 6);
    EXPECT_EQ(shared()->nCarType, 8);
}

// Cancel ends the download: its answers are still stored when they arrive, but they choose no car
// (not over one the player picked meanwhile) and show no message, on the hub or after it.
TEST_F(CarDownloadTest, AfterCancelTheLateAnswersAreStoredButChooseNothing) {
    serveCar(10, pngBytes(4, 4, 1), pngBytes(4, 4, 2), pngBytes(4, 4, 3));
    startServer();
    iphoneMainMenu* menu = enterHub();
    menu->downLoadImage(10);
    menu->actionLoadingCancel(nullptr);
    EXPECT_EQ(menu->getChildByTag(iphoneMainMenu::kLoadingTag), nullptr);
    menu->chooseCar(4);  // the player picks another car while the answers are on their way
    ASSERT_TRUE(waitForHttp());
    EXPECT_EQ(shared()->nCarType, 4);
    EXPECT_TRUE(endsWith(texturePath(HubView(*menu).carPicture()), "GarageMenu-Car4.png"));
    EXPECT_TRUE(menu->isCarArtPresent(10));  // stored for a later pick
    EXPECT_TRUE(messages().shown().empty());
}

TEST_F(CarDownloadTest, AnswersArrivingAfterTheHubLeftShowNothing) {
    serveCar(11, "", pngBytes(4, 4, 2), pngBytes(4, 4, 3));  // this download fails
    startServer();
    iphoneMainMenu* menu = enterHub();
    server.holdAnswers();
    menu->downLoadImage(11);
    menu->actionTutorial(nullptr);  // the player leaves the hub with the download running
    host->stepFrames(1);            // the hub goes at the next frame
    ASSERT_EQ(hub(), nullptr);
    server.releaseAnswers();
    ASSERT_TRUE(waitForHttp());
    EXPECT_EQ(shared()->nCarType, 0);
    EXPECT_TRUE(messages().shown().empty()) << messages().shown()[0].message;
    EXPECT_EQ(key(SettingsKeys::kRearLeftCarFmt, 11), stored("RearLeftCar11.png"));
}
