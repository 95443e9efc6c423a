#include "web/TextChange.h"

#include "engine/Utf8.h"

namespace tvo::web {

TextChange TextChange::between(const std::string& before, const std::string& after) {
    // The common prefix in whole characters, so a change inside a multi-byte character removes it.
    size_t i = 0, j = 0, common = 0;
    while (i < before.size() && j < after.size()) {
        size_t ni = i, nj = j;
        const uint32_t a = utf8::next(before, ni), b = utf8::next(after, nj);
        if (a != b || ni - i != nj - j || before.compare(i, ni - i, after, j, nj - j) != 0) break;
        i = ni;
        j = nj;
        common = i;
    }
    TextChange change;
    change.deletions = utf8::length(before.substr(common));
    change.typed = after.substr(common);
    return change;
}

}  // namespace tvo::web
