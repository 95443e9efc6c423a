// Bounded JSON input and JSON output on cJSON. Every body the service reads goes through parseBounded,
// which refuses NUL characters (raw or escaped), invalid UTF-8, nesting deeper than kMaxDepth and objects with more
// than kMaxMembers members before anything else looks at the text.
#pragma once

#include <cJSON.h>

#include <memory>
#include <string>
#include <string_view>

namespace svc {

constexpr int kMaxDepth = 32;
constexpr int kMaxMembers = 1000;

struct JsonDeleter {
    void operator()(cJSON* item) const { cJSON_Delete(item); }
};
using Json = std::unique_ptr<cJSON, JsonDeleter>;

enum class JsonCheck { Ok, Invalid, TooDeep, TooManyMembers, HasNul };

JsonCheck parseBounded(std::string_view text, Json& out);
const char* jsonCheckMessage(JsonCheck check);

// The string member `name` of an object, or nullptr when it is missing or not a string.
const char* stringMember(const cJSON* object, const char* name);

Json newObject();
Json newArray();
std::string print(const cJSON* item);
std::string errorBody(std::string_view message);

}  // namespace svc
