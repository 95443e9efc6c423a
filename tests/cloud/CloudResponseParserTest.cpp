/*
 * Feeds hand-written JSON answers to the cloud answer parser and checks what comes out. A small
 * helper gathers the parser's two outputs, the response and the extras, in a value made new for
 * each body, so nothing carries over from one case to the next. The first test uses well-formed
 * answers of several shapes; the second sends a table of broken ones through the same helper and
 * expects the checked lists and strings to stay empty.
 */
#include <gtest/gtest.h>

#include "cloud/CloudResponseParser.h"

using namespace tvo::cloud;

namespace {

struct Parsed {
    CloudResponse response;
    CloudAnswerExtras extras;
};

Parsed parse(const std::string& body) {
    Parsed p;
    CloudResponseParser::parse(body, p.response, p.extras);
    return p;
}

}  // namespace

TEST(CloudResponseParserTest, EachAnswerFillsItsList) {
    Parsed users = parse(R"({"users":[{"name":"ann","email":"a@x"},{"name":"bob"}],"token":"abc123"})");
    ASSERT_EQ(users.response.users.size(), 2u);
    EXPECT_EQ(users.response.users[0].userName, "ann");
    EXPECT_EQ(users.response.users[0].email, "a@x");
    // A missing email reads as an empty string and does not cost the entry its place in the list.
    EXPECT_EQ(users.response.users[1].email, "");
    EXPECT_EQ(users.extras.token, "abc123");

    // The match text travels as a JSON string inside the JSON answer, so its quotes are escaped
    // here and must come out plain.
    Parsed docs = parse(R"({"documents":[{"id":"7","revision":3,"json":"{\"game_id\":\"X\"}"},{"id":8,"json":"{}"}]})");
    ASSERT_EQ(docs.response.documents.size(), 2u);
    EXPECT_EQ(docs.response.documents[0].docId, "7");
    EXPECT_EQ(docs.response.documents[0].revision, 3);
    EXPECT_EQ(docs.response.documents[0].jsonDoc, R"({"game_id":"X"})");
    EXPECT_EQ(docs.response.documents[1].docId, "8");  // a numeric id reads as its digits
    EXPECT_EQ(docs.response.documents[1].revision, 0);

    Parsed insert = parse(R"({"collection":"games_ann","id":"12","revision":1})");
    EXPECT_EQ(insert.response.collectionName, "games_ann");
    EXPECT_EQ(insert.response.docId, "12");
    // An insert answer has its members at the top level, not in a list, and its revision goes to
    // the extras.
    EXPECT_EQ(insert.extras.insertRevision, 1);

    Parsed updated = parse(R"({"updated":[{"id":"12","revision":2}]})");
    ASSERT_EQ(updated.extras.updated.size(), 1u);
    EXPECT_EQ(updated.extras.updated[0].revision, 2);

    Parsed scores = parse(R"({"scores":[{"user":"ann","score":12.5},{"user":"bob","score":3}]})");
    ASSERT_EQ(scores.response.rankings.size(), 2u);
    EXPECT_EQ(scores.response.rankings[0].userName, "ann");
    EXPECT_DOUBLE_EQ(scores.response.rankings[0].score, 12.5);

    Parsed pushed = parse(R"({"notifications":[{"user":"bob","message":"hi","type":"Android","token":"d1"}]})");
    ASSERT_EQ(pushed.response.notifications.size(), 1u);
    EXPECT_EQ(pushed.response.notifications[0].message, "hi");
    EXPECT_EQ(pushed.response.notifications[0].type, "Android");
    EXPECT_EQ(pushed.response.notifications[0].deviceToken, "d1");

    Parsed fetched = parse(R"({"messages":[{"id":"m1","payload":{"alert":"a","badge":"2","n":5}}]})");
    ASSERT_EQ(fetched.response.messages.size(), 1u);
    EXPECT_EQ(fetched.response.messages[0].id, "m1");
    using Payload = std::vector<std::pair<std::string, std::string>>;
    // The member n is the number 5, not a string, so it is left out; the two string members keep
    // their order.
    EXPECT_EQ(fetched.response.messages[0].payload, (Payload{{"alert", "a"}, {"badge", "2"}}));
}

TEST(CloudResponseParserTest, MalformedAnswersGiveEmptyLists) {
    // These range from no JSON at all, through a wrong top-level type, to proper lists whose
    // entries lack a member or hold the wrong type. A user name of 5 drops the entry, though the
    // numeric document id 8 is accepted above; an id of 1e300 is not. The last body opens 100000
    // arrays and closes none, so the parser has to give up without running out of stack.
    const std::string bodies[] = {
        "",
        "not json",
        "[1,2,3]",
        "\"users\"",
        R"({"users":"ann"})",
        R"({"users":[1,"x",null,{"email":"no name"},{"name":5}]})",
        R"({"documents":[{"id":"1"},{"json":"{}"},{"id":{},"json":"{}"},{"id":1e300,"json":"{}"}]})",
        R"({"collection":"games_ann"})",  // an insert answer without its id
        R"({"scores":[{"user":"ann"},{"score":1},{"user":"x","score":"1"}]})",
        R"({"notifications":[{"message":"no user"}],"messages":[{"payload":{}}],"token":7})",
        R"({"users":[)" + std::string(100000, '['),  // deep and cut off
    };
    for (const std::string& body : bodies) {
        Parsed p = parse(body);
        // The cut to 80 characters keeps a failure message readable, as the last body is over
        // 100000 long.
        EXPECT_TRUE(p.response.users.empty()) << body.substr(0, 80);
        EXPECT_TRUE(p.response.documents.empty()) << body.substr(0, 80);
        EXPECT_TRUE(p.response.collectionName.empty()) << body.substr(0, 80);
        EXPECT_TRUE(p.response.docId.empty()) << body.substr(0, 80);
        EXPECT_TRUE(p.response.rankings.empty()) << body.substr(0, 80);
        EXPECT_TRUE(p.response.notifications.empty()) << body.substr(0, 80);
        EXPECT_TRUE(p.response.messages.empty()) << body.substr(0, 80);
        EXPECT_TRUE(p.extras.token.empty()) << body.substr(0, 80);
    }
}
