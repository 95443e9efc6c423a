// The alert text a banner shows comes from another player: every character that would break its one
// line or turn its text around shows as a space.
#include <gtest/gtest.h>

#include "platform/PushBanners.h"

namespace {

using tvo::platform::PushBanners;
using tvo::platform::PushDevice;

TEST(PushBannerText, ControlsSeparatorsAndBidiOverridesShowAsSpaces) {
    struct Case {
        const char* what;
        std::string alert, shown;
    };
    const Case cases[] = {
        {"C0 controls", "a\nb\tc\x1b", "a b c "},
        {"DEL",
         "a\x7f"
         "b",
         "a b"},
        {"C1 controls (NEL, CSI)",
         "a\xc2\x85"
         "b\xc2\x9b"
         "c",
         "a b c"},
        {"line and paragraph separators",
         "a\xe2\x80\xa8"
         "b\xe2\x80\xa9"
         "c",
         "a b c"},
        {"a right-to-left override",
         "\xe2\x80\xae"
         "won",
         " won"},
        {"embeddings, isolates and marks",
         "\xe2\x80\xaa"
         "a\xe2\x81\xa6"
         "b\xe2\x80\x8f"
         "c\xe2\x80\xac",
         " a b c "},
        {"letters of any script stay", "Zo\xc3\xab \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",
         "Zo\xc3\xab \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"},
    };
    for (const Case& c : cases) {
        PushDevice::Message message{"1", {{"alert", c.alert}}};
        EXPECT_EQ(PushBanners::bannerFor(message).alert, c.shown) << c.what;
    }
}

}  // namespace
