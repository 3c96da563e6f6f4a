#pragma once
// 9-slice insets of a state's picture: the border a page (CSS border-image) or a game
// engine (nine-patch) keeps as it is while it repeats the middle row and column, and
// whether the stretched picture then equals the exporter's picture of the larger size.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/base/picture.h"
#include "core/render/buttondesign.h"
#include "core/sets/buttonset.h"

namespace tessaly {

class NineSlice {
public:
    /// Pixels kept at each side of the picture.
    struct Insets {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        bool operator==(const Insets&) const = default;
    };

    /// Where stretching (repeating the middle) gives the exporter's picture of the new size.
    enum class Exactness {
        Any,        ///< at every width and height from the picture's own upwards
        SameParity, ///< where width and height keep their parity (odd stays odd, even even)
        None,       ///< nowhere: a caption, the focus mark or a texture (other than one tiled
                    ///< colour) lies in the middle, or no middle is left
    };

    /// The insets of a state's caption-less picture. The normal look (and hover and
    /// disabled, which share its shape) keeps the depth on every side; the pressed look,
    /// being the pressed drawing mirrored and copied one pixel left and up, depends on
    /// the parity of each side (see the .cpp). A depth of 0 or less gives 0.
    static Insets insets(const ButtonDesign& design, ButtonSet::State state);

    /// Whether the state's insets leave a middle column and row to repeat (left + right
    /// below the width, top + bottom below the height): without one a stretched picture
    /// is nothing but its border, and a page's border-image cannot lay it out.
    static bool hasMiddle(const ButtonDesign& design, ButtonSet::State state);

    /// Whether stretching the state's picture is exact; withCaption: the picture holds
    /// the design's caption (a sheet cell), which is not repeated exactly.
    static Exactness exactness(const ButtonDesign& design, ButtonSet::State state,
                               bool withCaption);
    /// "any", "same-parity", "none": the atlas's words.
    static std::string_view name(Exactness exactness);

    /// The nine-patch form (".9.png") of a state's picture, as (w + 2) x (h + 2) RGBA
    /// pixels, rows top to bottom: the picture inside a one-pixel transparent border whose
    /// opaque black marks give the stretchable middle (top row and left column) and the
    /// content area, the face, which is that same middle (bottom row and right column).
    /// Throws Error when the insets leave no middle.
    static std::vector<uint8_t> ninePatch(const Picture& picture, const Insets& insets);
};

} // namespace tessaly
