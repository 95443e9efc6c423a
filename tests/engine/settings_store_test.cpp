// The settings store against real files in a temporary writable directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

using tvo::FileUtils;
using tvo::UserDefault;

namespace {

// Runs each test against the process-wide director, file and settings singletons, reset first and
// pointed at a temporary directory of the test's own, so what the store writes are real files.
// Most tests follow one path: set values, flush (or let a frame or lifecycle event do it), then
// call reload(), which drops memory and reads the file again as a restarted process would. Log
// lines are collected in logLines so that a test can check what a failure reported. Because the
// singletons outlive the fixture, whatever a test hooks into them has to be taken out again.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        tvo::Director::getInstance()->reset();
        UserDefault::getInstance()->reset();
        FileUtils::getInstance()->reset();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with store
        // still null. TearDown still runs then, which is why it goes through getInstance() and not
        // through store.
        ASSERT_TRUE(FileUtils::getInstance()->setWritablePath(dir.str()));
        // The sink captures this, so it has to be removed before the fixture is destroyed.
        // Installed this late, it leaves the lines of the resets above out of logLines.
        tvo::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        store = UserDefault::getInstance();
    }
    void TearDown() override {
        // A test's rename hook may capture its local variables by reference. Clearing it here
        // covers a test that an ASSERT ended before it could clear the hook itself.
        FileUtils::getInstance()->setBeforeRenameHookForTests(nullptr);
        UserDefault::getInstance()->reset();
        FileUtils::getInstance()->reset();
        // Removed last, so lines logged by the two resets still reach a live logLines.
        tvo::setLogSink(nullptr);
    }
    // Matches a part of any collected line, so tests depend on a key phrase and not on the whole
    // wording.
    bool logged(const std::string& part) const {
        for (const auto& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    // Destroyed after TearDown, so the directory still exists while the singletons are reset.
    TempDir dir;
    std::vector<std::string> logLines;
    // Borrowed from the singleton and never deleted here.
    UserDefault* store = nullptr;
};

TEST_F(SettingsStore, DefaultsForMissingKeysAndValuesReadBackAtOnce) {
    EXPECT_FALSE(store->getBoolForKey("b"));
    // The second read of the same key with another default shows that the first read did not store
    // its default. The hasKey check below proves the same for "s".
    EXPECT_TRUE(store->getBoolForKey("b", true));
    EXPECT_EQ(store->getIntegerForKey("i", 42), 42);
    EXPECT_FLOAT_EQ(store->getFloatForKey("f", -1.0f), -1.0f);
    EXPECT_EQ(store->getStringForKey("s", "none"), "none");
    EXPECT_FALSE(store->hasKey("s"));

    store->setBoolForKey("b", false);  // a stored false is not the default true
    store->setIntegerForKey("i", -7);
    store->setFloatForKey("f", 12.375f);
    // 0.1 has no exact binary form, and its nearest float differs from its nearest double. A store
    // that kept doubles as floats would fail the EXPECT_DOUBLE_EQ below.
    store->setDoubleForKey("d", 0.1);
    store->setStringForKey("s", "héllo \"quoted\"");
    EXPECT_FALSE(store->getBoolForKey("b", true));
    EXPECT_EQ(store->getIntegerForKey("i", 42), -7);
    EXPECT_FLOAT_EQ(store->getFloatForKey("f"), 12.375f);
    EXPECT_DOUBLE_EQ(store->getDoubleForKey("d"), 0.1);
    EXPECT_EQ(store->getStringForKey("s"), "héllo \"quoted\"");
    EXPECT_TRUE(store->isDirty());

    // After the delete the getter must fall back to the caller's default, 5, and not to the old
    // -7.
    store->deleteValueForKey("i");
    EXPECT_EQ(store->getIntegerForKey("i", 5), 5);
}

// A key that exists but holds another type is converted; the caller's default is only for a
// missing key. So "abc" read as an integer gives 0, not 99.
TEST_F(SettingsStore, GettersOfAnotherTypeConvert) {
    store->setIntegerForKey("int", 3);
    store->setFloatForKey("float", 2.75f);
    store->setStringForKey("numtext", "12abc");
    store->setStringForKey("one", "1");
    store->setStringForKey("word", "abc");
    store->setStringForKey("truetext", "TRUE");
    store->setBoolForKey("yes", true);
    store->setDoubleForKey("huge", 1e12);
    store->setFloatForKey("negative", -2.5f);

    struct Case {
        const char* key;
        bool asBool;
        int asInt;
        double asDouble;
        const char* asString;
    };
    // Fractions are cut toward zero: 2.75 gives 2 and -2.5 gives -2, not -3. A number beyond the
    // int range is clamped, so 1e12 gives 2147483647. Text gives its leading number, so "12abc" is
    // 12, while "TRUE" is true as a bool but 0 as a number.
    const Case cases[] = {
        {"int", true, 3, 3.0, "3"},           {"float", true, 2, 2.75, "2.75"},
        {"numtext", true, 12, 12.0, "12abc"}, {"one", true, 1, 1.0, "1"},
        {"word", false, 0, 0.0, "abc"},       {"truetext", true, 0, 0.0, "TRUE"},
        {"yes", true, 1, 1.0, "true"},        {"huge", true, std::numeric_limits<int>::max(), 1e12, "1e+12"},
        {"negative", true, -2, -2.5, "-2.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The default is the opposite of the expected answer, so a getter that wrongly fell back
        // to it would fail. The 99 and "default" below work the same way, as no row expects them.
        EXPECT_EQ(store->getBoolForKey(c.key, !c.asBool), c.asBool);
        EXPECT_EQ(store->getIntegerForKey(c.key, 99), c.asInt);
        EXPECT_DOUBLE_EQ(store->getDoubleForKey(c.key, 99), c.asDouble);
        EXPECT_EQ(store->getStringForKey(c.key, "default"), c.asString);
    }
}

TEST_F(SettingsStore, ValuesSurviveARestartWithTheirTypes) {
    store->setBoolForKey("flag", true);
    // The largest int. A detour through float would round it to 2147483648, which no longer fits.
    store->setIntegerForKey("count", 2147483647);
    store->setFloatForKey("time", 0.1f);
    // JSON has no literal for infinity, so the store must write it in a form of its own and turn
    // it back into a number on load.
    store->setFloatForKey("best", std::numeric_limits<float>::infinity());
    store->setStringForKey("turn", "1");
    store->setStringForKey("empty", "");
    ASSERT_TRUE(store->flush());
    EXPECT_FALSE(store->isDirty());

    store->reload();  // as a new process would read it
    EXPECT_TRUE(store->getBoolForKey("flag"));
    EXPECT_EQ(store->getIntegerForKey("count"), 2147483647);
    EXPECT_EQ(store->getFloatForKey("time"), 0.1f);  // exactly the float written
    EXPECT_TRUE(std::isinf(store->getFloatForKey("best")));
    EXPECT_EQ(store->getStringForKey("turn"), "1");
    EXPECT_TRUE(store->hasKey("empty"));
    // An empty string is a stored value, not a missing one, so the default "x" must not come back.
    EXPECT_EQ(store->getStringForKey("empty", "x"), "");
    // One entry for each of the six keys set above; nothing the store keeps for its own use may
    // show up as a key.
    EXPECT_EQ(store->allValues().size(), 6u);
}

// Every getter answers the same before and after a restart, whatever was stored.
TEST_F(SettingsStore, EveryGetterAnswersTheSameAfterARestart) {
    const double inf = std::numeric_limits<double>::infinity();
    // The setter is a closure because each row calls the setter of its own type.
    struct Stored {
        const char* key;
        std::function<void()> set;
    };
    // Values at the edges of what a text file can carry: the ends of the double range, the
    // smallest subnormal, the sign of zero, the non-finite numbers, and whole-number doubles that
    // could come back as integers. "nul" passes its length, 3, because the literal would otherwise
    // end at the zero byte. The text "inf" must stay a string although a real infinity is stored
    // beside it. The lowest int is written as a subtraction because 2147483648 does not fit in an
    // int.
    const Stored cases[] = {
        {"max", [&] { store->setDoubleForKey("max", std::numeric_limits<double>::max()); }},
        {"lowest", [&] { store->setDoubleForKey("lowest", std::numeric_limits<double>::lowest()); }},
        {"tiny", [&] { store->setDoubleForKey("tiny", std::numeric_limits<double>::denorm_min()); }},
        {"third", [&] { store->setDoubleForKey("third", 1.0 / 3.0); }},
        {"integral", [&] { store->setDoubleForKey("integral", 3.0); }},
        {"negzero", [&] { store->setDoubleForKey("negzero", -0.0); }},
        {"inf", [&] { store->setDoubleForKey("inf", inf); }},
        {"neginf", [&] { store->setDoubleForKey("neginf", -inf); }},
        {"nan", [&] { store->setDoubleForKey("nan", std::nan("")); }},
        {"float", [&] { store->setFloatForKey("float", 16777216.0f); }},
        {"floatfrac", [&] { store->setFloatForKey("floatfrac", 12.157999f); }},
        {"nul", [&] { store->setStringForKey("nul", std::string("a\0b", 3)); }},
        {"hexlike", [&] { store->setStringForKey("hexlike", "00ff"); }},
        {"text", [&] { store->setStringForKey("text", "inf"); }},
        {"int", [&] { store->setIntegerForKey("int", -2147483647 - 1); }},
    };
    // What each of the five typed getters says about one key, so that conversions are compared
    // along with the stored type.
    struct Answers {
        bool b;
        int i;
        float f;
        double d;
        std::string s;
    };
    // The defaults are the same on both sides of the restart. A key lost by the reload would
    // answer 7 or "?" and so differ from what was read before.
    auto read = [&](const char* key) {
        return Answers{store->getBoolForKey(key, false), store->getIntegerForKey(key, 7), store->getFloatForKey(key, 7),
                       store->getDoubleForKey(key, 7), store->getStringForKey(key, "?")};
    };
    // Plain == is wrong here in two ways: NaN never equals itself, and 0.0 == -0.0 holds. So NaN
    // is matched by isnan, and equal numbers must also agree in sign bit: same(-0.0, 0.0) is
    // false.
    auto same = [](double a, double b) {
        return std::isnan(a) ? std::isnan(b) : (a == b && std::signbit(a) == std::signbit(b));
    };
    std::vector<Answers> before;
    // All values are set first and share one flush and one reload, so each must also survive
    // beside the others in the same file. The answers in before keep the order of cases, which
    // lets the loop below pair them by index.
    for (const auto& c : cases) {
        c.set();
        before.push_back(read(c.key));
    }
    ASSERT_TRUE(store->flush());
    store->reload();
    for (size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(cases[n].key);
        Answers after = read(cases[n].key);
        EXPECT_EQ(after.b, before[n].b);
        EXPECT_EQ(after.i, before[n].i);
        EXPECT_TRUE(same(after.f, before[n].f)) << after.f << " vs " << before[n].f;
        EXPECT_TRUE(same(after.d, before[n].d)) << after.d << " vs " << before[n].d;
        EXPECT_EQ(after.s, before[n].s);
    }
    // The comparison above would also pass if a value were damaged in the same way before and
    // after, so these two are checked against the original.
    EXPECT_EQ(store->getStringForKey("nul"), std::string("a\0b", 3));
    EXPECT_EQ(store->getDoubleForKey("max"), std::numeric_limits<double>::max());
}

TEST_F(SettingsStore, TheReservedTypesMemberIsNotAKey) {
    // Setting the reserved name has no effect that a caller can see: hasKey stays false.
    store->setIntegerForKey("#types", 1);
    EXPECT_FALSE(store->hasKey("#types"));
    store->setDoubleForKey("d", 2.0);
    ASSERT_TRUE(store->flush());
    store->reload();
    // Only "d" counts. Whatever the file holds under the reserved name is not handed out as a
    // setting after the reload.
    EXPECT_EQ(store->allValues().size(), 1u);
}

TEST_F(SettingsStore, ASettingsFileThatIsADirectoryReadsAsEmpty) {
    std::filesystem::create_directory(dir.file(UserDefault::fileName()));
    store->reload();
    EXPECT_TRUE(store->allValues().empty());
    // This case has a message of its own, apart from those for a missing file and a corrupt one.
    EXPECT_TRUE(logged("not a regular file"));
    EXPECT_EQ(store->getIntegerForKey("a", 4), 4);
}

// On Linux a directory can be opened for reading and only the read itself fails, so a successful
// open does not prove there is a file to read.
TEST_F(SettingsStore, TheFileReaderTreatsADirectoryAsUnreadable) {
    std::filesystem::create_directory(dir.file("folder.png"));
    // Filled beforehand to show that a failed read clears the output, so a caller that ignores the
    // result does not go on with old contents.
    std::string out = "stale";
    EXPECT_FALSE(FileUtils::getInstance()->getContents(dir.file("folder.png"), out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(FileUtils::getInstance()->getDataFromFile(dir.file("folder.png")).empty());
}

TEST_F(SettingsStore, UnflushedChangesAreLostOnRestartButTheFrameStepWritesThem) {
    store->setIntegerForKey("a", 1);
    // Reload throws away what was not flushed, as the end of the process would.
    store->reload();
    EXPECT_FALSE(store->hasKey("a"));

    store->setIntegerForKey("a", 2);
    tvo::Director::getInstance()->mainLoop(1.0f / 60);  // the end of the frame writes the store
    EXPECT_FALSE(store->isDirty());
    store->reload();
    EXPECT_EQ(store->getIntegerForKey("a"), 2);
}

TEST_F(SettingsStore, ChangesInTheBackgroundAndAtExitReachTheDisk) {
    // beforeSet brings the director into the state in which the value changes; afterSet is the
    // event that must get the change to disk.
    struct Case {
        const char* name;
        std::function<void()> beforeSet, afterSet;
    };
    auto* director = tvo::Director::getInstance();
    auto nothing = [] {};
    const Case cases[] = {
        {"going to the background stops the animation", nothing, [director] { director->stopAnimation(); }},
        {"a change in the background, then a host tick", [director] { director->stopAnimation(); },
         [director] {
             // With the animation stopped the host's tick runs no frame, yet it must still write
             // the store, or a change made in the background would wait in memory.
             director->mainLoop(1.0f / 60);
             EXPECT_EQ(director->getFrameCount(), 0u);  // still no frame ran
         }},
        {"the engine's end", nothing, [director] { director->end(); }},
    };
    int value = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the stopped or ended state the previous case left, and puts the frame count back
        // to 0 for the check in the second case.
        director->reset();
        c.beforeSet();
        // A new number for each case (1, 2, 3), because the file still holds the previous one.
        // With a repeated value a write that never happened would go unnoticed.
        store->setIntegerForKey("a", ++value);
        c.afterSet();
        EXPECT_FALSE(store->isDirty());
        store->reload();  // what a restart reads
        EXPECT_EQ(store->getIntegerForKey("a"), value);
    }
    director->startAnimation();
}

TEST_F(SettingsStore, SettingTheSameValueAgainDoesNotDirtyTheStore) {
    store->setStringForKey("k", "v");
    ASSERT_TRUE(store->flush());
    // The setter compares with the value it holds, so code may set the same value every frame
    // without causing a disk write.
    store->setStringForKey("k", "v");
    EXPECT_FALSE(store->isDirty());
    store->setStringForKey("k", "w");
    EXPECT_TRUE(store->isDirty());
}

TEST_F(SettingsStore, ACrashBetweenWriteAndRenameKeepsTheOldFile) {
    store->setStringForKey("user_name", "old");
    ASSERT_TRUE(store->flush());
    const std::string before = dir.read(UserDefault::fileName());

    std::string tempSeen;
    // The hook runs when the temporary file is complete but not yet renamed over the settings
    // file. Returning false stops there, and flush() reports the failure.
    FileUtils::getInstance()->setBeforeRenameHookForTests([&](const std::string& temp) {
        tempSeen = temp;
        return false;  // the process dies here
    });
    store->setStringForKey("user_name", "new");
    EXPECT_FALSE(store->flush());
    EXPECT_TRUE(store->isDirty());  // not written: the next frame tries again
    // Fails when the hook never ran; the checks below would then say nothing about the rename.
    ASSERT_FALSE(tempSeen.empty());
    EXPECT_TRUE(std::filesystem::exists(tempSeen));  // the half-done write is only the temporary file
    EXPECT_EQ(dir.read(UserDefault::fileName()), before);

    FileUtils::getInstance()->setBeforeRenameHookForTests(nullptr);
    // Also drops the unsaved "new" from memory, so what is read next can only come from the file.
    store->reload();  // restart after the crash
    EXPECT_EQ(store->getStringForKey("user_name"), "old");

    store->setStringForKey("user_name", "newer");  // a later write replaces the stale temporary file
    ASSERT_TRUE(store->flush());
    store->reload();
    EXPECT_EQ(store->getStringForKey("user_name"), "newer");
}

TEST_F(SettingsStore, CorruptOrWrongFilesReadAsEmptyAndAreLogged) {
    // In order: an object cut short, plain text, valid JSON whose top level is not an object,
    // bytes that are not text (with the length given because the first is zero), and an empty
    // file.
    const std::string bad[] = {"{\"a\": 1,", "not json at all", "[1, 2, 3]", std::string("\0\xff\xfe", 3), ""};
    for (const auto& content : bad) {
        SCOPED_TRACE(content);
        // Otherwise the "corrupt" line of the previous content would satisfy the check for this
        // one.
        logLines.clear();
        dir.write(UserDefault::fileName(), content);
        store->reload();
        EXPECT_TRUE(store->allValues().empty());
        // The first content does hold "a": 1 before it breaks off. Getting 9 shows that nothing is
        // salvaged from a file that fails to parse.
        EXPECT_EQ(store->getIntegerForKey("a", 9), 9);
        EXPECT_TRUE(logged("corrupt"));
    }
    // The corrupt file is kept aside; a new write goes through.
    EXPECT_TRUE(std::filesystem::exists(dir.file(std::string(UserDefault::fileName()) + ".corrupt")));
    store->setIntegerForKey("a", 1);
    ASSERT_TRUE(store->flush());
    store->reload();
    EXPECT_EQ(store->getIntegerForKey("a"), 1);
}

TEST_F(SettingsStore, MissingFileIsLoggedAndUnsupportedEntriesAreSkipped) {
    // Nothing has been written to the new directory yet, so this load finds no file.
    store->reload();
    EXPECT_TRUE(logged("does not exist"));
    // Objects, arrays and null have no setting type. They are dropped one by one and do not make
    // the whole file count as corrupt, so "ok" is still read.
    dir.write(UserDefault::fileName(), R"({"ok": "yes", "nested": {"x": 1}, "list": [1], "nothing": null})");
    store->reload();
    EXPECT_EQ(store->allValues().size(), 1u);
    EXPECT_EQ(store->getStringForKey("ok"), "yes");
}

TEST_F(SettingsStore, WithoutAWritableDirectoryItKeepsValuesInMemory) {
    FileUtils::getInstance()->setWritablePath("");
    store->reset();
    store->setIntegerForKey("a", 3);
    // The failure is reported by the result alone; the value stays readable for the rest of the
    // run.
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(store->getIntegerForKey("a"), 3);
}

// The permission bits without the file type: a regular file's 0100600 becomes 0600. A path that
// cannot be read gives 0, which equals none of the expected modes, so a missing file fails the
// check too.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(SettingsStore, AFullDiskIsLoggedOnceAndTriedAgainLessAndLessOften) {
    store->setStringForKey("kept", "before");
    ASSERT_TRUE(store->flush());
    const std::string before = dir.read(UserDefault::fileName());
    // At 200 characters the new contents are far larger than the limit of 16 set below, so the
    // write cannot fit.
    store->setStringForKey("reg_id", std::string(200, 'r'));
    logLines.clear();
    FileSizeLimit full(16);
    ASSERT_TRUE(full.active());

    // Ten seconds of frames: each frame ends with flushIfDirty, as the director's loop does.
    int tries = 0;
    for (int frame = 0; frame < 600; ++frame) {
        // Read before the call, because flushIfDirty changes the count. A frame that starts with
        // no wait left is one that really tries to write.
        const bool waiting = store->framesBeforeRetry() > 0;
        store->flushIfDirty();
        if (!waiting) ++tries;
    }
    // The bound holds only if the gap grows: a fixed gap of 30 frames would already give about 20
    // tries in 600 frames.
    EXPECT_LE(tries, 12) << "every frame tried the write again";
    EXPECT_LE(store->framesBeforeRetry(), UserDefault::kMaxRetryGapFrames);
    EXPECT_EQ(logLines.size(), 1u) << "one line for the whole run of failures";
    EXPECT_TRUE(logged("cannot write the settings"));
    EXPECT_TRUE(store->isDirty());
    EXPECT_EQ(dir.read(UserDefault::fileName()), before) << "the old file stays whole";
    EXPECT_EQ(store->getStringForKey("reg_id"), std::string(200, 'r')) << "memory keeps the new value";

    // Room again: the next try (at most one gap later) writes it; a flush (background) needs no wait.
    full.room();
    // One turn more than the longest gap, for the waiting frames and then the try itself. The loop
    // ends as soon as the store is clean, and the check below fails if it never was.
    for (int frame = 0; frame <= UserDefault::kMaxRetryGapFrames && store->isDirty(); ++frame) store->flushIfDirty();
    EXPECT_FALSE(store->isDirty());
    store->reload();
    EXPECT_EQ(store->getStringForKey("reg_id"), std::string(200, 'r'));

    FileSizeLimit fullAgain(16);
    // A failure after a success starts a new wait, which the flush() below has to pass over.
    store->setIntegerForKey("a", 1);
    EXPECT_FALSE(store->flushIfDirty());
    EXPECT_GT(store->framesBeforeRetry(), 0);
    fullAgain.room();
    EXPECT_TRUE(store->flush()) << "going to the background writes at once, whatever the wait";
    // A successful write also ends the wait, so the next change is not held back by old failures.
    EXPECT_EQ(store->framesBeforeRetry(), 0);
}

TEST_F(SettingsStore, FilesAreTheUsersAloneWhateverTheUmask) {
    // With a mask of 0 the system removes no permission bits, so the tight modes seen below can
    // only come from the engine itself. The mask belongs to the whole process and is put back at
    // the end.
    const mode_t oldMask = ::umask(0);
    // An older build's directory and file, readable by everyone.
    TempDir old("settings-modes");
    const std::string data = old.file("data");
    std::filesystem::create_directory(data);
    ::chmod(data.c_str(), 0755);
    old.write("data/UserDefault.json", R"({"reg_id": "device-secret"})");
    ::chmod((data + "/UserDefault.json").c_str(), 0644);
    old.write("data/car7.png", "picture");
    ::chmod((data + "/car7.png").c_str(), 0666);

    ASSERT_TRUE(FileUtils::getInstance()->setWritablePath(data));
    // Choosing the directory tightens it and the files already in it: 0755 becomes 0700, and 0644
    // and 0666 become 0600. The directory keeps its execute bit, without which the owner could not
    // open files in it.
    EXPECT_EQ(modeOf(data), 0700u);
    EXPECT_EQ(modeOf(data + "/UserDefault.json"), 0600u) << "tightened before anything is written";
    EXPECT_EQ(modeOf(data + "/car7.png"), 0600u);
    // Makes the store drop what it held for the fixture's directory and read the one just chosen.
    store->reset();
    EXPECT_EQ(store->getStringForKey("reg_id"), "device-secret");
    store->setStringForKey("user_name", "ana");
    ASSERT_TRUE(store->flush());
    // Checked again because a flush renames a new file into place, and that file brings its own
    // mode instead of taking over the old one's.
    EXPECT_EQ(modeOf(data + "/UserDefault.json"), 0600u);

    // A corrupt file kept aside is as private as the file it was.
    old.write("data/UserDefault.json", "{broken");
    store->reload();
    EXPECT_EQ(modeOf(data + "/UserDefault.json.corrupt"), 0600u);

    // A new directory and the parents made for it.
    const std::string fresh = old.file("new/deeper/data");
    ASSERT_TRUE(FileUtils::getInstance()->setWritablePath(fresh));
    EXPECT_EQ(modeOf(old.file("new")), 0700u);
    EXPECT_EQ(modeOf(fresh), 0700u);
    store->reset();
    store->setBoolForKey("b", true);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(modeOf(fresh + "/UserDefault.json"), 0600u);
    ::umask(oldMask);
}

TEST_F(SettingsStore, AnUnchangedStoreIsNotWrittenAgain) {
    store->setIntegerForKey("a", 1);
    ASSERT_TRUE(store->flush());
    int written = 0;
    // Counts real replacements of the file, which isDirty() and the result of a flush cannot show.
    FileUtils::getInstance()->setFileReplacedHook([&](const std::string&) { ++written; });
    store->setIntegerForKey("a", 2);
    store->setIntegerForKey("a", 1);  // back to what the file holds
    // True means that nothing is left to save, not that something was written: the contents equal
    // those of the file, so the write is skipped.
    EXPECT_TRUE(store->flushIfDirty());
    EXPECT_EQ(written, 0);
    // Shows that the counter does work, so the 0 above was not caused by a hook that never runs.
    store->setIntegerForKey("a", 3);
    EXPECT_TRUE(store->flushIfDirty());
    EXPECT_EQ(written, 1);
    store->reset();  // a restart reads the file; flushing what it read writes nothing
    store->flush();
    EXPECT_EQ(written, 1);
    // The hook refers to the local written, which goes away when the test returns.
    FileUtils::getInstance()->setFileReplacedHook(nullptr);
    EXPECT_EQ(store->getIntegerForKey("a"), 3);
}

}  // namespace
