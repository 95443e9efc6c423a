#include <gtest/gtest.h>

#include "cloud/CloudAPI.h"
#include "cloud/RevisionMemory.h"

using tvo::cloud::CloudAPI;
using tvo::cloud::RevisionMemory;
using tvo::cloud::StoredDocument;

namespace {

StoredDocument doc(const std::string& id, long revision, const std::string& json = "{}") {
    StoredDocument d;
    d.docId = id;
    d.revision = revision;
    d.jsonDoc = json;
    return d;
}

}  // namespace

TEST(RevisionMemoryTest, UpdatesCarryTheRevisionTheirDocumentWasFoundWith) {
    const std::string previous = CloudAPI::baseUrl();
    CloudAPI::setBaseUrl("http://127.0.0.1:1");
    RevisionMemory& memory = *RevisionMemory::getInstance();
    memory.clear();
    // A match found in ann's collection is the record both collections hold.
    memory.rememberFound("DB", "games_ann", "game_id", "G1", {doc("7", 3)});
    EXPECT_EQ(memory.revisionFor("DB", "games_ann", "game_id", "G1"), 3);
    EXPECT_EQ(memory.revisionFor("DB", "games_bob", "game_id", "G1"), 3);
    memory.rememberUpdated("DB", {doc("7", 4)});  // the first of the two writes answered
    EXPECT_EQ(memory.revisionFor("DB", "games_bob", "game_id", "G1"), 4);
    EXPECT_EQ(memory.revisionFor("OTHER", "games_bob", "game_id", "G1"), std::nullopt);
    EXPECT_EQ(memory.revisionFor("DB", "games_ann", "game_id", "G2"), std::nullopt);  // never found

    // Outside the match collections a key and value locate only what was found under them.
    memory.rememberFound("DB", "notes", "k", "v", {doc("9", 1)});
    EXPECT_EQ(memory.revisionFor("DB", "notes", "k", "v"), 1);
    EXPECT_EQ(memory.revisionFor("DB", "notes2", "k", "v"), std::nullopt);
    // Several documents under one key have no single revision: the update goes without one.
    memory.rememberFound("DB", "notes", "k", "v", {doc("9", 1), doc("10", 1)});
    EXPECT_EQ(memory.revisionFor("DB", "notes", "k", "v"), std::nullopt);

    // The match list and an insert teach the ids of matches by their "game_id".
    memory.rememberAll("DB", "games_ann", {doc("11", 5, R"({"game_id":"G3"})"), doc("12", 2, "not json")});
    EXPECT_EQ(memory.revisionFor("DB", "games_bob", "game_id", "G3"), 5);
    memory.rememberInsert("DB", "games_ann", R"({"game_id":"G4"})", "13", 1);
    EXPECT_EQ(memory.revisionFor("DB", "games_ann", "game_id", "G4"), 1);

    // Another service knows other revisions.
    CloudAPI::setBaseUrl("http://127.0.0.1:2");
    EXPECT_EQ(memory.revisionFor("DB", "games_ann", "game_id", "G1"), std::nullopt);
    CloudAPI::setBaseUrl(previous);
    memory.clear();
}
