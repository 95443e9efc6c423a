// Content nodes from real files written by the test: bitmap labels, particle systems, progress
// bars, frame animation, TrueType labels and edit boxes.
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/TextInputHost.h"
#include "engine/TextureCache.h"
#include "scenegraph_fixture.h"

namespace tvo::test {
namespace {

using Content = SceneGraphTest;

// Builds content nodes from small files written into the fixture's temporary folder and checks
// their sizes, state and the quads they add to the director's draw list. A test writes its
// pictures first, then the font or particle file that names them, creates the node, adds it to the
// running scene and steps a frame before it reads the quads. Expected coordinates follow from the
// numbers in those files, with y growing upward from the node's lower left corner. The edit box
// test uses recording objects to compare the order of calls on both of its interfaces.
const char* kFnt =
    "info face=\"Test\" size=16\n"
    "common lineHeight=16 base=13 scaleW=64 scaleH=64 pages=1\n"
    "page id=0 file=\"font.png\"\n"
    "chars count=3\n"
    "char id=65 x=0 y=0 width=10 height=12 xoffset=1 yoffset=2 xadvance=12 page=0\n"
    "char id=66 x=10 y=0 width=8 height=12 xoffset=0 yoffset=2 xadvance=10 page=0\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0\n"
    "kernings count=1\n"
    "kerning first=65 second=66 amount=-2\n";

TEST_F(Content, BitmapLabelGlyphQuadsFromAFntFile) {
    // The font file names its page as font.png without a folder, so the picture goes into the same
    // folder and has to exist before the label is created.
    writePng("font.png", 64, 64);
    std::string fnt = writeFile("test.fnt", kFnt);
    Scene* scene = runScene();
    LabelBMFont* label = LabelBMFont::create("AB", fnt);
    ASSERT_NE(label, nullptr);
    // A at pen 0 (+1 offset); B at 12 - 2 (kerning); width to B's advance: 10 + 10.
    EXPECT_EQ(label->getContentSize(), Size(20, 16));
    ASSERT_EQ(label->glyphs().size(), 2u);
    EXPECT_EQ(label->glyphs()[0].local, Rect(1, 2, 10, 12));  // 16 - yoffset 2 - height 12 from the bottom
    EXPECT_EQ(label->glyphs()[1].local, Rect(10, 2, 8, 12));
    label->setPosition(100, 100);
    scene->addChild(label);
    step();
    const auto& quads = Director::getInstance()->getDrawList().quads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].kind, DrawQuad::Kind::Textured);
    EXPECT_EQ(quads[0].corners[0], Vec2(91, 94));  // anchor (0.5, 0.5): origin at (90, 92)
    // Texture coordinates are in pixels, not in the range 0 to 1: B starts at x 10 in the page and
    // is 8 wide, which gives 10 to 18.
    EXPECT_FLOAT_EQ(quads[1].u0, 10);
    EXPECT_FLOAT_EQ(quads[1].u1, 18);
    EXPECT_FLOAT_EQ(quads[1].v1, 12);

    label->setString("A\nA B?");  // two lines, a space, an unknown character skipped
    // The second line sets the width: A 12 + space 5 + B 10 = 27. The kerning of -2 does not apply
    // because a space stands between A and B. Two lines of 16 give the height.
    EXPECT_EQ(label->getContentSize(), Size(27, 32));
    // The space advances the pen but makes no glyph, so only A, A and B remain.
    ASSERT_EQ(label->glyphs().size(), 3u);
    // The label is 32 high, so the top line's A sits at 32 - 2 - 12 = 18.
    EXPECT_EQ(label->glyphs()[0].local.origin, Vec2(1, 18));  // first line on top
    EXPECT_EQ(label->glyphs()[2].local.origin, Vec2(17, 2));  // after "A "

    // A font that cannot be loaded still yields a label that keeps its string but measures zero,
    // so callers get no null here.
    LabelBMFont* missing = LabelBMFont::create("AB", "missing.fnt");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getContentSize(), Size(0, 0));
    EXPECT_EQ(missing->getString(), "AB");
}

// Wraps extra keys in a small particle file. The extra text must consist of whole key and value
// pairs, since it is pasted in just before the dict closes. The texture name has no folder, so
// spark.png has to lie beside the file.
std::string particlePlist(const std::string& extra) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<plist version=\"1.0\"><dict>\n"
           "<key>maxParticles</key><integer>20</integer>\n"
           "<key>particleLifespan</key><real>0.5</real>\n"
           "<key>textureFileName</key><string>spark.png</string>\n" +
           extra + "</dict></plist>\n";
}

TEST_F(Content, ParticleSystemFromAPlistEmitsAndDiesOut) {
    writePng("spark.png", 8, 8);
    std::string file = writeFile("burst.plist", particlePlist("<key>duration</key><real>0.2</real>\n"
                                                              "<key>emitterType</key><integer>0</integer>\n"
                                                              "<key>angle</key><real>90</real>\n"
                                                              "<key>angleVariance</key><real>10</real>\n"
                                                              "<key>speed</key><real>100</real>\n"
                                                              "<key>gravityy</key><real>-50</real>\n"
                                                              "<key>startParticleSize</key><real>8</real>\n"
                                                              "<key>finishParticleSize</key><real>2</real>\n"
                                                              "<key>startColorAlpha</key><real>1</real>\n"
                                                              "<key>finishColorAlpha</key><real>0</real>\n"
                                                              "<key>blendFuncSource</key><integer>770</integer>\n"));
    Scene* scene = runScene();
    ParticleSystem* ps = ParticleSystem::create(file);
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 40);  // 20 particles over a 0.5 s life
    EXPECT_EQ(ps->getBlendSource(), 770);
    ps->setPosition(100, 100);
    ps->setAutoRemoveOnFinish(true);
    scene->addChild(ps);
    step(6);  // 0.1 s
    EXPECT_GT(ps->getParticleCount(), 0u);
    EXPECT_TRUE(ps->isActive());
    // The positions include the system's own y of 100. Particles leave at 80 to 100 degrees with
    // speed 100, and gravity of -50 takes only 5 off that in 0.1 s, so they are still rising.
    for (const auto& p : ps->particles()) EXPECT_GT(p.pos.y, 100);  // thrown upward
    const auto& quads = Director::getInstance()->getDrawList().quads();
    // One quad is drawn per living particle.
    ASSERT_EQ(quads.size(), ps->getParticleCount());
    EXPECT_EQ(quads[0].kind, DrawQuad::Kind::Textured);
    EXPECT_NE(quads[0].texture, nullptr);
    // 18 frames make 0.3 s, past the duration of 0.2 s, so emission has stopped while particles
    // with a life of 0.5 s are still around.
    step(12);  // 0.3 s: emission over
    EXPECT_FALSE(ps->isActive());
    size_t emitted = ps->getParticleCount();
    EXPECT_LE(emitted, 20u);
    // The system removes itself during the next frames, which drops the scene's reference; this
    // one keeps it valid for the checks that follow.
    RefPtr<ParticleSystem> keep(ps);
    // The last particles are born by 0.2 s and die by 0.7 s; these 40 frames reach about 0.97 s.
    step(40);  // every particle has outlived its life
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_EQ(ps->getParent(), nullptr);  // removed itself when finished

    // The same file and frames give the same particles.
    ParticleSystem* a = ParticleSystem::create(file);
    ParticleSystem* b = ParticleSystem::create(file);
    scene->addChild(a);
    scene->addChild(b);
    step(5);
    ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
    // Comparing by index with exact equality requires the same order of birth as well as the same
    // random values.
    for (size_t i = 0; i < a->getParticleCount(); ++i) EXPECT_EQ(a->particles()[i].pos, b->particles()[i].pos);
}

TEST_F(Content, ParticleFilesWithFewKeysOrNoneAtAll) {
    writePng("spark.png", 8, 8);
    std::string minimal = writeFile("min.plist", particlePlist(""));
    Scene* scene = runScene();
    ParticleSystem* ps = ParticleSystem::create(minimal);
    ASSERT_NE(ps, nullptr);
    // A file without a duration key gives a system that emits without end, so it is still active
    // after half a second.
    EXPECT_FLOAT_EQ(ps->getDuration(), ParticleSystem::kDurationInfinity);
    scene->addChild(ps);
    step(30);
    EXPECT_TRUE(ps->isActive());
    EXPECT_GT(ps->getParticleCount(), 0u);
    // Text that breaks off inside a key and a file that does not exist both give null, unlike the
    // bitmap label, which survives a missing font.
    EXPECT_EQ(ParticleSystem::create(writeFile("bad.plist", "<plist><dict><key>")), nullptr);
    EXPECT_EQ(ParticleSystem::create("absent.plist"), nullptr);
}

TEST_F(Content, OutOfRangeNumbersInAParticleFileGiveTheDefaults) {
    writePng("spark.png", 8, 8);
    // These cover values too large for an int, not a number, negative, and with a fraction.
    // Converting the first three directly to int would be undefined in C++, so they have to be
    // checked while still floating point.
    const char* values[] = {"1e30", "-1e30", "nan", "-1", "2.5"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        std::string v = std::string("<real>") + value + "</real>";
        std::string file = writeFile("odd.plist",
                                     particlePlist("<key>emitterType</key>" + v + "<key>blendFuncSource</key>" + v +
                                                   "<key>blendFuncDestination</key>" + v));
        ParticleSystem* ps = ParticleSystem::create(file);
        ASSERT_NE(ps, nullptr);
        // The value 2.5 must also give the default of 1; it is not cut down to 2.
        EXPECT_EQ(ps->getBlendSource(), 1);
        EXPECT_EQ(ps->getBlendDestination(), 0x0303);
    }
}

TEST_F(Content, ProgressBarShowsItsPercentage) {
    Texture2D* tex = TextureCache::getInstance()->addImage(writePng("bar.png", 100, 10));
    Scene* scene = runScene();
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(tex));
    bar->setType(ProgressTimer::Type::Bar);
    // The midpoint is the fixed spot the bar grows from, here the left edge. The change rate of
    // (1, 0) lets the percentage act on the width alone, so the height stays 10.
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    // With the anchor at the lower left corner and the node at the origin, the quad's corners
    // equal the bar's own coordinates.
    bar->setAnchorPoint(Vec2(0, 0));
    bar->setPercentage(25);
    scene->addChild(bar);
    step();
    const auto& quads = Director::getInstance()->getDrawList().quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].corners[0], Vec2(0, 0));
    EXPECT_EQ(quads[0].corners[2], Vec2(25, 10));
    // The texture is cut along with the quad, not squeezed into it: 25 percent shows the first 25
    // pixels of 100.
    EXPECT_FLOAT_EQ(quads[0].u1, 25);
    bar->setMidpoint(Vec2(1, 0.5f));  // grows from the right
    bar->setPercentage(140);          // clamped
    EXPECT_EQ(bar->getPercentage(), 100);
    bar->setPercentage(10);
    step();
    // With the right edge fixed, 10 percent of 100 covers x 90 to 100.
    EXPECT_EQ(Director::getInstance()->getDrawList().quads()[0].corners[0], Vec2(90, 0));
    // An empty bar adds no quad at all, so the draw list stays empty.
    bar->setPercentage(0);
    step();
    EXPECT_EQ(Director::getInstance()->getDrawList().size(), 0u);
}

TEST_F(Content, AnimateShowsEachFrameForItsDelayAndRestores) {
    Texture2D* tex = TextureCache::getInstance()->addImage(writePng("strip.png", 30, 10));
    Scene* scene = runScene();
    std::vector<SpriteFrame*> frames;
    // The three frames are 10 wide side by side, so the left edge of the texture rectangle tells
    // which one is showing.
    for (int i = 0; i < 3; ++i) frames.push_back(SpriteFrame::createWithTexture(tex, Rect(float(i) * 10, 0, 10, 10)));
    Sprite* sprite = Sprite::createWithTexture(tex, Rect(0, 0, 30, 10));
    scene->addChild(sprite);
    // Three frames of 0.1 s played twice take 0.6 s.
    Animation* anim = Animation::create(frames, 0.1f, 2);
    anim->setRestoreOriginalFrame(true);
    EXPECT_FLOAT_EQ(anim->getDuration(), 0.6f);
    sprite->runAction(Animate::create(anim));
    std::vector<float> xs;
    for (int i = 0; i < 6; ++i) {
        // Sampling in the middle of a frame's time keeps rounding at the switch-over from deciding
        // which frame is seen; the second half-step then moves on to the next frame.
        step(1, 0.05f);  // half-way through each frame's time
        xs.push_back(sprite->getTextureRect().getMinX());
        step(1, 0.05f);
    }
    EXPECT_EQ(xs, (std::vector<float>{0, 10, 20, 0, 10, 20}));
    // One more frame makes sure the animation has ended even if twelve steps of 0.05 s add up to
    // slightly less than 0.6.
    step();
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 30, 10));  // the original frame is back
}

TEST_F(Content, TrueTypeLabelIsMeasuredAndDrawnAsText) {
    Scene* scene = runScene();
    // The font name matches nothing, so the glyph widths depend on whichever default font is used.
    // The checks therefore compare sizes with zero and with each other: 18 characters against 2
    // must be more than three times as wide.
    LabelTTF* shortLabel = LabelTTF::create("Hi", "NoSuchFontName", 20);
    LabelTTF* longLabel = LabelTTF::create("Hi there, pit crew", "NoSuchFontName", 20);
    ASSERT_NE(shortLabel, nullptr);
    EXPECT_GT(shortLabel->getContentSize().width, 0);
    EXPECT_GT(shortLabel->getContentSize().height, 0);
    EXPECT_GT(longLabel->getContentSize().width, shortLabel->getContentSize().width * 3);
    EXPECT_FALSE(shortLabel->getFontPath().empty());  // the default font stands in

    LabelTTF* boxed = LabelTTF::create("x", "NoSuchFontName", 12, Size(200, 50), TextAlignment::Right);
    // Given dimensions replace the measured size, even for a single small letter.
    EXPECT_EQ(boxed->getContentSize(), Size(200, 50));
    boxed->setAnchorPoint(Vec2(0, 0));
    boxed->setColor(Color3B{1, 2, 3});
    scene->addChild(boxed);
    step();
    const DrawQuad& q = Director::getInstance()->getDrawList().quads()[0];
    EXPECT_EQ(q.kind, DrawQuad::Kind::Text);
    EXPECT_EQ(q.text, "x");
    // Right alignment reaches the draw quad as the plain number 2.
    EXPECT_EQ(q.hAlign, 2);
    EXPECT_EQ(q.corners[2], Vec2(200, 50));
    EXPECT_EQ(q.fontPath, boxed->getFontPath());
    // The label's colour has no alpha of its own; the 255 comes from a node that is fully opaque.
    EXPECT_EQ(q.color, (Color4B{1, 2, 3, 255}));
}

// Notes when the edit box asks for text input to begin and to end, without opening a keyboard.
struct RecordingHost : TextInputHost {
    std::vector<std::string> calls;
    void beginTextInput(EditBox*) override { calls.push_back("begin"); }
    void endTextInput() override { calls.push_back("end"); }
};

// Notes the edit box's events in one list, with the new text for each change, so that their order
// can be compared as a whole.
struct RecordingDelegate : EditBoxDelegate {
    std::vector<std::string> calls;
    void editBoxEditingDidBegin(EditBox*) override { calls.push_back("began"); }
    void editBoxEditingDidEnd(EditBox*) override { calls.push_back("ended"); }
    void editBoxTextChanged(EditBox*, const std::string& t) override { calls.push_back("changed " + t); }
    void editBoxReturn(EditBox*) override { calls.push_back("return"); }
};

TEST_F(Content, EditBoxTakesTextFromTheHostWhenTapped) {
    RecordingHost host;
    // The host is set for the class, not for one box, so the pointer stays behind when the test
    // ends unless it is cleared.
    EditBox::setTextInputHost(&host);
    Scene* scene = runScene();
    EditBox* box = EditBox::create(Size(200, 40));
    box->setPosition(284, 160);
    box->setMaxLength(4);
    box->setPlaceHolder("name");
    RecordingDelegate delegate;
    box->setDelegate(&delegate);
    scene->addChild(box);
    step();
    // The text is still empty, so the placeholder is drawn instead.
    EXPECT_EQ(Director::getInstance()->getDrawList().quads()[0].text, "name");

    // Queued touches are handled by the next frame, so the box has focus only after step(). The
    // point is the box's centre, in design units.
    Director::getInstance()->queueTouch(TouchPhase::Began, 1, Vec2(284, 160));
    Director::getInstance()->queueTouch(TouchPhase::Ended, 1, Vec2(284, 160));
    step();
    ASSERT_EQ(EditBox::focused(), box);
    // The limit of 4 counts characters, not bytes. This text is 4 bytes long but 3 characters, so
    // one more still fits: the e of the next insert goes in and the r and s are dropped.
    EditBox::focused()->insertText("p\xC3\xA9t");  // UTF-8: 3 characters
    EditBox::focused()->insertText("ers");         // only one more fits
    EditBox::focused()->deleteBackward();
    EXPECT_EQ(box->getText(), "p\xC3\xA9t");
    box->setInputFlag(EditBox::InputFlag::Password);
    // The password form shows one bullet per character, three here and not four as the byte count
    // would give; the stored text is unchanged.
    EXPECT_EQ(box->displayedText(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    EditBox::focused()->submit();
    EXPECT_EQ(EditBox::focused(), nullptr);
    // A partly accepted insert reports one change with the shortened text. Submitting reports
    // return before ended.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"began", "changed p\xC3\xA9t", "changed p\xC3\xA9te",
                                                        "changed p\xC3\xA9t", "return", "ended"}));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"begin", "end"}));
    // The host is a local object and is about to be destroyed, so the class must not keep pointing
    // at it in later tests.
    EditBox::setTextInputHost(nullptr);
}

}  // namespace
}  // namespace tvo::test
