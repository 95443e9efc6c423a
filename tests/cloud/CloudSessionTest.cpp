/*
 * Checks how the sign-in token is kept: in a single file in the writable directory, with a copy
 * cached in memory. The fixture points the process-wide FileUtils at a temporary directory and
 * drops the cached copy, so a test begins like a new start of the game. The tests then switch
 * between the session's own calls and looking at the file directly. Where they check what is read
 * from disk, they drop the cache first, as token() could otherwise answer from memory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "cloud/CloudSession.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "support/TempDir.h"

using tvo::cloud::CloudSession;

namespace {

// A writable directory of its own, and the session as a freshly started game sees it.
struct CloudSessionTest : ::testing::Test {
    TempDir dir;
    std::string previous;
    void SetUp() override {
        previous = tvo::FileUtils::getInstance()->getWritablePath();
        tvo::FileUtils::getInstance()->setWritablePath(dir.str());
        CloudSession::forgetCachedForTesting();
    }
    void TearDown() override {
        // Has to run while the path still points at the temporary directory, so that it removes
        // the token there and not one in the previous directory.
        CloudSession::clear();
        tvo::UserDefault::getInstance()->reset();
        tvo::FileUtils::getInstance()->setWritablePath(previous);
        CloudSession::forgetCachedForTesting();
    }
    std::string file() const { return dir.file(CloudSession::kFileName); }
    // Gives the permission bits without the file type, or 0 when the file is missing, which no
    // check against 0600 accepts.
    mode_t mode() const {
        struct stat st {};
        return ::stat(file().c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
    }
};

const std::string kToken = "3f9a0c7e2b1d4e5f6a7b8c9d0e1f2a3b4c5d6e7f8091a2b3c4d5e6f708192a3b";

}  // namespace

TEST_F(CloudSessionTest, TokenSurvivesARestartInAFileOnlyTheUserCanRead) {
    EXPECT_EQ(CloudSession::token(), "");
    ::umask(0);  // even a permissive umask gives a private file
    ASSERT_TRUE(CloudSession::store(kToken));
    ::umask(022);
    EXPECT_EQ(CloudSession::token(), kToken);
    EXPECT_EQ(dir.read(CloudSession::kFileName), kToken);
    EXPECT_EQ(mode(), 0600u);
    EXPECT_FALSE(std::filesystem::exists(file() + ".tmp"));

    CloudSession::forgetCachedForTesting();  // a new start of the game
    EXPECT_EQ(CloudSession::token(), kToken);

    // The session file is the only place that holds it (not the settings store).
    tvo::UserDefault::getInstance()->reload();
    // Writes a setting so that the store has something to put on disk for the search below.
    tvo::UserDefault::getInstance()->setStringForKey("some_key", "x");
    tvo::UserDefault::getInstance()->flush();
    for (const auto& entry : std::filesystem::directory_iterator(dir.str())) {
        if (entry.path().filename() == CloudSession::kFileName) continue;
        std::ifstream in(entry.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find(kToken), std::string::npos) << entry.path();
    }

    CloudSession::clear();
    EXPECT_EQ(CloudSession::token(), "");
    EXPECT_FALSE(std::filesystem::exists(file()));
    CloudSession::forgetCachedForTesting();
    EXPECT_EQ(CloudSession::token(), "");
}

TEST_F(CloudSessionTest, ANewTokenReplacesTheOldAndAWiderFileIsNarrowed) {
    ASSERT_TRUE(CloudSession::store(kToken));
    ASSERT_TRUE(CloudSession::store("abc"));
    // The new token is shorter than the old one, so this also shows that no tail of the old text
    // remains.
    EXPECT_EQ(dir.read(CloudSession::kFileName), "abc");
    ::chmod(file().c_str(), 0644);
    CloudSession::forgetCachedForTesting();
    EXPECT_EQ(CloudSession::token(), "abc");
    // Nothing but token() ran since the chmod, so reading the file is what narrows it from 0644 to
    // 0600.
    EXPECT_EQ(mode(), 0600u);
}

TEST_F(CloudSessionTest, MalformedTokensAreNeitherStoredNorRead) {
    // The 513 characters are one more than the longest accepted text, as the 512 in the last check
    // shows. A refused token must also leave the stored one in place.
    const std::string bad[] = {"", "abc\r\nX-Evil: 1", "has space", std::string(513, 'a'), "t\xC3\xA9"};
    ASSERT_TRUE(CloudSession::store(kToken));
    for (const std::string& token : bad) {
        EXPECT_FALSE(CloudSession::store(token)) << token.substr(0, 20);
        EXPECT_EQ(CloudSession::token(), kToken);
    }
    // A file that was tampered with reads as signed out.
    for (const std::string& contents : {std::string("abc\nX-Evil: 1"), std::string(100000, 'a')}) {
        dir.write(CloudSession::kFileName, contents);
        CloudSession::forgetCachedForTesting();
        EXPECT_EQ(CloudSession::token(), "");
    }
    EXPECT_TRUE(CloudSession::isTokenText(std::string(512, 'a')));
}

TEST_F(CloudSessionTest, AnotherWritableDirectoryIsAnotherDevice) {
    ASSERT_TRUE(CloudSession::store(kToken));
    TempDir other;
    tvo::FileUtils::getInstance()->setWritablePath(other.str());
    // The cache is not dropped here on purpose: changing the directory alone must keep the cached
    // token from being used.
    EXPECT_EQ(CloudSession::token(), "");
    tvo::FileUtils::getInstance()->setWritablePath(dir.str());
    EXPECT_EQ(CloudSession::token(), kToken);
}
