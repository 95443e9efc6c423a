// The project's own tree keeps the layer order and the folder rules (LayerRules.cpp), has no include
// cycle, and every folder has its layer. The figures (upward includes, cycles, files and lines per
// folder) are printed by LayerFigures; scripts/layer-figures shows them.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "IncludeCycles.h"
#include "LayerRules.h"
#include "SourceTree.h"

namespace {

// The scan runs on the first call and is kept in a function-local static, so the tests of one
// process share a single read of the disk. TORVALO_SOURCE_DIR has to come from the build as the
// path of the source root.
const SourceTree& projectTree() {
    static const SourceTree tree = SourceTree::read(TORVALO_SOURCE_DIR);
    return tree;
}

// Takes any finding type whose str() gives its text, so rule violations and include cycles share
// it. Each finding becomes one indented line; an empty list gives an empty string.
template <typename Finding>
std::string listed(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& finding : findings) text += "  " + finding.str() + "\n";
    return text;
}

}  // namespace

// The findings are collected in full before the check, so one failing run lists every file that
// needs a layer instead of stopping at the first. The three cases below work the same way.
TEST(Layers, EveryFolderHasItsPlaceInTheLayerOrder) {
    const auto found = layers::unplacedFiles(projectTree());
    EXPECT_TRUE(found.empty()) << found.size() << " files outside the layer order:\n" << listed(found);
}

TEST(Layers, NoIncludeBreaksAFolderRule) {
    const auto found = layers::forbiddenIncludes(projectTree());
    EXPECT_TRUE(found.empty()) << found.size() << " includes break a folder rule:\n" << listed(found);
}

TEST(Layers, NoIncludePointsUpTheLayerOrder) {
    const auto found = layers::upwardIncludes(projectTree());
    EXPECT_TRUE(found.empty()) << found.size() << " includes point up a layer:\n" << listed(found);
}

TEST(Layers, NoIncludeCycleBetweenFiles) {
    const auto found = layers::includeCycles(projectTree());
    EXPECT_TRUE(found.empty()) << found.size() << " include cycles:\n" << listed(found);
}

// Also guards the other cases against passing on an empty or misread tree.
TEST(LayerFigures, ScanSeesTheWholeTree) {
    const SourceTree& tree = projectTree();
    struct Count {
        std::size_t files = 0, lines = 0, includes = 0;
    };
    std::map<std::string, Count> perFolder;
    std::size_t resolved = 0;
    for (const auto& [name, file] : tree.files()) {
        Count& count = perFolder[layers::folderOf(name)];
        ++count.files;
        count.lines += file.lines;
        count.includes += file.includes.size();
        // A target is empty when the include leads outside the tree, so this counts just the
        // includes that reach a project file.
        for (const IncludeLine& inc : file.includes) resolved += inc.target.empty() ? 0 : 1;
    }
    // The figures are printed before the checks below, so they are there to read even when a check
    // fails.
    std::printf("%-10s %5s %7s %8s\n", "folder", "files", "lines", "includes");
    Count total;
    for (const auto& [folder, count] : perFolder) {
        std::printf("%-10s %5zu %7zu %8zu\n", (folder.empty() ? "(root)" : folder).c_str(), count.files, count.lines,
                    count.includes);
        total.files += count.files;
        total.lines += count.lines;
        total.includes += count.includes;
    }
    std::printf("%-10s %5zu %7zu %8zu\n", "total", total.files, total.lines, total.includes);
    std::printf("includes into the tree: %zu\n", resolved);
    std::printf("includes that point up a layer: %zu\n", layers::upwardIncludes(tree).size());
    std::printf("includes that break a folder rule: %zu\n", layers::forbiddenIncludes(tree).size());
    std::printf("file include cycles: %zu\n", layers::includeCycles(tree).size());

    // Indexing the map adds a zero entry for a folder the scan did not meet, so the check fails
    // with 0 > 0 and names the folder. The table is already printed by then, so such an entry does
    // not show up in it.
    for (const char* folder : {"engine", "platform", "state", "menus", "app", "tests"})
        EXPECT_GT(perFolder[folder].files, 0u) << folder << "/ was not read";
    // The division is on whole numbers: with 10 includes the bound is 2, so at least 3 must
    // resolve. System and library headers stay unresolved, which is why the bound is well below
    // the total.
    EXPECT_GT(resolved, total.includes / 4) << "most project includes should resolve to tree files";
    const auto& ownFile = tree.files().find("tests/layers/LayerTest.cpp");
    ASSERT_NE(ownFile, tree.files().end()) << "the scan does not see this file";
    bool sawOwnHeader = false;
    // This file writes the header without a folder, so only the lookup beside the including file
    // can turn it into the full tree path.
    for (const IncludeLine& inc : ownFile->second.includes)
        sawOwnHeader = sawOwnHeader || inc.target == "tests/layers/SourceTree.h";
    EXPECT_TRUE(sawOwnHeader) << "an include beside the including file is not resolved";
}
