// Helpers shared by the fuzz targets: quiet logs, a writable scratch folder, the game booted once
// on a headless host, and a check that stops the run when a reader breaks its own promise.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "menus/HubView.h"
#include "menus/iphoneMainMenu.h"
#include "platform/Services.h"
#include "platform/recording/RecordingAnalytics.h"
#include "platform/recording/RecordingAudioEngine.h"
#include "platform/recording/RecordingMessageBox.h"
#include "platform/recording/RecordingUrlOpener.h"
#include "runtime/host/GameHost.h"

// A broken promise of the code under test is a fault like a crash: libFuzzer keeps the input, the
// replay in the suite fails.
#define FUZZ_CHECK(cond, what)                                                                  \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, what); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

namespace fuzz {

// The readers log every refusal; printing them would take most of the fuzzer's time.
inline void quietLogs() {
    static bool done = false;
    if (done) return;
    done = true;
    tvo::setLogSink([](const std::string&) {});
}

// A private folder for files a target writes; removed when the process ends normally.
inline const std::string& scratchDir() {
    struct Dir {
        std::string path;
        Dir() {
            std::string tmpl = (std::filesystem::temp_directory_path() / "torvalo-fuzz-XXXXXX").string();
            if (::mkdtemp(tmpl.data())) path = tmpl + "/";
        }
        ~Dir() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    };
    static Dir dir;
    return dir.path;
}

// The game booted once on a headless host with the build's art pack and a temporary writable
// folder (removed at exit), as the tests run it.
inline tvo::runtime::GameHost& game() {
    static std::unique_ptr<tvo::runtime::GameHost> host = [] {
        quietLogs();
        tvo::runtime::GameHost::Options options;
        options.assetsDir = TORVALO_ASSET_DIR;
        auto h = std::make_unique<tvo::runtime::GameHost>(options);
        FUZZ_CHECK(h->isBooted(), "the game does not boot on the headless host");
        return h;
    }();
    return *host;
}

// The hub on its own scene, entered once (and again whenever something replaced it).
inline iphoneMainMenu* hub() {
    game();
    auto running = [] {
        tvo::Scene* scene = tvo::Director::getInstance()->getRunningScene();
        return scene ? dynamic_cast<iphoneMainMenu*>(scene->getChildByTag(iphoneMainMenu::kHubTag)) : nullptr;
    };
    if (iphoneMainMenu* h = running()) return h;
    tvo::Director::getInstance()->replaceScene(iphoneMainMenu::scene());
    game().stepFrames(1);
    iphoneMainMenu* h = running();
    FUZZ_CHECK(h, "the hub does not come up");
    return h;
}

// After each input: no request left waiting, the recorders' logs emptied, autoreleased objects
// gone, so a long run does not grow.
inline void settle() {
    tvo::HttpClient::getInstance()->cancelAll();
    tvo::HttpClient::getInstance()->clearRequestLog();
    const auto& r = tvo::platform::recorders();
    r.analytics->clear();
    r.audio->clear();
    r.messageBox->clear();
    r.urlOpener->clear();
    tvo::FileUtils::getInstance()->clearRequestLog();
    tvo::AutoreleasePool::current().drain();
}

// Reads the input from the front as small numbers, then hands out the rest.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t byte() { return m_size ? (--m_size, *m_data++) : 0; }
    std::string rest() {
        std::string s(reinterpret_cast<const char*>(m_data), m_size);
        m_data += m_size;
        m_size = 0;
        return s;
    }
    size_t left() const { return m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
};

}  // namespace fuzz
