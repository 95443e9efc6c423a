/*
 * Checks the names of new accounts and looks for repeated members in JSON trees. newNameProblem
 * tests validity first, then the edges, then the reserved word by way of foldedName.
 */
#include "server/InputRules.h"

#include <set>

#include "server/Text.h"

namespace svc {

namespace {

bool isSpace(char32_t cp) {
    return cp == ' ' || cp == 0xa0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200b) || cp == 0x202f || cp == 0x205f ||
           cp == 0x3000 || cp == 0xfeff;
}

}  // namespace

std::string newNameProblem(std::string_view name) {
    if (!validUserName(name)) return "invalid name: 1 to 64 bytes of UTF-8 without control characters";
    std::vector<char32_t> cps = codePoints(name);
    // front and back need a non-empty list, which the validity test above ensures.
    if (isSpace(cps.front()) || isSpace(cps.back())) return "invalid name: spaces at its start or end";
    if (foldedName(name) == "none") return "invalid name: \"none\" is reserved";
    return "";
}

std::string foldedName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// item must not be null. Names are compared with case, and the views in the set point into the
// tree itself.
bool hasDuplicateMembers(const cJSON* item) {
    std::set<std::string_view> names;
    for (const cJSON* child = item->child; child; child = child->next) {
        if (cJSON_IsObject(item) && child->string && !names.insert(child->string).second) return true;
        if (hasDuplicateMembers(child)) return true;
    }
    return false;
}

}  // namespace svc
