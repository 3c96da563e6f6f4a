#include "core/export/webpwriter.h"

#include <webp/encode.h>

#include <new>

#include "core/base/error.h"
#include "core/base/errortext.h"

namespace tessaly {
namespace {

// libwebp's failures in the program's words; its own error codes carry no text.
Error webpError(WebPEncodingError code) {
    const WebpFailure failure = code == VP8_ENC_ERROR_BAD_DIMENSION  ? WebpFailure::BadDimension
                                : code == VP8_ENC_ERROR_FILE_TOO_BIG ? WebpFailure::FileTooBig
                                                                     : WebpFailure::Other;
    return Error(webpErrorText(failure, static_cast<int>(code)));
}

// Frees a WebPPicture and the memory writer's buffer on every way out.
struct Encoding {
    WebPPicture picture{};
    WebPMemoryWriter writer{};
    Encoding() { WebPMemoryWriterInit(&writer); }
    ~Encoding() {
        WebPPictureFree(&picture);
        WebPMemoryWriterClear(&writer);
    }
    Encoding(const Encoding&) = delete;
    Encoding& operator=(const Encoding&) = delete;
};

} // namespace

namespace {

std::string encodeAt(const Picture& p, int level) {
    WebPConfig config;
    if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, level)) {
        throw webpError(VP8_ENC_ERROR_INVALID_CONFIGURATION);
    }
    config.exact = 1;        // every pixel's colour kept as it is
    config.thread_level = 0; // batches already encode on several threads
    Encoding e;
    if (!WebPPictureInit(&e.picture)) {
        throw webpError(VP8_ENC_ERROR_INVALID_CONFIGURATION);
    }
    e.picture.use_argb = 1;
    e.picture.width = static_cast<int>(p.width);
    e.picture.height = static_cast<int>(p.height);
    if (!WebPPictureImportRGB(&e.picture, p.rgb.data(), static_cast<int>(p.width) * 3)) {
        throw Error(kOutOfMemory);
    }
    e.picture.writer = WebPMemoryWrite;
    e.picture.custom_ptr = &e.writer;
    if (!WebPEncode(&config, &e.picture)) {
        if (e.picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ||
            e.picture.error_code == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY) {
            throw Error(kOutOfMemory);
        }
        throw webpError(e.picture.error_code);
    }
    try {
        return std::string(reinterpret_cast<const char*>(e.writer.mem), e.writer.size);
    } catch (const std::bad_alloc&) {
        throw Error(kOutOfMemory);
    }
}

} // namespace

std::string WebpWriter::encode(const Picture& p) {
    if (p.width == 0 || p.height == 0 || p.width > kMaxSide || p.height > kMaxSide) {
        throw webpError(VP8_ENC_ERROR_BAD_DIMENSION);
    }
    // Lossless preset 7 is within a few per cent of the smallest on button pictures and
    // sheets; 9 is smaller still on small pictures (a single button or 9-slice picture)
    // but tens of times slower and sometimes larger on a sheet, so it is tried only there.
    std::string best = encodeAt(p, 7);
    if (uint64_t(p.width) * p.height <= kSmallPixels) {
        std::string other = encodeAt(p, 9);
        if (other.size() < best.size()) {
            best = std::move(other);
        }
    }
    return best;
}

} // namespace tessaly
