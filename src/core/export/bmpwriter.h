#pragma once
// The Windows bitmap file of an exported picture, as a true-colour screen gives it:
// 32 bits per pixel, uncompressed, no colour table.

#include <string>

#include "core/base/picture.h"

namespace tessaly {

class BmpWriter {
public:
    /// Size of the file header (14 bytes) and the info header (40 bytes) together.
    static constexpr uint32_t kHeaderSize = 54;

    /// The whole file: "BM" header, 40-byte info header with a positive height, then the
    /// rows bottom row first, each pixel as blue, green, red and a zero byte (rows of
    /// 4 * width bytes need no padding). All numbers little-endian.
    /// Throws Error when the file would not fit the 32-bit size fields.
    static std::string encode(const Picture& picture);
};

} // namespace tessaly
