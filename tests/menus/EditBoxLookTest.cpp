// The settings screen's edit boxes as the player sees them in the draw list: the text line centred
// in the box's height, a focus outline and a caret while a box edits, the caret blinking with the
// frames (steady while the player types) and following the text, and nothing of it on a box that
// does not edit.

#include <vector>

#include "accounts/AccountsFixture.h"
#include "engine/DrawList.h"
#include "engine/EditBox.h"

namespace {

struct BoxQuads {
    std::vector<tvo::DrawQuad> solids, texts;
};

BoxQuads quadsOf(const tvo::EditBox* box) {
    BoxQuads out;
    for (const tvo::DrawQuad& q : tvo::Director::getInstance()->getDrawList().quads()) {
        if (q.node != box) continue;
        if (q.kind == tvo::DrawQuad::Kind::Solid) out.solids.push_back(q);
        if (q.kind == tvo::DrawQuad::Kind::Text) out.texts.push_back(q);
    }
    return out;
}

float bottomOf(const tvo::DrawQuad& q) { return std::min({q.corners[0].y, q.corners[1].y, q.corners[2].y}); }
float topOf(const tvo::DrawQuad& q) { return std::max({q.corners[0].y, q.corners[2].y, q.corners[3].y}); }
float leftOf(const tvo::DrawQuad& q) { return std::min({q.corners[0].x, q.corners[1].x, q.corners[3].x}); }

}  // namespace

class EditBoxLookTest : public AccountsFixture {};

TEST_F(EditBoxLookTest, AnEditingBoxShowsAnOutlineAndABlinkingCaretAfterItsCentredText) {
    enterHub();
    openSettings();
    tap("signInButton");
    auto* name = dynamic_cast<tvo::EditBox*>(node("userNameBox"));
    auto* password = dynamic_cast<tvo::EditBox*>(node("passwordBox"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(password, nullptr);
    host->stepFrames(1);
    EXPECT_TRUE(quadsOf(name).solids.empty()) << "no outline or caret before editing";

    type("userNameBox", "Ann");
    host->stepFrames(1);
    BoxQuads q = quadsOf(name);
    ASSERT_EQ(q.texts.size(), 1u);
    const tvo::Rect box = name->worldBoundingBox();
    // Centred: as much room above the text line as below it.
    EXPECT_NEAR(bottomOf(q.texts[0]) - box.getMinY(), box.getMaxY() - topOf(q.texts[0]), 0.01f);
    EXPECT_LT(topOf(q.texts[0]), box.getMaxY());
    ASSERT_EQ(q.solids.size(), 5u) << "four outline edges and the caret";
    const tvo::DrawQuad caret = q.solids.back();
    EXPECT_GT(leftOf(caret), box.getMinX() + 5) << "the caret stands after the text";
    EXPECT_NEAR(bottomOf(caret), bottomOf(q.texts[0]), 0.01f);

    // Blinking with the frames: hidden in the second half of each period, back in the next.
    host->advance(tvo::EditBox::kCaretPeriod * 0.6);
    EXPECT_EQ(quadsOf(name).solids.size(), 4u) << "outline only";
    host->advance(tvo::EditBox::kCaretPeriod * 0.5);
    EXPECT_EQ(quadsOf(name).solids.size(), 5u);
    host->advance(tvo::EditBox::kCaretPeriod * 0.5);
    name->insertText("e");  // typing shows it at once, further right
    host->stepFrames(1);
    q = quadsOf(name);
    ASSERT_EQ(q.solids.size(), 5u);
    EXPECT_GT(leftOf(q.solids.back()), leftOf(caret));

    // Another box takes the focus: the first one shows its text only.
    tap("passwordBox");
    host->stepFrames(1);
    EXPECT_TRUE(quadsOf(name).solids.empty());
    EXPECT_EQ(quadsOf(name).texts.size(), 1u);
    EXPECT_EQ(quadsOf(password).solids.size(), 5u);
}
