#pragma once
// Reads a PNG, JPEG or Windows bitmap file's bytes back into pictures, for button
// textures: PNG and JPEG through libpng and libjpeg, the bitmap by hand. The decoded size
// is bounded before any pixel memory is taken, and the work of a progressive JPEG by its
// scans, so a hostile file can neither exhaust memory nor keep the decoder busy for long.
//
// Samples are taken as the file stores them, as ImageMagick shows them: no gamma, colour
// profile or chromaticity chunk changes a value, a 16-bit sample becomes
// round(v * 255 / 65535), a bitmap channel of fewer than 8 bits repeats its bits
// (5-bit 3 -> 24 + 0), CMYK JPEG samples are Adobe's inverted ones turned into
// R = C' * K' / 255 (rounded), and YCCK goes through libjpeg's own conversion to CMYK.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/base/picture.h"
#include "core/base/rgb.h"

namespace tessaly {

/// A decoded picture before it is laid on anything: the colour of each pixel as stored
/// (not multiplied by its alpha) and, for a picture with transparency, its alpha.
struct DecodedPicture {
    Picture colour;
    /// One byte per pixel, rows from top to bottom, 255 opaque; empty when every pixel is
    /// opaque (or the format has no transparency).
    std::vector<uint8_t> alpha;

    bool opaque() const { return alpha.empty(); }

    /// The picture laid over a solid background in the file's own values (not in linear
    /// light): c * a / 255 + background * (255 - a) / 255, rounded to nearest (exact:
    /// the quotient is never a half). An opaque picture gives its colour unchanged.
    Picture over(Rgb background) const;

    bool operator==(const DecodedPicture&) const = default;
};

class PictureDecoder {
public:
    /// Largest width and height a decoded picture may have, pixels.
    static constexpr uint32_t kMaxSide = 4096;
    /// Most scans a JPEG may have; a progressive picture of any program has about ten.
    static constexpr uint32_t kMaxJpegScans = 1000;
    /// Most times the scans of a JPEG may pass over its blocks, counted per block of the
    /// picture: a real progressive picture passes over each block about six times, so the
    /// decoding work stays a small multiple of a plain picture's however large it is.
    static constexpr uint32_t kMaxJpegPassesPerBlock = 200;

    /// The picture the bytes hold, told apart by their signature. PNG: every colour type
    /// and depth, interlaced or not, transparency kept as alpha. JPEG: grey, YCbCr, RGB,
    /// CMYK and YCCK. Bitmap: the 12-byte OS/2 header and the 40- to 124-byte Windows
    /// headers; 1, 4, 8 (colour table), 16, 24 and 32 bits per pixel, uncompressed or with
    /// bit fields (BI_BITFIELDS, BI_ALPHABITFIELDS); alpha only from an alpha bit field.
    /// Throws Error with an English text saying what is wrong (not a picture, damaged,
    /// too large, too many JPEG scans, or which kind of picture is not read).
    static DecodedPicture decode(std::string_view bytes);
};

} // namespace tessaly
