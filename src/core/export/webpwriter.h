#pragma once
// Lossless WebP encoding of an exported picture, entirely in memory, through libwebp: the
// same pixels as the PNG, in fewer bytes for every button picture tried.

#include <cstdint>
#include <string>

#include "core/base/picture.h"

namespace tessaly {

class WebpWriter {
public:
    /// The largest width or height a WebP file can hold.
    static constexpr uint32_t kMaxSide = 16383;

    /// Pictures of at most this many pixels are also tried at the slowest preset.
    static constexpr uint64_t kSmallPixels = 20000;

    /// The complete lossless WebP file (RIFF, VP8L) of the picture's pixels, every pixel
    /// kept exactly: libwebp's lossless preset 7, and for a picture of at most
    /// kSmallPixels pixels preset 9 where that is smaller. Equal pictures give equal files. Throws
    /// Error "WebP-Fehler: <reason>" for an empty picture or one wider or taller than kMaxSide, and
    /// "Zu wenig Arbeitsspeicher" when memory runs out.
    static std::string encode(const Picture& picture);
};

} // namespace tessaly
