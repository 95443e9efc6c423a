// How a text field's new value follows from the edit box's text in the edit box's own terms: so
// many characters deleted from the end, then a piece typed. The page's input reports its whole
// value after every change (typing, a pasted word, a phone's correction); the edit box takes only
// deleteBackward and insertText, which keep its length limit and tell its delegate.
#pragma once

#include <cstddef>
#include <string>

namespace tvo::web {

struct TextChange {
    size_t deletions = 0;  // characters (not bytes) taken from the end
    std::string typed;     // UTF-8 appended after them

    // The change from `before` to `after`: both keep their common leading characters.
    static TextChange between(const std::string& before, const std::string& after);
};

}  // namespace tvo::web
