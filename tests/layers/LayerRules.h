// The layer order and the folder rules of the tree (tables in LayerRules.cpp), and the checks that
// find the includes breaking them.
#pragma once

#include <string>
#include <vector>

#include "SourceTree.h"

struct Violation {
    std::string file;
    int line = 0;
    std::string included;  // as written: "menus/iphoneMainMenu.h" or <SDL.h>
    std::string why;

    // "engine/Node.cpp:12: #include "menus/iphoneMainMenu.h": engine/ includes nothing outside engine/"
    std::string str() const;
};

namespace layers {

// The top folder of a tree path ("platform" for "platform/jni/JniBridge.cpp"); empty for a root file.
std::string folderOf(const std::string& path);

// The folder's place in the layer order, lowest 0; -1 when the table does not place it.
int layerOf(const std::string& folder);

// Files in a folder the layer table does not place (a new folder must be given its layer).
std::vector<Violation> unplacedFiles(const SourceTree& tree);

// Includes that break a folder rule; `why` is the rule's text.
std::vector<Violation> forbiddenIncludes(const SourceTree& tree);

// Includes into a higher layer than the including file's.
std::vector<Violation> upwardIncludes(const SourceTree& tree);

}  // namespace layers
