#include "gameplay/iphoneWindshieldLayer.h"

#include "engine/Director.h"
#include "layout/GSViewport.h"

using namespace tvo;

iphoneWindshieldLayer* iphoneWindshieldLayer::create() { return createAutoreleased<iphoneWindshieldLayer>(); }

Vec2 iphoneWindshieldLayer::wiperStart() const { return winSize.width > 480 ? Vec2(450, 263) : Vec2(394, 263); }

Vec2 iphoneWindshieldLayer::wiperStrokeStart() const { return Vec2(394, 263); }

Vec2 iphoneWindshieldLayer::wiperEnd() const { return winSize.width > 480 ? Vec2(74, 169) : Vec2(66, 169); }

bool iphoneWindshieldLayer::init() {
    if (!Layer::init()) return false;
    winSize = Director::getInstance()->getWinSize();
    const Vec2 centre(winSize.width * 0.5f, winSize.height * 0.62f);

    windshieldClean = Sprite::create("SD_WindShieldClean.png");
    windshieldClean->setScale(1.0f);
    windshieldClean->setPosition(centre);
    addChild(windshieldClean);

    // The viewport keeps the position its rectangle gives it (the clean glass's lower-left corner), so
    // the dirt picture inside it lies exactly over the glass. Placed at the glass's centre instead, a
    // second, cut-off copy of the dirt would show up and to the right of the windshield.
    GSEngine::GSViewport* viewport = GSEngine::GSViewport::viewportWithRect(windshieldClean->boundingBox());
    viewport->setAnchorPoint(Vec2(0, 0));
    windshieldViewport = viewport;
    addChild(viewport);

    windshieldDirt = ProgressTimer::create(Sprite::create("SD_WindShieldDirty.png"));
    windshieldDirt->setType(ProgressTimer::Type::Bar);
    // The bar keeps its left part: what lies right of the wiper's sweep is clean.
    windshieldDirt->setMidpoint(Vec2(0, 0.5f));
    windshieldDirt->setBarChangeRate(Vec2(1, 0));
    windshieldDirt->setPercentage(100);
    windshieldDirt->setScale(1.0f);
    windshieldDirt->setPosition(windshieldClean->getPosition());
    addChild(windshieldDirt);

    windshieldDirtSprite = Sprite::create("SD_WindShieldDirty.png");
    windshieldDirtSprite->setAnchorPoint(Vec2(0, 0));
    windshieldDirtSprite->setScale(1.0f);
    viewport->addChild(windshieldDirtSprite);

    targetMark = Sprite::create("target-windshield.png");
    targetMark->setScale(0.8f);
    const Size dirt = windshieldDirtSprite->getContentSize();
    const Size mark = targetMark->getContentSize();
    targetMark->setPosition(centre.x - dirt.width * 0.5f + mark.width / 2.4f,
                            centre.y - dirt.height * 0.5f + mark.height / 2.4f);
    addChild(targetMark, 101, kTargetMarkTag);
    return true;
}
