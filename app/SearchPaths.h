// The resource folders searched, front to back, for every file name the game uses.
#pragma once

#include <string>
#include <vector>

const std::vector<std::string>& gameSearchPaths();
