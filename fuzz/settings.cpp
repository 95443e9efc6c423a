// The settings store loader: the bytes are the settings file found at start. Every typed getter
// reads every key; then the store is written and read again, as after a restart, and must give
// back exactly what it held.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "engine/UserDefault.h"
#include "fuzz/FuzzSupport.h"

namespace {

using Value = tvo::UserDefault::Value;

// The same value: doubles bit for bit (NaN matches NaN), everything else by ==.
bool same(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (auto* x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        if (std::isnan(*x) || std::isnan(y)) return std::isnan(*x) && std::isnan(y);
        return std::memcmp(x, &y, sizeof y) == 0;
    }
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLogs();
    tvo::FileUtils* files = tvo::FileUtils::getInstance();
    if (files->getWritablePath().empty()) files->setWritablePath(fuzz::scratchDir());
    tvo::UserDefault* store = tvo::UserDefault::getInstance();
    const std::string path = store->filePath();
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    store->reload();

    const std::map<std::string, Value> loaded = store->allValues();
    for (const auto& [key, value] : loaded) {
        const char* k = key.c_str();
        (void)store->getBoolForKey(k, true);
        (void)store->getIntegerForKey(k, 7);
        (void)store->getFloatForKey(k, 7.5f);
        (void)store->getDoubleForKey(k, 7.25);
        (void)store->getStringForKey(k, "none");
        FUZZ_CHECK(store->hasKey(k), "a loaded key is missing");
    }

    // Written and read again: the same keys with the same values.
    FUZZ_CHECK(store->flush(), "the store cannot be written");
    store->reload();
    const std::map<std::string, Value>& again = store->allValues();
    FUZZ_CHECK(again.size() == loaded.size(), "a restart changed the number of keys");
    for (const auto& [key, value] : loaded) {
        auto it = again.find(key);
        FUZZ_CHECK(it != again.end(), "a key is lost by a restart");
        FUZZ_CHECK(same(value, it->second), "a value changed across a restart");
    }
    std::remove((path + ".corrupt").c_str());
    return 0;
}
