// The save file "save": its exact bytes, short and empty files, the fields kept as read,
// and the replacement that never loses the old file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "AppTestSupport.h"
#include "engine/Log.h"
#include "runtime/bots/StopBot.h"
#include "runtime/host/GameHost.h"
#include "support/FileSizeLimit.h"

using apptest::readBytes;
using apptest::writeBytes;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Little-endian writers at the offsets of the file layout, independent of the code under test.
void putI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}
void putF32(std::vector<uint8_t>& b, size_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    putI32(b, at, static_cast<int32_t>(bits));
}

// The bytes of a fresh install: 29 empty times (fields 1 to 5), sound on, everything else 0.
std::vector<uint8_t> freshInstallBytes() {
    std::vector<uint8_t> b(785, 0);
    for (size_t at = 0; at < 112; at += 4) putF32(b, at, kInf);
    b[716] = 1;
    return b;
}

class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override { apptest::freshProcess(); }
    void TearDown() override { apptest::freshProcess(); }
    std::string savePath() const { return dir.path("save"); }
    apptest::TempWritableDir dir;
};

TEST_F(SaveFileTest, FreshInstallWritesTheDefaultRecordByteForByte) {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    shared->loadValuesFromSaveFile();
    shared->saveValuesFromSaveFile();

    const std::vector<uint8_t> bytes = readBytes(savePath());
    ASSERT_EQ(bytes.size(), 785u);
    const uint8_t emptyTime[4] = {0x00, 0x00, 0x80, 0x7F};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(0, std::memcmp(&bytes[i * 4], emptyTime, 4)) << "time " << i;
    EXPECT_EQ(bytes, freshInstallBytes());

    // Saving again changes nothing.
    shared->saveValuesFromSaveFile();
    EXPECT_EQ(readBytes(savePath()), bytes);
    EXPECT_FALSE(std::filesystem::exists(savePath() + ".tmp"));
}

TEST_F(SaveFileTest, ChangesLandAtTheirOffsetsUnaligned) {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    shared->loadValuesFromSaveFile();
    shared->maComponentTimes[5] = 0.75f;  // reaction
    shared->maPitStopTimes[0] = 12.5f;
    shared->maPitStopTimes[9] = 99.0f;
    shared->maPitStopTimes[10] = 1.0f;        // not saved
    ASSERT_TRUE(shared->unlockCarNumber(3));  // saves; also makes car 3 the chosen car and new
    shared->bIsSoundOn = false;
    shared->bIsFirstPlay = true;
    shared->nCompletedPit = -2;
    shared->nGCWin = 0x01020304;
    shared->bSkillGasDone = true;
    shared->bSkillTiresDone = true;
    shared->nNightRacer = 77;  // loaded only, never saved
    shared->saveValuesFromSaveFile();

    std::vector<uint8_t> expected = freshInstallBytes();
    putF32(expected, 20, 0.75f);
    putF32(expected, 24, 12.5f);
    putF32(expected, 60, 99.0f);
    putI32(expected, 112, 3);  // maUnlockedcars[0]
    putI32(expected, 312, 3);  // maNewCars[0]
    putI32(expected, 712, 3);  // nCarType
    expected[716] = 0;
    expected[717] = 1;
    putI32(expected, 758, -2);
    putI32(expected, 762, 0x01020304);
    expected[766] = 1;  // bSkillGasDone
    expected[768] = 1;  // bSkillTiresDone (after bSkillJackDone in the file)
    EXPECT_EQ(readBytes(savePath()), expected);
}

TEST_F(SaveFileTest, FieldsTheGameNeverCopiesAreWrittenBackAsRead) {
    std::vector<uint8_t> file = freshInstallBytes();
    putI32(file, 512, 9);      // maCarsDone[0]
    putF32(file, 718, 31.5f);  // bestOnlineScores[0], unaligned
    putI32(file, 746, 4);      // nPit11Secs3InARow
    putI32(file, 769, 5);      // nCarP1
    putI32(file, 773, 6);      // nCarP2
    putI32(file, 777, 8);      // nNightRacer
    putI32(file, 781, 2);      // nNextScene
    writeBytes(savePath(), file);

    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    shared->loadValuesFromSaveFile();
    EXPECT_EQ(shared->nNightRacer, 8);
    EXPECT_EQ(shared->nNextScene, 0) << "the scene request is not taken from the file";
    EXPECT_EQ(shared->nPit11Secs3InARow, 0) << "streaks belong to the current run";
    EXPECT_FALSE(shared->isNightRacer());
    shared->nNightRacer = 1;
    shared->saveValuesFromSaveFile();
    EXPECT_EQ(readBytes(savePath()), file);
}

TEST_F(SaveFileTest, ShortAndEmptyFilesKeepDefaultsForWhatTheyDoNotCover) {
    struct Case {
        size_t length;
        bool componentTimesRead;
        bool pitStopTimesRead;
    };
    const Case cases[] = {
        {0, false, false}, {10, false, false}, {24, true, false}, {63, true, false}, {64, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        apptest::freshProcess();
        std::vector<uint8_t> full = freshInstallBytes();
        for (size_t at = 0; at < 64; at += 4) putF32(full, at, 10.0f + at);
        full[716] = 0;  // sound off, beyond every short file
        full.resize(c.length);
        writeBytes(savePath(), full);

        ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
        shared->loadValuesFromSaveFile();
        EXPECT_EQ(shared->maComponentTimes[0], c.componentTimesRead ? 10.0f : kInf);
        EXPECT_EQ(shared->maComponentTimes[5], c.componentTimesRead ? 30.0f : kInf);
        EXPECT_EQ(shared->maPitStopTimes[0], c.pitStopTimesRead ? 34.0f : kInf);
        EXPECT_TRUE(shared->bIsSoundOn);
        EXPECT_EQ(shared->nCarType, 0);
        EXPECT_EQ(shared->maUnlockedcars[0], 0);
    }
}

TEST_F(SaveFileTest, RestartKeepsTheTenSavedTotalsAndEmptiesSlotsElevenToTwentyFive) {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    shared->loadValuesFromSaveFile();
    for (int i = 0; i < 25; ++i) shared->maPitStopTimes[i] = 10.0f + i;
    shared->saveValuesFromSaveFile();

    apptest::freshProcess();
    shared->loadValuesFromSaveFile();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(shared->maPitStopTimes[i], 10.0f + i) << i;
    for (int i = 10; i < 25; ++i) EXPECT_EQ(shared->maPitStopTimes[i], kInf) << i;

    // The loading scene loads again within one run: memory beyond slot 10 is emptied too.
    shared->maPitStopTimes[20] = 1.0f;
    shared->loadValuesFromSaveFile();
    EXPECT_EQ(shared->maPitStopTimes[20], kInf);
}

TEST_F(SaveFileTest, AFailedWriteKeepsTheOldFileAndTheNextSaveTriesAgain) {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    shared->loadValuesFromSaveFile();
    shared->nCarType = 4;
    shared->saveValuesFromSaveFile();
    const std::vector<uint8_t> before = readBytes(savePath());

    // A directory where the temporary file would go makes the write fail before "save" is touched.
    std::filesystem::create_directory(savePath() + ".tmp");
    shared->nCarType = 5;
    shared->saveValuesFromSaveFile();
    EXPECT_FALSE(ZUV_SaveAndroid::Inst()->saveGame());
    EXPECT_EQ(readBytes(savePath()), before);
    EXPECT_EQ(shared->nCarType, 5) << "memory keeps the new value";

    std::filesystem::remove(savePath() + ".tmp");
    shared->saveValuesFromSaveFile();
    apptest::freshProcess();
    shared->loadValuesFromSaveFile();
    EXPECT_EQ(shared->nCarType, 5);
}

TEST_F(SaveFileTest, TheFileIsReadOncePerProcess) {
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    shared->loadValuesFromSaveFile();
    std::vector<uint8_t> other = freshInstallBytes();
    putI32(other, 712, 6);
    writeBytes(savePath(), other);
    shared->loadValuesFromSaveFile();
    EXPECT_EQ(shared->nCarType, 0) << "later loads copy the in-memory record";
}

// A stop played to its results while the disk is full: the progress stays in memory, and once
// there is room it reaches the save file when the game goes to the background (a phone may kill
// it there), not only at the next stop or at exit.
TEST(SaveFileDiskFull, AStopFinishedOnAFullDiskIsSavedOnGoingToTheBackground) {
    std::vector<std::string> lines;
    tvo::setLogSink([&](const std::string& line) { lines.push_back(line); });
    tvo::runtime::GameHost host;
    ASSERT_TRUE(host.isBooted());
    apptest::freshProcess();
    const std::string path = ZUV_SaveAndroid::savePath();
    {
        FileSizeLimit full(64);
        ASSERT_TRUE(full.active());
        tvo::runtime::StopBot bot(host, {});
        ASSERT_TRUE(bot.run()) << bot.report().error;
        ASSERT_EQ(bot.report().ending, "results");
        const std::string wanted = ZUV_SaveAndroid::encode();
        const std::vector<uint8_t> onDisk = apptest::readBytes(path);
        EXPECT_NE(std::string(onDisk.begin(), onDisk.end()), wanted) << "nothing could be written";
        EXPECT_TRUE(ZUV_SaveAndroid::isSavePending());

        full.room();
        host.background();
        const std::vector<uint8_t> saved = apptest::readBytes(path);
        EXPECT_EQ(std::string(saved.begin(), saved.end()), wanted);
        EXPECT_FALSE(ZUV_SaveAndroid::isSavePending());
        host.foreground();
    }
    int saveLines = 0, settingsLines = 0;
    for (const std::string& line : lines) {
        saveLines += line.find("SAVE: cannot write") != std::string::npos;
        settingsLines += line.find("SETTINGS: cannot write") != std::string::npos;
    }
    EXPECT_EQ(saveLines, 1);
    EXPECT_EQ(settingsLines, 1) << "a whole stop on a full disk logs the settings failure once";
    tvo::setLogSink(nullptr);
    apptest::freshProcess();
}

}  // namespace
