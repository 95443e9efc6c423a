// Every C++ source file under a root (build folders and hidden folders left out), with its line
// count and its #include lines, each resolved to a file of the tree where the compiler would find it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct IncludeLine {
    int line = 0;
    std::string spelled;  // as written between the quotes or angle brackets
    bool angled = false;  // <...> rather than "..."
    std::string target;   // the tree file it resolves to, relative to the root; empty when outside
};

struct SourceFile {
    std::size_t lines = 0;
    std::vector<IncludeLine> includes;
};

class SourceTree {
public:
    // Reads every .h, .cpp and .cc below `root`; the build/ folder at
    // the root and folders starting with '.' are skipped.
    static SourceTree read(const std::filesystem::path& root);

    // Files by path relative to the root, '/'-separated.
    const std::map<std::string, SourceFile>& files() const { return m_files; }

private:
    std::string resolve(const std::string& from, const std::string& spelled, bool angled) const;

    std::map<std::string, SourceFile> m_files;
};
