/*
 * Walks a source folder on disk and builds a map from relative path to line count and include
 * lines. Reading takes two passes: the first collects the file names, the second reads each file
 * line by line and resolves its includes against those names. Resolution is a pure lookup in that
 * map and does not touch the disk, so an include of a skipped or absent file ends with an empty
 * target.
 */
#include "SourceTree.h"

#include <cctype>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Folders the build adds to the include path besides the source root (tests/ for the test helpers,
// tools/assetgen/ for the asset tests).
const char* const kExtraIncludeDirs[] = {"tests", "tools/assetgen"};

// The comparison is exact, so ".H" or ".hpp" files do not enter the tree.
bool isSource(const fs::path& file) {
    const std::string ext = file.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".cc";
}

// "build" is compared with the path relative to the root, so a nested folder such as tools/build
// is still read. The dot rule looks at the folder's own name and holds at any depth.
bool isSkippedFolder(const fs::path& root, const fs::path& dir) {
    const std::string name = dir.filename().string();
    return dir.lexically_relative(root) == "build" || (!name.empty() && name[0] == '.');
}

// Reads `#include "x"` or `#include <x>` (spaces allowed around '#'); false for any other line.
bool parseInclude(const std::string& text, std::string& spelled, bool& angled) {
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    };
    skipSpace();
    if (i >= text.size() || text[i] != '#') return false;
    ++i;
    skipSpace();
    // A longer word such as include_next gets past this test but is refused below, where a quote
    // or an angle bracket must follow.
    if (text.compare(i, 7, "include") != 0) return false;
    i += 7;
    skipSpace();
    if (i >= text.size() || (text[i] != '"' && text[i] != '<')) return false;
    angled = text[i] == '<';
    const std::size_t end = text.find(angled ? '>' : '"', i + 1);
    if (end == std::string::npos) return false;
    spelled = text.substr(i + 1, end - i - 1);
    return true;
}

}  // namespace

SourceTree SourceTree::read(const fs::path& root) {
    SourceTree tree;
    std::vector<std::pair<std::string, fs::path>> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Recursion has to be switched off before the iterator advances, or the walk would enter
        // the skipped folder.
        if (it->is_directory() && isSkippedFolder(root, it->path())) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && isSource(it->path()))
            found.emplace_back(it->path().lexically_relative(root).generic_string(), it->path());
    }
    // Every name is entered before any include is resolved. Otherwise a file that includes one
    // found later in the walk would get an empty target.
    for (const auto& entry : found) tree.m_files[entry.first];

    for (const auto& [name, path] : found) {
        SourceFile& file = tree.m_files[name];
        std::ifstream in(path);
        std::string text;
        while (std::getline(in, text)) {
            ++file.lines;
            IncludeLine inc;
            if (!parseInclude(text, inc.spelled, inc.angled)) continue;
            // The counter was raised before parsing, so line numbers start at 1.
            inc.line = static_cast<int>(file.lines);
            inc.target = tree.resolve(name, inc.spelled, inc.angled);
            file.includes.push_back(inc);
        }
    }
    return tree;
}

// Where the compiler looks: beside the including file (quoted form only), the source root, the extra
// include folders.
std::string SourceTree::resolve(const std::string& from, const std::string& spelled, bool angled) const {
    std::vector<fs::path> candidates;
    if (!angled) candidates.push_back(fs::path(from).parent_path() / spelled);
    candidates.push_back(fs::path(spelled));
    for (const char* dir : kExtraIncludeDirs) candidates.push_back(fs::path(dir) / spelled);
    // The first candidate in the tree wins, so the order above matters. Normalising makes the key
    // match: "../engine/Node.h" written in menus/a.cpp becomes "menus/../engine/Node.h" and then
    // "engine/Node.h".
    for (const fs::path& candidate : candidates) {
        const std::string name = candidate.lexically_normal().generic_string();
        if (m_files.count(name)) return name;
    }
    return {};
}
