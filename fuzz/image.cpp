// The picture decoder: the bytes are decoded as PNG or JPEG within the engine's default limits
// and within the tighter limits downloaded pictures get, and the size is read from the header
// alone, as the texture cache does before decoding.
#include "engine/Image.h"
#include "fuzz/FuzzSupport.h"

namespace {

void decodeWithin(const uint8_t* data, size_t size, const tvo::Image::Limits& limits) {
    tvo::RefPtr<tvo::Image> image(new tvo::Image());
    image->release();
    std::string error;
    if (!image->initWithImageData(data, size, limits, &error)) {
        FUZZ_CHECK(!error.empty(), "a refused picture without a reason");
        FUZZ_CHECK(image->isEmpty(), "a refused picture kept pixels");
        return;
    }
    const int w = image->getWidth(), h = image->getHeight();
    FUZZ_CHECK(w > 0 && h > 0 && w <= limits.maxWidth && h <= limits.maxHeight, "a decoded size beyond the limits");
    FUZZ_CHECK(image->getData().size() == size_t(w) * size_t(h) * 4, "pixels do not match the size");
    FUZZ_CHECK(image->getData().size() <= limits.maxBytes, "decoded pixels beyond the byte limit");
    int hw = 0, hh = 0;
    if (tvo::Image::readImageSize(data, size, hw, hh))
        FUZZ_CHECK(hw == w && hh == h, "the header gives another size than the decoded picture");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLogs();
    decodeWithin(data, size, tvo::Image::Limits{});
    decodeWithin(data, size, tvo::Image::Limits{2048, 2048, size_t(8) << 20});
    int w = 0, h = 0;
    if (tvo::Image::readImageSize(data, size, w, h)) FUZZ_CHECK(w > 0 && h > 0, "a header size without pixels");
    return 0;
}
