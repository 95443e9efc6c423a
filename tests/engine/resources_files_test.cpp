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

TEST_F(Files, RequestLogRecordsEveryNameAndTheMissingOnes) {
    files->fullPathForFilename("shared.png");
    files->fullPathForFilename("missing-a.png");
    files->fullPathForFilename("shared.png");
    files->fullPathForFilename("missing-a.png");
    std::string out;
    EXPECT_FALSE(files->getContents("missing-b.plist", out));
    EXPECT_FALSE(files->isFileExist("probe-only.png"));  // probing is not a request

    EXPECT_EQ(files->requestedNames(), (std::vector<std::string>{"shared.png", "missing-a.png", "shared.png",
                                                                 "missing-a.png", "missing-b.plist"}));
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

}  // namespace
