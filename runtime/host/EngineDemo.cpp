/*
 * Builds a small scene from engine nodes alone and supplies the script that exercises it. A tap on
 * the button runs a lambda that raises a shared counter and rewrites the label. The script finds
 * the nodes by the names set here and compares the label's text, so names, label wording and
 * script have to change together.
 */
#include "runtime/host/EngineDemo.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

namespace tvo::runtime {

namespace {

// A flat-coloured texture made in memory, so the demo needs no files.
Texture2D* solidTexture(const std::string& key, int w, int h, Color4B c) {
    // Four bytes per pixel in the order r, g, b, a: the 160 x 80 car takes 160 * 80 * 4 = 51200
    // bytes. The casts keep the product out of int arithmetic.
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = c.r;
        pixels[i + 1] = c.g;
        pixels[i + 2] = c.b;
        pixels[i + 3] = c.a;
    }
    Image* image = Image::create();
    if (!image->initWithRawData(std::move(pixels), w, h)) return TextureCache::getInstance()->emptyTexture();
    return TextureCache::getInstance()->addImage(image, key);
}

}  // namespace

Scene* createEngineDemoScene() {
    Size win = Director::getInstance()->getWinSize();
    Scene* scene = Scene::create();

    LayerColor* background = LayerColor::create(Color4B{30, 60, 90, 255});
    background->setName("demo_background");
    // The lowest order value in this scene; the car has 0, the label 1 and the menu 2.
    scene->addChild(background, -1);

    Sprite* car = Sprite::createWithTexture(solidTexture("engine-demo/car", 160, 80, Color4B{200, 40, 40, 255}));
    car->setName("demo_sprite");
    car->setPosition(win.width * 0.5f, win.height * 0.7f);
    scene->addChild(car, 0, 1);

    LabelTTF* label = LabelTTF::create("Taps: 0", "DejaVu Sans", 20);
    label->setName("demo_label");
    label->setPosition(win.width * 0.5f, win.height * 0.45f);
    scene->addChild(label, 1, 2);

    Sprite* normal = Sprite::createWithTexture(solidTexture("engine-demo/button", 200, 80, Color4B{240, 200, 40, 255}));
    Sprite* selected = Sprite::createWithTexture(
        solidTexture("engine-demo/button-down", 200, 80, Color4B{180, 150, 30, 255}));
    // The count has to outlive this function, so the lambda holds a share of it. The label is
    // captured as a bare pointer and must still exist whenever the button fires.
    auto taps = std::make_shared<int>(0);
    MenuItemSprite* button = MenuItemSprite::create(normal, selected, nullptr, [label, taps](Ref*) {
        ++*taps;
        label->setString("Taps: " + std::to_string(*taps));
    });
    button->setName("demo_button");
    button->setTag(7);
    button->setPosition(win.width * 0.5f, win.height * 0.2f);
    Menu* menu = Menu::create({button});
    menu->setName("demo_menu");
    scene->addChild(menu, 2, 3);
    return scene;
}

const char* engineDemoScript() {
    // Each command ends in its own newline. The count starts at 0 and the script taps twice, hence
    // the expected "Taps: 2".
    return "# The engine demo: tap the button twice and show the state.\n"
           "expect-node name:demo_button\n"
           "print before: label shows 'Taps: 0'\n"
           "tap name:demo_button\n"
           "tap name:demo_button\n"
           "expect-text name:demo_label Taps: 2\n"
           "print after two taps: label shows 'Taps: 2'\n"
           "dump\n";
}

}  // namespace tvo::runtime
