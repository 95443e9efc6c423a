// The layout file reader: the text is parsed into placed images, and the images are built into
// nodes as a screen builds them (sprites from the art pack, buttons and toggles into one menu).
// Property: the items, written back as a layout file of their own, read back as the same items (the
// same names as written, the same whole-number places and sizes, in the same order).
#include <libxml/xmlerror.h>

#include <cmath>
#include <string>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "fuzz/FuzzSupport.h"
#include "layout/GSLayoutParser.h"
#include "layout/GSSceneMgr.h"

namespace {

// libxml2 prints each parse error; the fuzzer would spend its time writing them.
void noXmlErrors(void*, const char*, ...) {}

// The text as an XML attribute value (white space as references: a literal one would be normalised).
std::string attribute(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string number(float v) { return std::to_string(static_cast<long long>(v)); }

// The items as a layout file: one Rectangle each. The image name gets a prefix the reader cuts
// (ab\x: a backslash at index 2 is cut with the two characters before it and the one after), so
// the name reads back as is.
std::string written(const std::vector<tvo::RefPtr<GSLayoutItem>>& items) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Canvas>\n";
    for (const auto& item : items)
        out += "<Rectangle Canvas.Left=\"" + number(item->left) + "\" Canvas.Top=\"" + number(item->top) +
               "\" Width=\"" + number(item->width) + "\" Height=\"" + number(item->height) + "\" ImageSource=\"ab\\x" +
               attribute(item->imagePath) + "\"/>\n";
    return out + "</Canvas>\n";
}

bool wholeNumber(float v) { return std::isfinite(v) && std::floor(v) == v; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::game();
    xmlSetGenericErrorFunc(nullptr, noXmlErrors);
    GSLayoutParser parser;
    parser.parseLayoutData(reinterpret_cast<const char*>(data), size);
    for (const auto& item : parser.items) {
        FUZZ_CHECK(item, "the parser gave an empty item");
        FUZZ_CHECK(wholeNumber(item->left) && wholeNumber(item->top) && wholeNumber(item->width) &&
                       wholeNumber(item->height),
                   "a place or size that is not a whole number");
    }
    {
        const std::string again = written(parser.items);
        GSLayoutParser reread;
        reread.parseLayoutData(again.data(), again.size());
        FUZZ_CHECK(reread.items.size() == parser.items.size(), "the items written back read as another count");
        for (size_t i = 0; i < reread.items.size(); ++i) {
            const GSLayoutItem& a = *parser.items[i];
            const GSLayoutItem& b = *reread.items[i];
            FUZZ_CHECK(a.imagePath == b.imagePath, "an image name read back otherwise than written");
            FUZZ_CHECK(a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height,
                       "a place or size read back otherwise than written");
        }
    }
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
