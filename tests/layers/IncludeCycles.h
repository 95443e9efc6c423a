// Include cycles between files: each group of files that reach one another through includes, with
// one cycle through it spelled out.
#pragma once

#include <string>
#include <vector>

#include "SourceTree.h"

struct IncludeCycle {
    std::vector<std::string> files;  // every file of the group, sorted
    std::string path;                // "a.h:3 -> b.h:7 -> a.h": one cycle through the first file

    std::string str() const;
};

namespace layers {

std::vector<IncludeCycle> includeCycles(const SourceTree& tree);

}  // namespace layers
