// The driver's engine demo: a small scene of engine nodes only (no game, no asset files).
// A colour layer, a sprite, a menu with one sprite item (name "demo_button") and a TTF label
// (name "demo_label") whose text changes each time the item is activated.
#pragma once

namespace tvo {
class Scene;
}

namespace tvo::runtime {

// An autoreleased scene; run it with Director::runWithScene.
Scene* createEngineDemoScene();
// The script the driver runs for --engine-demo when no script is given.
const char* engineDemoScript();

}  // namespace tvo::runtime
