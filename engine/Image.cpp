// Picture decoding and encoding with libpng and libjpeg.
//
// Both libraries report fatal errors by longjmp-ing out of their own frames. Every decode keeps the
// state it needs across such a jump in a context object reached through a pointer fixed before
// setjmp, and frees the library structures on the error path; no C++ object is created or
// destroyed between setjmp and the library calls that may jump.
#include "engine/Image.h"

#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace tvo {

namespace {

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

bool withinLimits(long long w, long long h, const ImageLimits& limits, std::string* error) {
    if (w <= 0 || h <= 0) {
        setError(error, "image has no pixels");
        return false;
    }
    if (w > limits.maxWidth || h > limits.maxHeight) {
        setError(error, "image is " + std::to_string(w) + "x" + std::to_string(h) + ", over the limit of " +
                            std::to_string(limits.maxWidth) + "x" + std::to_string(limits.maxHeight));
        return false;
    }
    if (static_cast<unsigned long long>(w) * static_cast<unsigned long long>(h) * 4ull > limits.maxBytes) {
        setError(error, "decoded image would exceed " + std::to_string(limits.maxBytes) + " bytes");
        return false;
    }
    return true;
}

// ---- PNG decoding ----

struct PngReadContext {
    const uint8_t* data;
    size_t len;
    size_t pos;
    const ImageLimits* limits;
    std::string message;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    int width = 0, height = 0;
};

void pngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* ctx = static_cast<PngReadContext*>(png_get_io_ptr(png));
    if (count > ctx->len - ctx->pos) png_error(png, "truncated data");
    std::memcpy(out, ctx->data + ctx->pos, count);
    ctx->pos += count;
}

void pngError(png_structp png, png_const_charp msg) {
    auto* ctx = static_cast<PngReadContext*>(png_get_error_ptr(png));
    if (ctx) ctx->message = msg ? msg : "png error";
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Checks the header against the limits and sizes the pixel buffer; false sets ctx->message.
bool pngPrepare(png_structp png, png_infop info, PngReadContext* ctx) {
    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    if (!withinLimits(w, h, *ctx->limits, &ctx->message)) return false;
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) {
        ctx->message = "unsupported pixel layout";
        return false;
    }
    ctx->width = int(w);
    ctx->height = int(h);
    ctx->pixels.resize(size_t(w) * h * 4);
    ctx->rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) ctx->rows[y] = ctx->pixels.data() + size_t(y) * w * 4;
    return true;
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Walks the chunks before decoding: the compressed pixel data (all IDAT chunks) may be at most a
// little more than the picture's raw rows, which is what any encoder writes, even storing them
// uncompressed. So a small file whose data would inflate to gigabytes is refused before a byte is
// inflated, and the work per picture is bounded by its size. A chunk structure this walk cannot
// follow is left to libpng, which refuses it.
bool pngDataWithinBound(const uint8_t* data, size_t len, std::string& message) {
    size_t pos = 8;
    uint64_t rawBytes = 0, idatBytes = 0;
    while (pos + 12 <= len) {
        uint32_t chunkLen = be32(data + pos);
        const uint8_t* type = data + pos + 4;
        if (chunkLen > len - pos - 12) return true;
        if (std::memcmp(type, "IHDR", 4) == 0 && chunkLen >= 13) {
            const uint8_t* h = data + pos + 8;
            uint64_t w = be32(h), ht = be32(h + 4);
            unsigned depth = h[8], colour = h[9];
            unsigned channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
            uint64_t rowBytes = (w * channels * depth + 7) / 8;
            // Interlaced pictures have up to seven passes, each row with its own filter byte.
            rawBytes = ht * (rowBytes + 1) + 7 * (ht + 8);
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            idatBytes += chunkLen;
            // Stored deflate blocks add 5 bytes per 64 KiB; allow an eighth more and a margin.
            if (rawBytes > 0 && idatBytes > rawBytes + rawBytes / 8 + 4096) {
                message = "compressed data larger than the picture needs";
                return false;
            }
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        pos += size_t(chunkLen) + 12;
    }
    return true;
}

// Only the chunks that make the pixels are read. Text and colour-profile chunks are compressed too,
// and a thousand of them, each inflating to the size limit, fit in a download.
void skipUnusedChunks(png_structp png) {
    static const png_byte kUnused[] =
        "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnused, int(sizeof kUnused / 5));
}

bool decodePng(const uint8_t* data, size_t len, const ImageLimits& limits, PngReadContext* ctx) {
    if (!pngDataWithinBound(data, len, ctx->message)) return false;
    ctx->data = data;
    ctx->len = len;
    ctx->pos = 0;
    ctx->limits = &limits;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, ctx, pngError, pngWarning);
    if (!png) {
        ctx->message = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        ctx->message = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_chunk_malloc_max(png, limits.maxBytes);
    skipUnusedChunks(png);
    png_set_read_fn(png, ctx, pngRead);
    png_read_info(png, info);
    if (!pngPrepare(png, info, ctx)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_read_image(png, ctx->rows.data());
    // The rows are complete: nothing after them is read (trailing chunks carry nothing we show).
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// ---- JPEG decoding ----

struct JpegErrorContext {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrorContext*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void jpegOutputMessage(j_common_ptr) {}

// Encoders write about ten scans; every scan is a pass over all the picture's blocks, so a small
// file that repeats a scan thousands of times would hold up the decoder for seconds. More scans
// than this are refused.
constexpr int kMaxJpegScans = 100;

void jpegProgress(j_common_ptr common) {
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    if (cinfo->input_scan_number <= kMaxJpegScans) return;
    auto* err = reinterpret_cast<JpegErrorContext*>(common->err);
    std::snprintf(err->message, sizeof err->message, "more than %d scans", kMaxJpegScans);
    std::longjmp(err->jump, 1);
}

struct JpegReadContext {
    jpeg_decompress_struct cinfo;
    JpegErrorContext err;
    jpeg_progress_mgr progress;
    std::string message;
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

bool decodeJpeg(const uint8_t* data, size_t len, const ImageLimits& limits, JpegReadContext* ctx) {
    ctx->cinfo.err = jpeg_std_error(&ctx->err.mgr);
    ctx->err.mgr.error_exit = jpegErrorExit;
    ctx->err.mgr.output_message = jpegOutputMessage;
    ctx->err.message[0] = 0;
    jpeg_create_decompress(&ctx->cinfo);
    ctx->progress.progress_monitor = jpegProgress;
    ctx->cinfo.progress = &ctx->progress;
    if (setjmp(ctx->err.jump)) {
        ctx->message = ctx->err.message;
        jpeg_destroy_decompress(&ctx->cinfo);
        return false;
    }
    jpeg_mem_src(&ctx->cinfo, data, static_cast<unsigned long>(len));
    jpeg_read_header(&ctx->cinfo, TRUE);
    if (!withinLimits(ctx->cinfo.image_width, ctx->cinfo.image_height, limits, &ctx->message)) {
        jpeg_destroy_decompress(&ctx->cinfo);
        return false;
    }
    ctx->cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&ctx->cinfo);
    const size_t w = ctx->cinfo.output_width, h = ctx->cinfo.output_height;
    if (ctx->cinfo.output_components != 3) {
        ctx->message = "unsupported JPEG colour layout";
        jpeg_destroy_decompress(&ctx->cinfo);
        return false;
    }
    ctx->rgb.resize(w * 3);
    ctx->pixels.resize(w * h * 4);
    while (ctx->cinfo.output_scanline < h) {
        JSAMPROW row = ctx->rgb.data();
        size_t y = ctx->cinfo.output_scanline;
        jpeg_read_scanlines(&ctx->cinfo, &row, 1);
        uint8_t* out = ctx->pixels.data() + y * w * 4;
        for (size_t x = 0; x < w; ++x) {
            out[x * 4 + 0] = ctx->rgb[x * 3 + 0];
            out[x * 4 + 1] = ctx->rgb[x * 3 + 1];
            out[x * 4 + 2] = ctx->rgb[x * 3 + 2];
            out[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&ctx->cinfo);
    jpeg_destroy_decompress(&ctx->cinfo);
    ctx->width = int(w);
    ctx->height = int(h);
    return true;
}

// ---- PNG encoding ----

struct PngWriteContext {
    std::vector<uint8_t> out;
    std::vector<png_bytep> rows;
    std::string message;
};

void pngWrite(png_structp png, png_bytep data, png_size_t len) {
    auto* ctx = static_cast<PngWriteContext*>(png_get_io_ptr(png));
    ctx->out.insert(ctx->out.end(), data, data + len);
}

void pngFlush(png_structp) {}

void pngWriteError(png_structp png, png_const_charp msg) {
    auto* ctx = static_cast<PngWriteContext*>(png_get_error_ptr(png));
    if (ctx) ctx->message = msg ? msg : "png error";
    png_longjmp(png, 1);
}

bool encodePng(const uint8_t* pixels, int w, int h, PngWriteContext* ctx) {
    ctx->rows.resize(size_t(h));
    for (int y = 0; y < h; ++y) ctx->rows[size_t(y)] = const_cast<png_bytep>(pixels + size_t(y) * size_t(w) * 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, ctx, pngWriteError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, ctx, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, ctx->rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// ---- header-only sizes ----
//
// The size comes from the decoders' own header passes (libpng's chunks up to the pixel data, libjpeg's
// markers up to the first scan), so it is the size a decode gives: a reader of its own would have to
// follow every rule of the libraries (fill and stuffed bytes between JPEG markers, chunks before a
// PNG's IHDR) and had disagreed with them on hostile files.

bool pngHeaderSize(const uint8_t* data, size_t len, int& width, int& height) {
    auto ctx = std::make_unique<PngReadContext>();
    ctx->data = data;
    ctx->len = len;
    ctx->pos = 0;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, ctx.get(), pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_chunk_malloc_max(png, ImageLimits{}.maxBytes);
    skipUnusedChunks(png);
    png_set_read_fn(png, ctx.get(), pngRead);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return false;
    width = int(w);
    height = int(h);
    return true;
}

bool jpegHeaderSize(const uint8_t* data, size_t len, int& width, int& height) {
    auto ctx = std::make_unique<JpegReadContext>();
    ctx->cinfo.err = jpeg_std_error(&ctx->err.mgr);
    ctx->err.mgr.error_exit = jpegErrorExit;
    ctx->err.mgr.output_message = jpegOutputMessage;
    jpeg_create_decompress(&ctx->cinfo);
    if (setjmp(ctx->err.jump)) {
        jpeg_destroy_decompress(&ctx->cinfo);
        return false;
    }
    jpeg_mem_src(&ctx->cinfo, data, static_cast<unsigned long>(len));
    jpeg_read_header(&ctx->cinfo, TRUE);
    width = int(ctx->cinfo.image_width);
    height = int(ctx->cinfo.image_height);
    jpeg_destroy_decompress(&ctx->cinfo);
    return width > 0 && height > 0;
}

}  // namespace

Image* Image::create() { return createAutoreleased<Image>(); }

Image::Format Image::detectFormat(const uint8_t* data, size_t len) {
    static const uint8_t pngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (len >= 8 && std::memcmp(data, pngSig, 8) == 0) return Format::PNG;
    if (len >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Format::JPEG;
    return Format::Unknown;
}

bool Image::initWithImageData(const uint8_t* data, size_t len, const Limits& limits, std::string* error) {
    if (!data || len == 0) {
        setError(error, "no image data");
        return false;
    }
    if (len > limits.maxBytes) {
        setError(error, "image data of " + std::to_string(len) + " bytes exceeds " + std::to_string(limits.maxBytes));
        return false;
    }
    switch (detectFormat(data, len)) {
        case Format::PNG: {
            auto ctx = std::make_unique<PngReadContext>();
            if (!decodePng(data, len, limits, ctx.get())) {
                setError(error, "PNG: " + ctx->message);
                return false;
            }
            m_width = ctx->width;
            m_height = ctx->height;
            m_data = std::move(ctx->pixels);
            return true;
        }
        case Format::JPEG: {
            auto ctx = std::make_unique<JpegReadContext>();
            if (!decodeJpeg(data, len, limits, ctx.get())) {
                setError(error, "JPEG: " + ctx->message);
                return false;
            }
            m_width = ctx->width;
            m_height = ctx->height;
            m_data = std::move(ctx->pixels);
            return true;
        }
        case Format::Unknown: break;
    }
    setError(error, "not a PNG or JPEG picture");
    return false;
}

bool Image::initWithImageFile(const std::string& path, const Limits& limits, std::string* error) {
    std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(path);
    if (bytes.empty()) {
        setError(error, "cannot read '" + path + "'");
        return false;
    }
    return initWithImageData(bytes.data(), bytes.size(), limits, error);
}

bool Image::initWithRawData(std::vector<uint8_t> rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return false;
    m_width = width;
    m_height = height;
    m_data = std::move(rgba);
    return true;
}

std::vector<uint8_t> Image::encodePNG() const {
    if (m_data.empty()) return {};
    auto ctx = std::make_unique<PngWriteContext>();
    if (!encodePng(m_data.data(), m_width, m_height, ctx.get())) {
        log("IMAGE: cannot encode PNG: %s", ctx->message.c_str());
        return {};
    }
    return std::move(ctx->out);
}

bool Image::saveToPNG(const std::string& path) const {
    std::vector<uint8_t> bytes = encodePNG();
    if (bytes.empty()) {
        log("IMAGE: nothing to save to '%s'", path.c_str());
        return false;
    }
    return FileUtils::getInstance()->writeFileAtomically(path, bytes.data(), bytes.size());
}

bool Image::readImageSize(const uint8_t* data, size_t len, int& width, int& height) {
    if (!data) return false;
    switch (detectFormat(data, len)) {
        case Format::PNG: return pngHeaderSize(data, len, width, height);
        case Format::JPEG: return jpegHeaderSize(data, len, width, height);
        case Format::Unknown: break;
    }
    return false;
}

bool Image::readImageSize(const std::string& path, int& width, int& height) {
    // A directory or device would make the stream throw; only regular files have a size to read.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The headers are usually within the first few KiB; a picture with large metadata before its
    // pixel data gets a second, whole read.
    constexpr size_t kHead = 4096;
    uint8_t head[kHead];
    in.read(reinterpret_cast<char*>(head), std::streamsize(kHead));
    size_t got = size_t(in.gcount());
    if (readImageSize(head, got, width, height)) return true;
    if (got < kHead || detectFormat(head, got) == Format::Unknown) return false;
    if (st.st_size <= 0 || st.st_size > (64 << 20)) return false;
    std::vector<uint8_t> all(static_cast<size_t>(st.st_size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(all.data()), std::streamsize(all.size()));
    return readImageSize(all.data(), size_t(in.gcount()), width, height);
}

}  // namespace tvo
