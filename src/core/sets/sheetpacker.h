#pragma once
// Placing rectangles on as few sheets as a size limit allows, with stb_rect_pack's
// skyline packer (Debian's libstb-dev), deterministically: equal inputs give equal
// layouts on every machine.

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

class SheetPacker {
public:
    struct Options {
        uint32_t padding = 0;    ///< transparent pixels between two blocks
        uint32_t extrude = 0;    ///< edge pixels repeated outward around each block
        uint32_t maxSize = 0;    ///< the longest side of a sheet; 0: one sheet of any size
        bool powerOfTwo = false; ///< sheet sides rounded up to powers of two
    };
    struct Block {
        std::string name; ///< breaks ties between blocks of one size
        uint32_t width = 0;
        uint32_t height = 0;
    };
    struct Place {
        uint32_t sheet = 0; ///< index into Layout::sheets
        uint32_t x = 0;     ///< the block's own top-left pixel (inside its extrusion)
        uint32_t y = 0;
    };
    struct Size {
        uint32_t width = 0;
        uint32_t height = 0;
    };
    struct Layout {
        std::vector<Size> sheets;
        std::vector<Place> places; ///< one per block, in the order given
    };

    /// The largest side a sheet may have: maxSize, or with powerOfTwo the largest power of
    /// two not above it; 0 when there is no limit.
    static uint32_t sideLimit(const Options& options);
    /// Whether a block of this size fits on a sheet at all.
    static bool fits(uint32_t width, uint32_t height, const Options& options);

    /// Places the blocks: larger first (by height, then width, then name, then the order
    /// given), each with `extrude` pixels around it and `padding` pixels between
    /// neighbours, on sheets no larger than sideLimit (a new sheet when one is full).
    /// Without a limit the one sheet is about square. Sheets are cropped to what they
    /// hold (then rounded up with powerOfTwo). Throws Error when a block does not fit.
    static Layout place(const std::vector<Block>& blocks, const Options& options);
};

} // namespace tessaly
