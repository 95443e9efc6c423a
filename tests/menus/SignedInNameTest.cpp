// The hub's left column says who is signed in, under the game's name, and follows a sign-in or a
// sign-out made while the hub is up.

#include "HubFixture.h"
#include "engine/Label.h"
#include "runtime/script/NodeSelector.h"

class SignedInNameTest : public HubFixture {
protected:
    // A missing node, a node that is not a label and a hidden label give the same marker text, so
    // a failed expectation prints a readable difference and no null label is dereferenced.
    static std::string shown(const char* name) {
        auto* label = dynamic_cast<tvo::LabelTTF*>(tvo::runtime::findNode(std::string("name:") + name));
        return label && label->isVisible() ? label->getString() : "<not shown>";
    }
};

TEST_F(SignedInNameTest, TheLeftColumnNamesThePlayerAndFollowsSigningInAndOut) {
    enterHub();
    EXPECT_EQ(shown("signedInCaption"), "NOT SIGNED IN");
    EXPECT_EQ(shown("signedInPlayer"), " ");

    // The name goes straight into the settings store with no call to the hub, so one stepped frame
    // must be enough for the labels to pick it up.
    settings()->setStringForKey(SettingsKeys::kUserName, "Ann Lee");
    host->stepFrames(1);
    EXPECT_EQ(shown("signedInCaption"), "SIGNED IN AS");
    EXPECT_EQ(shown("signedInPlayer"), "Ann Lee");
    auto* name = tvo::runtime::findNode("name:signedInPlayer");
    const tvo::Rect box = name->worldBoundingBox();
    EXPECT_LE(box.getMaxX(), 199) << "inside the left column";
    auto* newGame = tvo::runtime::findNode("name:newGameButton");
    EXPECT_GT(box.getMinY(), newGame->worldBoundingBox().getMaxY()) << "above the New Game button";

    // Being signed out is a stored value, kUserNameNone, and the player label then holds a single
    // space.
    settings()->setStringForKey(SettingsKeys::kUserName, SettingsKeys::kUserNameNone);
    host->stepFrames(1);
    EXPECT_EQ(shown("signedInCaption"), "NOT SIGNED IN");
    EXPECT_EQ(shown("signedInPlayer"), " ");
}
