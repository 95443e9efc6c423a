// File search paths, the request log, whole-file reads and atomic writes, on real files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "engine/FileUtils.h"
#include "support/TempDir.h"

using tvo::FileUtils;

namespace {

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        files = FileUtils::getInstance();
        files->reset();
        root.write("first/shared.png", "from first");
        root.write("second/shared.png", "from second");
        root.write("second/only-second.txt", "second");
        root.write("rootfile.txt", "root");
        root.write("first/rootfile.txt", "first wins over root");
        files->setResourceRoot(root.str());
        files->setSearchPaths({"first", "second"});
    }
    void TearDown() override {
        files->setBeforeRenameHookForTests(nullptr);
        files->reset();
    }
    TempDir root;
    FileUtils* files = nullptr;
};

TEST_F(Files, SearchPathsAreTriedInOrderThenTheRoot) {
    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"shared.png", root.file("first/shared.png")},
        {"only-second.txt", root.file("second/only-second.txt")},
        {"rootfile.txt", root.file("first/rootfile.txt")},
        {"missing.png", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files->fullPathForFilename(c.name), c.expected);
    }
    files->setSearchPaths({"second", "first"});
    EXPECT_EQ(files->fullPathForFilename("shared.png"), root.file("second/shared.png"));
    files->setSearchPaths({});
    EXPECT_EQ(files->fullPathForFilename("rootfile.txt"), root.file("rootfile.txt"));
    // Absolute paths pass through only when they exist.
    EXPECT_EQ(files->fullPathForFilename(root.file("second/shared.png")), root.file("second/shared.png"));
    EXPECT_EQ(files->fullPathForFilename(root.file("nope.png")), "");
    // A directory is not a file.
    EXPECT_EQ(files->fullPathForFilename("first"), "");
}

TEST_F(Files, RequestLogRecordsEachNameOnceAndTheMissingOnes) {
    files->fullPathForFilename("shared.png");
    files->fullPathForFilename("missing-a.png");
    files->fullPathForFilename("shared.png");
    files->fullPathForFilename("missing-a.png");
    std::string out;
    EXPECT_FALSE(files->getContents("missing-b.plist", out));
    EXPECT_FALSE(files->isFileExist("probe-only.png"));  // probing is not a request

    EXPECT_EQ(files->requestedNames(), (std::vector<std::string>{"shared.png", "missing-a.png", "missing-b.plist"}));
    // A long run asks for the same pictures again and again: the log stays the size of the pack.
    for (int i = 0; i < 1000; ++i) files->fullPathForFilename(i % 2 ? "shared.png" : "missing-a.png");
    EXPECT_EQ(files->requestedNames().size(), 3u);
    EXPECT_EQ(files->missingNames(), (std::set<std::string>{"missing-a.png", "missing-b.plist"}));
    files->clearRequestLog();
    EXPECT_TRUE(files->requestedNames().empty());
    EXPECT_TRUE(files->missingNames().empty());
}

TEST_F(Files, ReadsWholeFilesByNameOrPath) {
    std::string out;
    ASSERT_TRUE(files->getContents("only-second.txt", out));
    EXPECT_EQ(out, "second");
    root.write("binary.bin", std::string("a\0b\xff", 4));
    EXPECT_EQ(files->getDataFromFile(root.file("binary.bin")), (std::vector<uint8_t>{'a', 0, 'b', 0xff}));
    EXPECT_TRUE(files->getDataFromFile("nothing-here").empty());
}

TEST_F(Files, WritableDirectoryIsCreatedAndEndsWithASlash) {
    std::string dir = root.file("data/nested");
    ASSERT_TRUE(files->setWritablePath(dir));
    EXPECT_EQ(files->getWritablePath(), dir + "/");
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}

TEST_F(Files, AtomicWriteReplacesWholeOrLeavesTheOldFile) {
    const std::string target = root.file("save.dat");
    ASSERT_TRUE(files->writeFileAtomically(target, "version 1", 9));
    EXPECT_EQ(root.read("save.dat"), "version 1");
    ASSERT_TRUE(files->writeFileAtomically(target, "v2", 2));
    EXPECT_EQ(root.read("save.dat"), "v2");
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));

    files->setBeforeRenameHookForTests([](const std::string&) { return false; });
    EXPECT_FALSE(files->writeFileAtomically(target, "v3", 2));
    EXPECT_EQ(root.read("save.dat"), "v2");
    files->setBeforeRenameHookForTests(nullptr);

    // A directory that does not exist: the write fails and says so.
    EXPECT_FALSE(files->writeFileAtomically(root.file("no/such/dir/file"), "x", 1));
}

TEST_F(Files, WrittenFilesAreTheUsersAloneEvenOverAWideLeftover) {
    const mode_t oldMask = ::umask(0);
    const std::string target = root.file("data/settings.json");
    root.write("data/settings.json.tmp", "left by a kill");
    ::chmod((target + ".tmp").c_str(), 0666);
    ASSERT_TRUE(files->writeFileAtomically(target, "secret", 6));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(root.read("data/settings.json"), "secret");
    ::umask(oldMask);

    // Without durable writes the write is still whole or nothing.
    files->setDurableWrites(false);
    ASSERT_TRUE(files->writeFileAtomically(target, "quick", 5));
    EXPECT_EQ(root.read("data/settings.json"), "quick");
    files->setBeforeRenameHookForTests([](const std::string&) { return false; });
    EXPECT_FALSE(files->writeFileAtomically(target, "lost", 4));
    EXPECT_EQ(root.read("data/settings.json"), "quick");
    files->reset();
    EXPECT_TRUE(files->durableWrites()) << "a reset brings durable writes back";

    std::string error;
    EXPECT_FALSE(files->writeFileAtomically(root.file("no/such/dir/file"), "x", 1, &error));
    EXPECT_NE(error.find("no/such/dir/file.tmp"), std::string::npos) << error;
}

TEST_F(Files, TheFolderIndexSeesFilesWrittenIntoASearchFolder) {
    EXPECT_EQ(files->fullPathForFilename("later.png"), "");
    // Written by the game into a folder it searches: found from then on.
    ASSERT_TRUE(files->writeFileAtomically(root.file("second/later.png"), "new", 3));
    EXPECT_EQ(files->fullPathForFilename("later.png"), root.file("second/later.png"));
    // Written elsewhere: the index stands (and answers without looking again).
    TempDir elsewhere;
    ASSERT_TRUE(files->writeFileAtomically(elsewhere.file("only-second.txt"), "x", 1));
    EXPECT_EQ(files->fullPathForFilename("only-second.txt"), root.file("second/only-second.txt"));
    // A name with a folder in it is looked up under each search folder.
    root.write("second/sub/deep.txt", "deep");
    EXPECT_EQ(files->fullPathForFilename("sub/deep.txt"), root.file("second/sub/deep.txt"));
    // A symbolic link to a file counts as the file; one to a folder does not.
    std::filesystem::create_symlink(root.file("rootfile.txt"), root.file("second/link.txt"));
    std::filesystem::create_directory_symlink(root.file("first"), root.file("second/folder-link"));
    files->setSearchPaths({"first", "second"});
    EXPECT_EQ(files->fullPathForFilename("link.txt"), root.file("second/link.txt"));
    EXPECT_EQ(files->fullPathForFilename("folder-link"), "");
}

}  // namespace
