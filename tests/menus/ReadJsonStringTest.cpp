#include <cJSON.h>
#include <gtest/gtest.h>

#include "online/readJsonString.h"

TEST(ReadJsonStringTest, FirstStringMemberWithTheExactKey) {
    struct Case {
        const char* json;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"k":"v"})", "v"},
        {R"({"k":12})", ""},                   // a number is not a string
        {R"({"k":12,"k":"later"})", "later"},  // the first member that holds a string
        {R"({"K":"v"})", ""},                  // letter case counts
        {R"({"other":"v"})", ""},
        {R"({"nested":{"k":"v"}})", ""},  // top level only
        {R"(["k","v"])", ""},             // not an object
    };
    for (const Case& c : cases) {
        cJSON* root = cJSON_Parse(c.json);
        ASSERT_NE(root, nullptr) << c.json;
        EXPECT_EQ(readJsonString(root, "k"), c.expected) << c.json;
        cJSON_Delete(root);
    }
    EXPECT_EQ(readJsonString(nullptr, "k"), "");
}
