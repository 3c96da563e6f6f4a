#pragma once
// Lossless PNG encoding of an exported picture through libpng, entirely in memory.

#include <string>

#include "core/picture.h"

namespace tessaly {

class PngWriter {
public:
    /// The complete PNG file: 8-bit RGB, not interlaced, no ancillary chunks (no time
    /// stamp, so equal pictures give equal files). Throws Error "PNG-Fehler: <libpng's
    /// message>" when libpng refuses the picture (an empty or oversized one).
    static std::string encode(const Picture& picture);
};

} // namespace tessaly
