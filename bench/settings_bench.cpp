// The settings store: 20 keys written in one frame, then the end-of-frame atomic write.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace {

// The frame counter goes into each value, so the written data differs from one iteration to the
// next. The four cases give five keys of each type. In frame 1, key 0 gets the integer 1, key 1
// the float 1.25, key 2 false and key 3 "value 4".
void BM_Settings20KeysOneFrame(benchmark::State& state) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tvo-bench-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so from here on tmpl is the name of the
    // real directory.
    if (!mkdtemp(tmpl.data())) {
        state.SkipWithError("no temp dir");
        return;
    }
    tvo::setLogSink([](const std::string&) {});
    auto* files = tvo::FileUtils::getInstance();
    std::string previous = files->getWritablePath();
    files->setWritablePath(tmpl);
    auto* store = tvo::UserDefault::getInstance();
    store->reset();
    char keys[20][24];
    for (int k = 0; k < 20; ++k) std::snprintf(keys[k], sizeof keys[k], "bench_key_%02d", k);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int k = 0; k < 20; ++k) {
            switch (k % 4) {
                case 0: store->setIntegerForKey(keys[k], frame + k); break;
                case 1: store->setFloatForKey(keys[k], float(frame) * 0.25f + float(k)); break;
                case 2: store->setBoolForKey(keys[k], (frame + k) % 2 == 0); break;
                default: store->setStringForKey(keys[k], "value " + std::to_string(frame + k)); break;
            }
        }
        benchmark::DoNotOptimize(store->flushIfDirty());
    }
    // The store is reset while the writable path still points at the temporary directory, which is
    // deleted last. The error_code overload keeps a failed delete from throwing.
    store->reset();
    files->setWritablePath(previous);
    tvo::setLogSink(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
}
BENCHMARK(BM_Settings20KeysOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
