#include <gtest/gtest.h>

#include "web/TextChange.h"

namespace {

using tvo::web::TextChange;

TEST(TextChange, TheFieldsValueBecomesDeletionsFromTheEndThenTypedText) {
    struct Case {
        const char* before;
        const char* after;
        size_t deletions;
        const char* typed;
    };
    const Case cases[] = {
        {"abc", "abcd", 0, "d"},                  // typing
        {"abc", "ab", 1, ""},                     // backspace
        {"abc", "abX", 1, "X"},                   // a correction of the last letter
        {"", "h\xc3\xa9llo", 0, "h\xc3\xa9llo"},  // a pasted word with an accent
        {"na\xc3\xafve", "", 5, ""},              // cleared: five characters, six bytes
        // Two letters sharing their first UTF-8 byte: the whole character is replaced.
        {"h\xc3\xa9", "h\xc3\xa8", 1, "\xc3\xa8"},
        {"teh cat", "the cat", 6, "he cat"},  // a phone's correction inside the text
        {"same", "same", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.before << "' -> '" << c.after << "'");
        TextChange change = TextChange::between(c.before, c.after);
        EXPECT_EQ(change.deletions, c.deletions);
        EXPECT_EQ(change.typed, c.typed);
    }
}

}  // namespace
