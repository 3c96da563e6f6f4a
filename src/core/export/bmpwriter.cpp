#include "core/export/bmpwriter.h"

#include <limits>

#include "core/base/error.h"
#include "core/base/errortext.h"

namespace tessaly {
namespace {

void put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
}

} // namespace

std::string BmpWriter::encode(const Picture& picture) {
    constexpr uint64_t kBytesPerPixel = 4;
    const uint64_t rowLength = uint64_t(picture.width) * kBytesPerPixel; // already a multiple of 4
    const uint64_t imageSize = rowLength * picture.height;
    const uint64_t fileSize = kHeaderSize + imageSize;
    if (fileSize > std::numeric_limits<uint32_t>::max() ||
        picture.width > uint32_t(std::numeric_limits<int32_t>::max()) ||
        picture.height > uint32_t(std::numeric_limits<int32_t>::max())) {
        // The header cannot describe such a picture; the stream would refuse the write.
        throw Error(kStreamWriteError);
    }

    std::string out;
    out.reserve(static_cast<std::size_t>(fileSize));
    // File header.
    out += "BM";
    put32(out, static_cast<uint32_t>(fileSize));
    put16(out, 0);
    put16(out, 0);
    put32(out, kHeaderSize); // no colour table at 32 bits per pixel
    // Info header.
    put32(out, 40);
    put32(out, picture.width);
    put32(out, picture.height); // positive: bottom row first
    put16(out, 1);              // planes
    put16(out, 32);             // bits per pixel
    put32(out, 0);              // uncompressed
    put32(out, static_cast<uint32_t>(imageSize));
    put32(out, 0); // horizontal resolution
    put32(out, 0); // vertical resolution
    put32(out, 0); // colours used
    put32(out, 0); // important colours

    const std::size_t headerEnd = out.size();
    out.resize(static_cast<std::size_t>(fileSize));
    char* dst = out.data() + headerEnd;
    for (uint32_t y = picture.height; y-- > 0;) {
        const uint8_t* src = picture.row(y);
        for (uint32_t x = 0; x < picture.width; ++x, src += 3) {
            dst[0] = static_cast<char>(src[2]);
            dst[1] = static_cast<char>(src[1]);
            dst[2] = static_cast<char>(src[0]);
            dst[3] = 0;
            dst += 4;
        }
    }
    return out;
}

} // namespace tessaly
