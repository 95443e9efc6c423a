// Picture decoding, limits, header sizes and the texture cache, on PNG and JPEG files the test
// writes itself with libpng and libjpeg.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>

#include <zlib.h>

#include <cstdio>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "support/TempDir.h"

using tvo::Image;

namespace {

// An RGBA gradient; pixel (x, y) = (x, y, x + y, 200).
std::vector<uint8_t> gradient(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            // Channels wrap at 256: in a picture 300 rows high, row 256 has green 0 again.
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x + y);
            p[3] = 200;
        }
    return px;
}

// Encodes the gradient with libpng's simplified API. For PNG_FORMAT_GRAY libpng takes one byte per
// pixel, so it reads just the first quarter of the RGBA buffer: the size is right, but the pixels
// are no longer the gradient. An empty string means the encoder failed.
std::string writePng(int w, int h, png_uint_32 format = PNG_FORMAT_RGBA) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = format;
    std::vector<uint8_t> px = gradient(w, h);
    png_alloc_size_t size = 0;
    // A null buffer makes this call report the needed byte count only; the second call writes into
    // a string of that size. Row stride 0 means tightly packed rows.
    png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr);
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, px.data(), 0, nullptr)) return "";
    out.resize(size);
    return out;
}

// Encodes a flat mid-grey picture in memory. Options go in after jpeg_set_defaults, which would
// overwrite them, and before jpeg_start_compress, which fixes them.
std::string writeJpeg(int w, int h, bool withMetadata = false, bool progressive = false) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buf = nullptr;
    unsigned long len = 0;
    // With a null buffer libjpeg allocates the output itself and replaces buf and len as it grows,
    // so both are valid only after jpeg_finish_compress and the caller must free the buffer.
    jpeg_mem_dest(&cinfo, &buf, &len);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // A segment's two-byte length allows at most 65,533 bytes of content, so it takes two comments
    // to go past 100 KiB: 2 x 60,000 = 120,000 bytes against 102,400. libjpeg accepts extra
    // markers only between starting and the first scanline.
    if (withMetadata) {
        std::vector<JOCTET> comment(60000, 'c');  // a big segment before the frame header
        jpeg_write_marker(&cinfo, JPEG_COM, comment.data(), unsigned(comment.size()));
        jpeg_write_marker(&cinfo, JPEG_COM, comment.data(), unsigned(comment.size()));
    }
    std::vector<JSAMPLE> row(size_t(w) * 3, 128);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out(reinterpret_cast<char*>(buf), len);
    std::free(buf);
    return out;
}

bool decode(const std::string& bytes, Image& image, const Image::Limits& limits = {}, std::string* error = nullptr) {
    return image.initWithImageData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), limits, error);
}

TEST(Image, HeaderSizesOfRealFiles) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        int w, h;
    };
    const Case cases[] = {
        {"a.png", writePng(37, 21), 37, 21},
        {"gray.png", writePng(5, 300, PNG_FORMAT_GRAY), 5, 300},
        {"b.jpg", writeJpeg(64, 48), 64, 48},
        {"meta.jpg", writeJpeg(300, 7, true), 300, 7},  // frame header past 100 KiB of comments
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        dir.write(c.name, c.bytes);
        int w = 0, h = 0;
        ASSERT_TRUE(Image::readImageSize(dir.file(c.name), w, h));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        Image image;
        ASSERT_TRUE(image.initWithImageFile(dir.file(c.name)));
        EXPECT_EQ(image.getWidth(), c.w);
        EXPECT_EQ(image.getHeight(), c.h);
        // Decoding gives four bytes per pixel whatever the source held: the 5 x 300 grey file
        // becomes 6,000 bytes.
        EXPECT_EQ(image.getData().size(), size_t(c.w) * c.h * 4);
    }
    int w = 0, h = 0;
    dir.write("text.png", "just text");
    EXPECT_FALSE(Image::readImageSize(dir.file("text.png"), w, h));
    EXPECT_FALSE(Image::readImageSize(dir.file("absent.png"), w, h));
}

// Bytes the decoders skip before the real headers: a stuffed FF 00 after the JPEG's start marker,
// followed by an APP1 segment that hides a frame header, and a text chunk before a PNG's IHDR.
std::string withStuffedBytesAfterStart(const std::string& jpeg) {
    // A complete SOF0 segment claiming 0xD3FF, or 54271, for both height and width. The explicit
    // length keeps the zero bytes, which would otherwise end the string.
    const std::string fakeFrame("\xff\xc0\x00\x11\x08\xd3\xff\xd3\xff\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00", 19);
    std::string app1 = "XX" + fakeFrame;
    // FF 00 isn't a marker, but a reader that took it for one would read 00 08 as its length and
    // skip eight bytes: those two, FF E1, the APP1 length and XX. That lands exactly on the fake
    // frame, so the wrong size would come out instead of 24 x 16.
    std::string junk("\xff\x00\x00\x08\xff\xe1", 6);
    junk += char((app1.size() + 2) >> 8);
    junk += char((app1.size() + 2) & 0xff);
    return jpeg.substr(0, 2) + junk + app1 + jpeg.substr(2);
}

std::string withChunkBeforeHeader(const std::string& png) {
    std::string type = "tEXt", data("Comment\0before the header", 26);
    std::string body = type + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char((v >> 16) & 0xff), char((v >> 8) & 0xff), char(v & 0xff)};
    };
    // The first eight bytes are the signature, so the new chunk lands directly in front of IHDR.
    return png.substr(0, 8) + be32(uint32_t(data.size())) + body + be32(uint32_t(crc)) + png.substr(8);
}

TEST(Image, HeaderSizesAgreeWithTheDecoderOnBytesItSkips) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        int w, h;
    };
    const Case cases[] = {
        {"stuffed.jpg", withStuffedBytesAfterStart(writeJpeg(24, 16)), 24, 16},
        {"fill.jpg", writeJpeg(9, 5).insert(2, std::string("\xff\xff\xff", 3)), 9, 5},
        {"chunk-first.png", withChunkBeforeHeader(writePng(13, 6)), 13, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        std::string error;
        // Decoding comes first to prove that libpng and libjpeg accept these bytes; only then is
        // it fair to require the header reader to find the same size, from memory and from a file.
        ASSERT_TRUE(decode(c.bytes, image, {}, &error)) << error;
        EXPECT_EQ(image.getWidth(), c.w);
        EXPECT_EQ(image.getHeight(), c.h);
        int w = 0, h = 0;
        ASSERT_TRUE(Image::readImageSize(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), w, h));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        dir.write(c.name, c.bytes);
        ASSERT_TRUE(Image::readImageSize(dir.file(c.name), w, h));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST(Image, DecodedPixelsAreRgbaTopRowFirst) {
    Image image;
    ASSERT_TRUE(decode(writePng(4, 3), image));
    // The row length of 4 is written in, so this fits only a picture 4 pixels wide. Pixel (3, 2)
    // starts at (2 * 4 + 3) * 4 = 44, and its unequal x and y would expose swapped axes, swapped
    // channels or flipped rows.
    auto at = [&](int x, int y) { return &image.getData()[(size_t(y) * 4 + x) * 4]; };
    EXPECT_EQ(at(0, 0)[0], 0);
    EXPECT_EQ(at(3, 2)[0], 3);
    EXPECT_EQ(at(3, 2)[1], 2);
    EXPECT_EQ(at(3, 2)[2], 5);
    EXPECT_EQ(at(3, 2)[3], 200);

    Image gray;  // no alpha channel: opaque after decoding
    ASSERT_TRUE(decode(writePng(2, 2, PNG_FORMAT_GRAY), gray));
    EXPECT_EQ(gray.getData()[3], 255);
    Image jpeg;
    ASSERT_TRUE(decode(writeJpeg(8, 8), jpeg));
    EXPECT_NEAR(jpeg.getData()[0], 128, 2);
    EXPECT_EQ(jpeg.getData()[3], 255);
}

TEST(Image, LimitsAndBrokenDataAreErrorsNotCrashes) {
    const std::string png = writePng(100, 50);
    const std::string jpg = writeJpeg(100, 50);
    struct Case {
        const char* what;
        std::string bytes;
        Image::Limits limits;
        const char* errorPart;
    };
    // Each limit is set one below what the picture needs: width 99 for 100, height 49 for 50,
    // 19,999 bytes for the 20,000 of 100 x 50 x 4. The third number caps the encoded input as well
    // as the decoded pixels, as the two size cases show.
    const Case cases[] = {
        {"png too wide", png, {99, 4096, 16 << 20}, "over the limit"},
        {"png too high", png, {4096, 49, 16 << 20}, "over the limit"},
        {"jpeg too wide", jpg, {99, 4096, 16 << 20}, "over the limit"},
        {"decoded too big", png, {4096, 4096, 100 * 50 * 4 - 1}, "exceed"},
        {"input too big", jpg, {4096, 4096, jpg.size() - 1}, "exceeds"},
        {"png truncated", png.substr(0, png.size() / 2), {}, "PNG"},
        {"png header only", png.substr(0, 40), {}, "PNG"},
        {"jpeg truncated", jpg.substr(0, jpg.size() / 3), {}, ""},
        {"garbage", std::string(500, '\x5a'), {}, "not a PNG or JPEG"},
        {"png signature then garbage", png.substr(0, 8) + std::string(200, '\x01'), {}, "PNG"},
        {"empty", "", {}, "no image data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        std::string error;
        bool ok = decode(c.bytes, image, c.limits, &error);
        if (std::string(c.what) == "jpeg truncated") {
            // libjpeg pads a cut-off scan with grey and warns; either outcome is safe, never a crash.
            if (ok) {
                EXPECT_EQ(image.getWidth(), 100);
            }
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        // A refused picture must not leave partly decoded rows in the object.
        EXPECT_TRUE(image.getData().empty());
    }
    // A corrupted byte inside the compressed data.
    std::string broken = png;
    // Flipping starts at byte 60, past the signature and IHDR (8 + 25 = 33 bytes), so the size
    // still reads correctly and the failure has to come from later data. XOR with a non-zero value
    // changes each byte it touches.
    for (size_t i = 60; i < broken.size() - 20; i += 7) broken[i] = char(broken[i] ^ 0x5A);
    Image image;
    EXPECT_FALSE(decode(broken, image));
}

// A 64 x 64 RGBA PNG whose compressed stream carries `extraZeros` bytes after the rows: a small file
// that inflates far beyond what the picture needs. `textChunks` compressed text chunks, each
// inflating to 1 MiB, come before the pixels.
std::string pngWithTrailingData(size_t extraZeros, int textChunks = 0) {
    const int w = 64, h = 64;
    // Each row is a filter byte plus 64 x 4 bytes of pixels, 257 in all, so the picture needs 64 x
    // 257 = 16,448 bytes. The 0x7F fill would be an invalid filter type, hence the zeros set
    // below.
    std::vector<uint8_t> raw(size_t(h) * (w * 4 + 1), 0x7F);
    for (int y = 0; y < h; ++y) raw[size_t(y) * (w * 4 + 1)] = 0;  // filter byte: none
    raw.resize(raw.size() + extraZeros, 0);
    uLongf packedLen = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedLen);
    EXPECT_EQ(compress2(packed.data(), &packedLen, raw.data(), uLong(raw.size()), 9), Z_OK);
    packed.resize(packedLen);
    std::string out("\x89PNG\r\n\x1a\n", 8);
    auto chunk = [&](const char* type, const std::vector<uint8_t>& body) {
        auto be = [&](uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
        };
        be(uint32_t(body.size()));
        std::string typed(type, 4);
        typed.append(body.begin(), body.end());
        out += typed;
        be(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
    };
    // Width and height fit the last of their four bytes; then come 8 bits per channel, colour type
    // 6 for RGBA, and zeros for compression, filter and interlace.
    chunk("IHDR", {0, 0, 0, w, 0, 0, 0, h, 8, 6, 0, 0, 0});
    if (textChunks > 0) {
        std::vector<uint8_t> zeros(size_t(1) << 20, 0);
        uLongf textLen = compressBound(uLong(zeros.size()));
        // Nine bytes go before the zlib stream: the keyword, the zero that ends it, and
        // compression method 0. That is where the offset 9 below comes from.
        std::vector<uint8_t> text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
        text.resize(text.size() + textLen);
        EXPECT_EQ(compress2(text.data() + 9, &textLen, zeros.data(), uLong(zeros.size()), 9), Z_OK);
        text.resize(9 + textLen);
        for (int i = 0; i < textChunks; ++i) chunk("zTXt", text);
    }
    chunk("IDAT", packed);
    chunk("IEND", {});
    return out;
}

TEST(Image, CompressedDataBeyondWhatThePictureNeedsIsRefused) {
    Image plain;
    ASSERT_TRUE(decode(pngWithTrailingData(0), plain));
    EXPECT_EQ(plain.getWidth(), 64);
    // 64 MiB of zeros after the rows come to about 64 KB on the wire, under every size limit.
    Image bomb;
    std::string error;
    EXPECT_FALSE(decode(pngWithTrailingData(size_t(64) << 20), bomb, {}, &error));
    EXPECT_NE(error.find("compressed data larger"), std::string::npos) << error;
    EXPECT_TRUE(bomb.getData().empty());
}

// A progressive grey 2048 x 2048 JPEG whose one AC scan (three end-of-band runs, 19 bytes with its
// header) is repeated `scans` times: every repeat is a pass over all 65536 blocks.
std::string jpegWithRepeatedScans(int scans) {
    auto segment = [](uint8_t marker, const std::string& payload) {
        std::string s("\xff", 1);
        s += char(marker);
        s += char((payload.size() + 2) >> 8);
        s += char((payload.size() + 2) & 0xFF);
        return s + payload;
    };
    std::string out("\xff\xd8", 2);
    out += segment(0xDB, std::string(1, '\0') + std::string(64, '\1'));
    // Precision 8, then 0x0800 = 2048 for height and width, and one component sampled 1 x 1. That
    // makes 256 x 256 = 65,536 blocks.
    out += segment(0xC2, std::string("\x08\x08\x00\x08\x00\x01\x01\x11\x00", 9));
    std::string oneCode(16, '\0');
    oneCode[0] = 1;                                                                   // one code of length 1
    out += segment(0xC4, std::string(1, '\x00') + oneCode + std::string(1, '\x00'));  // DC: category 0
    out += segment(0xC4, std::string(1, '\x10') + oneCode + std::string(1, '\xe0'));  // AC: run of 2^14 + bits
    // The DC scan: the only code is a single 0 bit meaning no difference, so 65,536 blocks take
    // 65,536 bits, or 8192 zero bytes.
    out += segment(0xDA, std::string("\x01\x01\x00\x00\x00\x00", 6)) + std::string(8192, '\0');
    // Covers coefficients 1 to 63. Each run is a 0 bit plus 14 one bits, 2^14 + 16,383 = 32,767
    // blocks; two runs reach 65,534 and the third covers the last two blocks. The 00 after each FF
    // is JPEG byte stuffing and not data.
    const std::string acScan = segment(0xDA, std::string("\x01\x01\x00\x01\x3f\x00", 6)) +
                               std::string("\x7f\xfe\xff\x00\xfd\xff\x00\xff\x00", 9);
    for (int i = 0; i < scans; ++i) out += acScan;
    return out + std::string("\xff\xd9", 2);
}

TEST(Image, JpegWithMoreScansThanAnyEncoderWritesIsRefused) {
    // An ordinary progressive picture (ten scans) decodes.
    Image progressive;
    ASSERT_TRUE(decode(writeJpeg(64, 48, false, true), progressive));
    EXPECT_EQ(progressive.getWidth(), 64);
    // The repeated scan under the cap decodes as the grey it codes; past the cap it is refused before
    // the passes add up (thousands of them would take seconds on a 4 KB file per hundred scans).
    Image few;
    ASSERT_TRUE(decode(jpegWithRepeatedScans(20), few));
    EXPECT_EQ(few.getWidth(), 2048);
    Image many;
    std::string error;
    // Now 401 scans in a file of under 16 KB: the cost lies in the number of passes, which the
    // input size doesn't show.
    EXPECT_FALSE(decode(jpegWithRepeatedScans(400), many, {}, &error));
    EXPECT_NE(error.find("more than 100 scans"), std::string::npos) << error;
    EXPECT_TRUE(many.getData().empty());
}

TEST(Image, CompressedTextChunksAreNotInflated) {
    // A thousand of them (7 MB, under the download limits) took 35 s of CPU to inflate to no use;
    // they are skipped unread and the picture decodes as without them.
    Image image;
    // Forty chunks would inflate to 40 MiB. The first and last bytes checked below show that the
    // pixels after them were still read.
    ASSERT_TRUE(decode(pngWithTrailingData(0, 40), image));
    ASSERT_EQ(image.getWidth(), 64);
    EXPECT_EQ(image.getData()[0], 0x7F);
    EXPECT_EQ(image.getData()[size_t(64) * 64 * 4 - 1], 0x7F);
}

TEST(Image, SaveToPngRoundTripsAndWritesAtomically) {
    TempDir dir;
    Image image;
    ASSERT_TRUE(image.initWithRawData(gradient(9, 7), 9, 7));
    ASSERT_TRUE(image.saveToPNG(dir.file("out.png")));
    Image back;
    ASSERT_TRUE(back.initWithImageFile(dir.file("out.png")));
    EXPECT_EQ(back.getWidth(), 9);
    // PNG is lossless, so the bytes must match exactly, including colours at alpha 200; a
    // premultiplying step on either side would show here.
    EXPECT_EQ(back.getData(), image.getData());
    EXPECT_FALSE(Image().saveToPNG(dir.file("empty.png")));
    EXPECT_FALSE(image.saveToPNG(dir.file("missing/dir/out.png")));
}

class Textures : public ::testing::Test {
protected:
    // The singletons keep state between tests, so they are reset before this test's scale, root
    // and search path go in; a texture cached earlier could otherwise answer for a file of another
    // test.
    void SetUp() override {
        tvo::Director::getInstance()->reset();
        tvo::Director::getInstance()->setContentScaleFactor(2);
        tvo::FileUtils::getInstance()->reset();
        tvo::FileUtils::getInstance()->setResourceRoot(dir.str());
        dir.write("art/car@2x.png", writePng(120, 60));
        dir.write("art/bg.jpg", writeJpeg(32, 16));
        dir.write("art/fake.png", "not a picture");
        tvo::FileUtils::getInstance()->setSearchPaths({"art"});
        cache = tvo::TextureCache::getInstance();
        cache->removeAllTextures();
        tvo::setLogSink([](const std::string&) {});
    }
    void TearDown() override {
        tvo::SpriteFrameCache::getInstance()->removeSpriteFrames();
        cache->removeAllTextures();
        tvo::FileUtils::getInstance()->reset();
        tvo::Director::getInstance()->reset();
        tvo::setLogSink(nullptr);
    }
    TempDir dir;
    tvo::TextureCache* cache = nullptr;
};

TEST_F(Textures, SizeComesFromTheHeaderAndPixelsOnlyWhenAsked) {
    tvo::Texture2D* car = cache->addImage("car@2x.png");
    EXPECT_EQ(car->getPixelsWide(), 120);
    EXPECT_EQ(car->getPixelsHigh(), 60);
    EXPECT_EQ(car->getContentSize(), tvo::Size(60, 30));  // points at content scale 2
    EXPECT_EQ(car->getPath(), dir.file("art/car@2x.png"));
    // Still undecoded after the size queries above, which the header alone has answered; getImage
    // below is what triggers decoding.
    EXPECT_FALSE(car->isDecoded());
    EXPECT_EQ(cache->addImage("car@2x.png"), car);
    EXPECT_EQ(cache->addImage(dir.file("art/car@2x.png")), car);  // same file, same texture
    EXPECT_EQ(cache->textureForKey("car@2x.png"), car);
    const Image* pixels = car->getImage();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->getWidth(), 120);
    EXPECT_TRUE(car->isDecoded());
    EXPECT_EQ(cache->addImage("bg.jpg")->getPixelsWide(), 32);
    EXPECT_NE(cache->addImage("bg.jpg")->getId(), car->getId());
}

TEST_F(Textures, MissingOrBrokenFilesGiveTheSharedEmptyTexture) {
    tvo::Texture2D* missing = cache->addImage("nowhere.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->isEmpty());
    EXPECT_EQ(missing->getImage(), nullptr);
    // A file that exists but can't be read gives the same object as a missing one, and neither
    // adds to the count.
    EXPECT_EQ(cache->addImage("fake.png"), missing);
    EXPECT_EQ(cache->textureCount(), 0u);
    EXPECT_EQ(tvo::FileUtils::getInstance()->missingNames().count("nowhere.png"), 1u);
}

TEST_F(Textures, RemoveUnusedKeepsTexturesSomeoneHolds) {
    tvo::Texture2D* car = cache->addImage("car@2x.png");
    cache->addImage("bg.jpg");
    tvo::SpriteFrame* frame = tvo::SpriteFrame::create("car@2x.png", tvo::Rect(0, 0, 30, 15));
    tvo::SpriteFrameCache::getInstance()->addSpriteFrame(frame, "car");
    tvo::AutoreleasePool::current().drain();  // only the frame cache keeps the frame now
    EXPECT_EQ(frame->getRectInPixels(), tvo::Rect(0, 0, 60, 30));

    cache->removeUnusedTextures();
    EXPECT_EQ(cache->textureCount(), 1u);
    EXPECT_EQ(cache->textureForKey("car@2x.png"), car);
    EXPECT_EQ(cache->textureForKey("bg.jpg"), nullptr);

    // Taken while the frame cache still keeps the texture alive. Without it, car could dangle once
    // both caches are cleared.
    tvo::RefPtr<tvo::Texture2D> held(car);
    tvo::SpriteFrameCache::getInstance()->removeSpriteFrames();
    EXPECT_EQ(tvo::SpriteFrameCache::getInstance()->size(), 0u);
    cache->removeAllTextures();
    EXPECT_EQ(cache->textureCount(), 0u);
    EXPECT_EQ(held->getPixelsWide(), 120);  // a holder keeps its texture alive after the cache let go
    EXPECT_NE(cache->addImage("car@2x.png"), nullptr);
}

TEST_F(Textures, TexturesFromPixelsAreKeyedAndReplaceable) {
    Image* image = Image::create();
    ASSERT_TRUE(image->initWithRawData(gradient(4, 4), 4, 4));
    tvo::Texture2D* t = cache->addImage(image, "downloaded");
    // The pixels were handed in, so unlike a texture from a file it counts as decoded at once.
    EXPECT_TRUE(t->isDecoded());
    EXPECT_EQ(cache->textureForKey("downloaded"), t);
    cache->removeTextureForKey("downloaded");
    EXPECT_EQ(cache->textureForKey("downloaded"), nullptr);
}

}  // namespace
