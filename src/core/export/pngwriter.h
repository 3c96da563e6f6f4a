#pragma once
// Lossless PNG encoding of an exported picture, entirely in memory, in the smallest form a
// fast encoder reaches: a palette when the picture has at most 256 colours, otherwise
// truecolour; the row filters chosen per picture; the data compressed by libdeflate, and
// for the smallest files also by zlib where it does better on the rows.

#include <cstdint>
#include <string>

#include "core/base/picture.h"

namespace tessaly {

class PngWriter {
public:
    /// How hard the compressor works; the decoded pixels are the same either way.
    enum class Effort {
        /// libdeflate's level 9 for both filterings: a single picture's export.
        Quick,
        /// zlib's matchers as well where they do better (unfiltered rows, filtered
        /// truecolour): a few per cent smaller sheets and 9-slice pictures, which a page or
        /// a game loads many of, at up to twice the time.
        Smallest,
    };

    /// The complete PNG file of the picture's pixels: indexed (1, 2, 4 or 8 bits per
    /// pixel) when it has at most 256 colours, otherwise 8-bit RGB; not interlaced, no
    /// ancillary chunks (no time stamp, so equal pictures give equal files). Throws Error
    /// "PNG-Fehler: Invalid IHDR data" for an empty or oversized picture and "PNG-Fehler:
    /// Insufficient memory" when memory runs out.
    static std::string encode(const Picture& picture, Effort effort = Effort::Quick);

    /// The same for a picture with transparency: width * height pixels of four bytes
    /// (red, green, blue, alpha; alpha not premultiplied), rows from top to bottom. An
    /// indexed file carries the alpha values in a tRNS chunk; with more than 256 colours
    /// the file is 8-bit RGBA (RGB when every alpha is 255). Errors as encode().
    static std::string encodeRgba(uint32_t width, uint32_t height, const uint8_t* rgba);

    /// From now on every PNG file of this process (pictures, sets, packs) is compressed
    /// by Zopfli instead, for assets about to ship: the same palette, more filterings of the
    /// rows (the most promising compressed by Zopfli), truecolour also tried where the
    /// palette is a large part of the file, the smallest kept, the same decoded pixels, many
    /// times the time. Off by default.
    static void setMaximumEffort(bool maximum);

    /// Threads one large picture's compression may use at once (default 1). The bytes
    /// written do not depend on it: a large picture's rows are always compressed as the
    /// same independent pieces, each continuing the window of the piece before it.
    static void setThreads(unsigned threads);
};

} // namespace tessaly
