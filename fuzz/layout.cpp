// The layout file reader: the text is parsed into placed images, and the images are built into
// nodes as a screen builds them (sprites from the art pack, buttons and toggles into one menu).
#include <libxml/xmlerror.h>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "fuzz/FuzzSupport.h"
#include "layout/GSLayoutParser.h"
#include "layout/GSSceneMgr.h"

namespace {

// libxml2 prints each parse error; the fuzzer would spend its time writing them.
void noXmlErrors(void*, const char*, ...) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::game();
    xmlSetGenericErrorFunc(nullptr, noXmlErrors);
    GSLayoutParser parser;
    parser.parseLayoutData(reinterpret_cast<const char*>(data), size);
    for (const auto& item : parser.items) FUZZ_CHECK(item, "the parser gave an empty item");
    if (!parser.items.empty()) {
        tvo::RefPtr<tvo::Node> parent(tvo::Node::create());
        const int count = static_cast<int>(parser.items.size());
        for (int alignment : {0, 5}) {
            GSSceneMgr::initSpritesInNode([](tvo::Ref*) {}, "Fuzz", parent.get(), parser.items, 0, count, alignment,
                                          alignment == 0);
            parent->removeAllChildrenWithCleanup(true);
        }
    }
    fuzz::settle();
    return 0;
}
