#pragma once
// Lossless PNG encoding of an exported picture through libpng, entirely in memory.

#include <cstdint>
#include <string>

#include "core/picture.h"

namespace tessaly {

class PngWriter {
public:
    /// The complete PNG file: 8-bit RGB, not interlaced, no ancillary chunks (no time
    /// stamp, so equal pictures give equal files). Throws Error "PNG-Fehler: <libpng's
    /// message>" when libpng refuses the picture (an empty or oversized one).
    static std::string encode(const Picture& picture);

    /// The same for a picture with transparency: width * height pixels of four bytes
    /// (red, green, blue, alpha; alpha not premultiplied), rows from top to bottom. An
    /// indexed file carries the alpha values in a tRNS chunk; with more than 256 colours
    /// the file is 8-bit RGBA (RGB when every alpha is 255). Errors as encode().
    static std::string encodeRgba(uint32_t width, uint32_t height, const uint8_t* rgba);
};

} // namespace tessaly
