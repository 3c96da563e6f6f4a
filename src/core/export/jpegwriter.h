#pragma once
// JPEG encoding of an exported picture through libjpeg, entirely in memory.

#include <cstdint>
#include <string>

#include "core/base/picture.h"

namespace tessaly {

class JpegWriter {
public:
    struct Settings {
        /// libjpeg quality, 0..255; libjpeg takes below 1 as 1 and above 100 as 100.
        uint8_t quality = 100;
        /// Progressive scans (jpeg_simple_progression) instead of one baseline scan.
        bool progressive = false;
    };

    /// The quality an options compression level stands for: (100 - compression) in
    /// 8 bits, so 0 gives 100, 100 gives 0 and 101..255 wrap to 255..101.
    static constexpr uint8_t qualityFromCompression(int32_t compression) {
        // Unsigned, so that no level overflows; the low 8 bits are the same.
        return static_cast<uint8_t>((100u - static_cast<uint32_t>(compression)) & 0xFFu);
    }

    /// The complete JFIF file: jpeg_set_defaults, jpeg_set_quality(quality, force
    /// baseline), jpeg_simple_progression when progressive, rows top to bottom as RGB.
    /// Throws Error "JPEG-Fehler #<libjpeg message code>" when libjpeg fails (for
    /// example an empty or an oversized picture); warnings are dropped.
    static std::string encode(const Picture& picture, const Settings& settings);
};

} // namespace tessaly
