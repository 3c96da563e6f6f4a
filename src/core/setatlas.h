#pragma once
// The atlas of a button set as JSON, for game engines and sprite tools: the picture,
// each state's frame in it, and each state's 9-slice insets with where they are exact.

#include <cstdint>
#include <string>
#include <vector>

#include "core/buttonset.h"
#include "core/nineslice.h"

namespace tessaly {

class SetAtlas {
public:
    struct Frame {
        ButtonSet::State state;
        std::string image; ///< the picture holding the frame, relative to the atlas
        uint32_t x = 0;
        uint32_t y = 0;
        uint32_t w = 0;
        uint32_t h = 0;
        NineSlice::Insets insets;
        NineSlice::Exactness exact = NineSlice::Exactness::None;
    };
    struct Atlas {
        /// The sheet; empty for a 9-slice set, whose frames name their own pictures.
        std::string image;
        uint32_t width = 0; ///< of the sheet, or of each 9-slice picture
        uint32_t height = 0;
        std::vector<Frame> frames;
        std::string hiDpiImage; ///< the sheet at `scale` times; empty: none
        uint32_t scale = 1;
    };

    /// {"image": ..., "size": [W, H], "frames": {...}, "slices": {...}} with two-space
    /// indentation and a final newline.
    static std::string json(const Atlas& atlas);
    /// text as a JSON string literal, quotes included.
    static std::string quoted(const std::string& text);
};

} // namespace tessaly
