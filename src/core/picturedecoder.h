#pragma once
// Reads a PNG, JPEG or Windows bitmap file's bytes back into a Picture, for button
// textures: PNG and JPEG through libpng and libjpeg, the bitmap by hand. The decoded size
// is bounded before any pixel memory is taken, so a hostile file cannot exhaust memory.

#include <cstdint>
#include <string_view>

#include "core/picture.h"

namespace tessaly {

class PictureDecoder {
public:
    /// Largest width and height a decoded picture may have, pixels.
    static constexpr uint32_t kMaxSide = 4096;

    /// The picture the bytes hold, told apart by their signature. A PNG's alpha is laid
    /// over black; a bitmap may have 24 or 32 bits per pixel or a colour table of 8 bits
    /// or fewer, uncompressed. Throws Error with an English text saying what is wrong
    /// (not a picture, damaged, too large, a kind of bitmap that is not read).
    static Picture decode(std::string_view bytes);
};

} // namespace tessaly
