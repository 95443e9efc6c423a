// The save file loader: the bytes are the save file found at start. The record is read as a new
// process reads it, the progress goes into the shared state, and the hub (garage tiles, records)
// and a pit stop are built from it and run for a few frames.
#include <cstdio>

#include "engine/Director.h"
#include "fuzz/FuzzSupport.h"
#include "gameplay/iphoneInGame.h"
#include "state/ZUV_SaveAndroid.h"
#include "state/ZUV_SharedClass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::game();
    // Decoding covers what the bytes cover; encoding the result and decoding that changes nothing.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ZUV_SaveAndroid::setDefaults();
    ZUV_SaveAndroid::decode(bytes);
    const std::string encoded = ZUV_SaveAndroid::encode();
    FUZZ_CHECK(encoded.size() == ZUV_SaveAndroid::kFileSize, "the record does not encode to the file size");
    ZUV_SaveAndroid::decode(encoded);
    FUZZ_CHECK(ZUV_SaveAndroid::encode() == encoded, "decoding what was encoded changed the record");

    // As a new start finds it on disk.
    if (std::FILE* out = std::fopen(ZUV_SaveAndroid::savePath().c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    ZUV_SaveAndroid::resetForTesting();
    ZUV_SharedClass* shared = ZUV_SharedClass::sharedInstance();
    shared->resetForTesting();
    shared->loadValuesFromSaveFile();
    char text[16];
    for (float t : shared->maComponentTimes) FUZZ_CHECK(shared->convertToTime(text, t) < 16, "a time too long");
    for (float t : shared->maPitStopTimes) FUZZ_CHECK(shared->convertToTime(text, t) < 16, "a time too long");

    tvo::Director::getInstance()->replaceScene(iphoneMainMenu::scene());
    fuzz::game().stepFrames(2);
    tvo::Director::getInstance()->replaceScene(iphoneInGame::scene());
    fuzz::game().stepFrames(2);
    fuzz::settle();
    return 0;
}
