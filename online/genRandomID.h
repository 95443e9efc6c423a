// A new match id.
#pragma once

#include <string>

// Ten capital letters A to Z, each drawn uniformly from the system's cryptographic random source, so
// two matches created at the same moment on any devices get different ids.
std::string genRandomID();
