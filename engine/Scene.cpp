/*
 * Makes autoreleased root nodes that take the director's window size once, when init() runs.
 */
#include "engine/Scene.h"

#include "engine/Director.h"

namespace tvo {

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
    m_anchor = Vec2(0.5f, 0.5f);
    m_ignoreAnchor = true;
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace tvo
