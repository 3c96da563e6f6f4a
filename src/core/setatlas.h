#pragma once
// The atlas of a button set as JSON in the "hash" layout sprite packers write and game
// engines load as it is: a "frames" object keyed by frame name (each with its rectangle in
// the sheet and, where the picture can stretch, its 9-slice borders in the two spellings
// the engines read) and a "meta" object naming the sheet, its size and its scale.

#include <cstdint>
#include <string>
#include <vector>

#include "core/nineslice.h"

namespace tessaly {

class SetAtlas {
public:
    struct Frame {
        std::string name; ///< NAME-STATE, the key engines look the frame up by
        uint32_t x = 0;   ///< the frame's rectangle in the sheet, in pixels
        uint32_t y = 0;
        uint32_t w = 0;
        uint32_t h = 0;
        NineSlice::Insets insets;
        /// None leaves out the borders: the frame has no middle to repeat, or a caption in it.
        NineSlice::Exactness exact = NineSlice::Exactness::None;
    };
    struct Atlas {
        std::string image;  ///< the sheet, relative to the atlas
        uint32_t width = 0; ///< of the sheet, in pixels
        uint32_t height = 0;
        uint32_t scale = 1;        ///< the sheet's pixels per CSS pixel (2 for an @2x twin)
        std::vector<Frame> frames; ///< in the order written
        /// The atlases of the other sheets of one pack, relative to this one; empty: none.
        std::vector<std::string> relatedMultiPacks;
    };

    /// The application's name in "meta": "app".
    static constexpr const char* kApp = "Tessaly";

    /// {"frames": {...}, "meta": {...}} with two-space indentation and a final newline.
    /// Every frame has "frame", "rotated": false, "trimmed": false, "spriteSourceSize",
    /// "sourceSize" and "exact" ("any", "same-parity", "none"); a frame whose exactness is
    /// not None also has "borders" {left, top, right, bottom} and "scale9Borders"
    /// {x, y, w, h} (the middle rectangle).
    static std::string json(const Atlas& atlas);
    /// text as a JSON string literal, quotes included.
    static std::string quoted(const std::string& text);
};

} // namespace tessaly
