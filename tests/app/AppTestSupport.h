// Shared helpers for the app shell tests: a fresh writable directory and fresh singletons.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "state/ZUV_SaveAndroid.h"
#include "state/ZUV_SharedClass.h"

namespace apptest {

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A new process as far as the save record and the shared state are concerned.
inline void freshProcess() {
    ZUV_SaveAndroid::resetForTesting();
    ZUV_SharedClass::sharedInstance()->resetForTesting();
}

// Points the writable directory at a new empty folder for the test's lifetime.
class TempWritableDir {
public:
    TempWritableDir() {
        char tmpl[] = "/tmp/torvalo_app_XXXXXX";
        m_dir = mkdtemp(tmpl);
        m_previous = tvo::FileUtils::getInstance()->getWritablePath();
        tvo::FileUtils::getInstance()->setWritablePath(m_dir);
    }
    ~TempWritableDir() {
        tvo::FileUtils::getInstance()->setWritablePath(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    std::string path(const std::string& name) const { return m_dir + "/" + name; }

private:
    std::string m_dir;
    std::string m_previous;
};

}  // namespace apptest
