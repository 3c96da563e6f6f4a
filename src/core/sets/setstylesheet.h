#pragma once
// The CSS of a button set: one class that shows a sheet's cells per state through
// background-position, or stretches 9-slice pictures through border-image. Pixels are
// never filtered (image-rendering: pixelated), so a page shows the exported pixels.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/rgb.h"
#include "core/sets/buttonset.h"
#include "core/sets/nineslice.h"

namespace tessaly {

class SetStyleSheet {
public:
    struct Sheet {
        std::string className;  ///< unescaped; escaped here as a CSS identifier
        std::string image;      ///< the 1x sheet, relative to the CSS file
        std::string hiDpiImage; ///< the sheet at `scale` times; empty: none
        uint32_t scale = 1;
        uint32_t width = 0;                   ///< one cell, CSS pixels
        uint32_t height = 0;                  ///< one cell, CSS pixels
        std::vector<ButtonSet::State> states; ///< top to bottom
        /// A packed sheet: each state's top-left pixel in it, as states; empty: stacked.
        std::vector<std::pair<uint32_t, uint32_t>> cells;
        uint32_t sheetWidth = 0; ///< of a packed sheet, in pixels
        uint32_t sheetHeight = 0;
        /// The WebP twins of image and hiDpiImage, offered before them; empty: none.
        std::string webpImage;
        std::string webpHiDpiImage;
    };
    struct NineState {
        ButtonSet::State state;
        std::string image; ///< relative to the CSS file
        NineSlice::Insets insets;
        Rgb textColour;             ///< colour of the page's caption in this state
        std::string webpImage = {}; ///< the WebP twin of image, offered first; empty: none
    };
    /// The keyboard-focus mark a 9-slice button's :focus-visible draws over its look, since
    /// stretched dots would not stay dots: a one-pixel ring, every other pixel drawn.
    struct FocusMark {
        NineSlice::Insets ring; ///< the ring's distance from each side of the element
        Rgb colour;
    };
    struct Nine {
        std::string className;
        uint32_t width = 0; ///< the pictures' size: the smallest exact size of the button
        uint32_t height = 0;
        /// Any state but Focus, whose look is `focus` drawn over the current one.
        std::vector<NineState> states;
        std::optional<FocusMark> focus; ///< none: focus is not listed
    };

    static std::string sheet(const Sheet& sheet);
    static std::string nineSlice(const Nine& nine);

    /// name as a CSS identifier: characters outside [A-Za-z0-9_-] (and a leading digit,
    /// or a digit after a leading '-') escaped, so any file name makes a valid class.
    static std::string identifier(const std::string& name);
    /// A url("...") token for a relative file name: the bytes a URL would read otherwise
    /// (controls, space, '"', '#', '%', ':', '?', '\\') percent-encoded, so a page loads
    /// the file of exactly this name (a UTF-8 name; others cannot be written into CSS).
    static std::string url(const std::string& file);
};

} // namespace tessaly
