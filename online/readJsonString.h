// Reading a string member of a parsed JSON object.
#pragma once

#include <string>

struct cJSON;

// The string value of the first top-level member named exactly `key` (letter case counts) that
// holds a string; empty when there is none, also when the member holds a number. Numbers stored
// as strings are then read with atoi or strtod, so a missing member counts as 0.
std::string readJsonString(const cJSON* object, const char* key);
