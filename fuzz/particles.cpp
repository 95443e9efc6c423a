// The particle file reader: the plist text is parsed, an emitter is made from its dictionary
// (its texture looked up in the art pack) and run for half a second of frames, drawing each frame.
#include "engine/DrawList.h"
#include "engine/Geometry.h"
#include "engine/ParticleSystem.h"
#include "engine/Plist.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::game();
    tvo::PlistValue root;
    std::string error;
    const bool parsed = tvo::parsePlist(std::string(reinterpret_cast<const char*>(data), size), root, &error);
    FUZZ_CHECK(parsed || root.isNull(), "a refused document left a value behind");
    FUZZ_CHECK(parsed || !error.empty(), "a refused document without a reason");
    if (parsed && root.type() == tvo::PlistValue::Type::Dict) {
        tvo::RefPtr<tvo::ParticleSystem> emitter(tvo::ParticleSystem::createWithDictionary(root));
        if (emitter) {
            FUZZ_CHECK(emitter->getTotalParticles() <= 10000u, "more particles than the emitter limit");
            emitter->setPosition(tvo::Vec2(100, 100));
            tvo::DrawList list;
            for (int frame = 0; frame < 30; ++frame) {
                emitter->update(1.0f / 60.0f);
                FUZZ_CHECK(emitter->getParticleCount() <= emitter->getTotalParticles(),
                           "more particles than the file allows");
                list.clear();
                emitter->draw(list, tvo::AffineTransform::identity(), 255);
            }
        }
    }
    fuzz::settle();
    return 0;
}
