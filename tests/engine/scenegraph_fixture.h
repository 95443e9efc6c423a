// Shared set-up for the scene-graph tests: a clean director with the 568x320 design area, and a
// temporary folder for the files a test writes (pictures, fonts, particle files).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "support/TempDir.h"

namespace tvo::test {

class SceneGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        Director::getInstance()->setFrameSize(1136, 640);
        Director::getInstance()->setDesignResolutionSize(568, 320, ResolutionPolicy::ExactFit);
    }
    void TearDown() override {
        Director::getInstance()->reset();
        m_dir.reset();
    }

    // A running scene; frames are stepped with step().
    Scene* runScene() {
        Scene* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        return scene;
    }
    static void step(int frames = 1, float dt = 1.0f / 60) {
        for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(dt);
    }

    const std::string& tempDir() {
        if (!m_dir) {
            m_dir.emplace("scenegraph");
            m_dirPath = m_dir->str();
        }
        return m_dirPath;
    }
    std::string writeFile(const std::string& name, const std::string& text) {
        std::string path = tempDir() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A real PNG file of the given size.
    std::string writePng(const std::string& name, int w, int h) {
        std::string path = tempDir() + "/" + name;
        Image* image = Image::create();
        std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 200);
        EXPECT_TRUE(image->initWithRawData(std::move(rgba), w, h));
        EXPECT_TRUE(image->saveToPNG(path));
        return path;
    }

private:
    std::optional<TempDir> m_dir;  // made on first use
    std::string m_dirPath;
};

}  // namespace tvo::test
