#include "server/Json.h"

#include "server/Text.h"

namespace svc {

namespace {

// Nesting depth of the text, counted outside strings; stops early once it passes the limit.
bool depthWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

// A NUL byte, raw or as the escape \u0000, anywhere in the text. cJSON keeps strings NUL-terminated,
// so a name, a password or a stored text would be cut at it while the rest of the service (and the
// signature) saw the whole text.
bool holdsNul(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return true;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (!inString) {
            inString = c == '"';
        } else if (c == '"') {
            inString = false;
        } else if (c == '\\' && i + 1 < text.size()) {
            if (text[i + 1] == 'u' && text.substr(i + 2, 4) == "0000") return true;
            ++i;
        }
    }
    return false;
}

bool membersWithin(const cJSON* item, int limit) {
    int count = 0;
    for (const cJSON* child = item->child; child; child = child->next) {
        if (cJSON_IsObject(item) && ++count > limit) return false;
        if (!membersWithin(child, limit)) return false;
    }
    return true;
}

}  // namespace

JsonCheck parseBounded(std::string_view text, Json& out) {
    out.reset();
    if (holdsNul(text)) return JsonCheck::HasNul;
    if (!validUtf8(text)) return JsonCheck::Invalid;
    if (!depthWithin(text, kMaxDepth)) return JsonCheck::TooDeep;
    const char* end = nullptr;
    Json parsed(cJSON_ParseWithLengthOpts(text.data(), text.size(), &end, false));
    if (!parsed) return JsonCheck::Invalid;
    // Nothing but white space may follow the value.
    for (const char* p = end; p < text.data() + text.size(); ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return JsonCheck::Invalid;
    if (!membersWithin(parsed.get(), kMaxMembers)) return JsonCheck::TooManyMembers;
    out = std::move(parsed);
    return JsonCheck::Ok;
}

const char* jsonCheckMessage(JsonCheck check) {
    switch (check) {
        case JsonCheck::Ok: return "ok";
        case JsonCheck::Invalid: return "body is not valid JSON";
        case JsonCheck::TooDeep: return "JSON nested too deeply";
        case JsonCheck::TooManyMembers: return "JSON object has too many members";
        case JsonCheck::HasNul: return "NUL characters are not accepted";
    }
    return "bad JSON";
}

const char* stringMember(const cJSON* object, const char* name) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, name);
    return cJSON_IsString(item) ? item->valuestring : nullptr;
}

Json newObject() { return Json(cJSON_CreateObject()); }
Json newArray() { return Json(cJSON_CreateArray()); }

std::string print(const cJSON* item) {
    char* text = cJSON_PrintUnformatted(item);
    if (!text) return "{}";
    std::string out(text);
    cJSON_free(text);
    return out;
}

std::string errorBody(std::string_view message) {
    Json body = newObject();
    cJSON_AddStringToObject(body.get(), "error", std::string(message).c_str());
    return print(body.get());
}

}  // namespace svc
