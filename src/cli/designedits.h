#pragma once
// The design flags of the command line (--size, --colour, --caption, ...): what each one
// sets, applied on top of a design file or the start-up design.

#include <cstdint>
#include <optional>
#include <string>

#include "core/buttondesign.h"

namespace tessaly::cli {

struct DesignEdits {
    struct Pair {
        int32_t first;
        int32_t second;
    };
    struct Colour {
        int32_t red;
        int32_t green;
        int32_t blue;
    };

    std::optional<Pair> size;            ///< --size WxH: buttonwidth, buttonheight
    std::optional<Colour> colour;        ///< --colour: red, green, blue
    std::optional<int32_t> depth;        ///< --depth: depth in pixels
    std::optional<int32_t> depthPercent; ///< --depth-percent: depth derived as the slider does
    std::optional<int32_t> light;        ///< --light
    std::optional<std::string> caption;  ///< --caption, Windows-1252; "" is no caption
    std::optional<std::string> font;     ///< --font, Windows-1252
    std::optional<Pair> captionSize;     ///< --caption-size: textwidth, textheight
    std::optional<Colour> captionColour; ///< --caption-colour: textred, textgreen, textblue
    std::optional<Pair> captionOffset;   ///< --caption-offset: texthorz, textvert
    bool bold = false;                   ///< --bold: fontbold 1
    bool italic = false;                 ///< --italic: fontitalic 1
    bool underline = false;              ///< --underline: fontunderline 1

    /// Whether any flag was given.
    bool any() const;

    /// Sets the fields the flags name and leaves the others as design has them. The size
    /// comes first, so --depth-percent derives the depth from the final size exactly as
    /// the Depth slider does (capped at half the width); --size alone keeps the depth.
    void applyTo(ButtonDesign& design) const;
};

} // namespace tessaly::cli
