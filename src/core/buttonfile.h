#pragma once
// The button file (*.tl2): one design and the caption switch as twenty text lines with
// CR LF line ends, in the 8-bit character set of the design's texts.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/buttondesign.h"

namespace tessaly {

class ButtonFile {
public:
    /// Values outside these bounds are refused on reading (inclusive bounds). They admit
    /// every design the sliders make with a wide margin, and keep a full render (one pass
    /// over width x height pixels) short.
    static constexpr int32_t kMinButtonSize = 1;    ///< width and height, pixels
    static constexpr int32_t kMaxButtonSize = 1000; ///< width and height, pixels
    /// Depth in pixels, either sign: within it the depth percentage shown after opening,
    /// Round(depth * 100 / (height * 0.5)), is a 32-bit value for every allowed height.
    static constexpr int32_t kMaxDepth = 10737418;
    /// Caption font average width and cell height, pixels; negative values keep the
    /// logical-font meaning (absolute width; character height without internal leading).
    static constexpr int32_t kMaxCaptionSize = 1000;

    /// Called the moment line 8 is read, before line 9, with the caption switch as read.
    /// The window checks its caption box there and runs the box's handler, which sees the
    /// design as read so far (lines 1 to 7) and may change buttontext; line 9 then
    /// replaces buttontext.
    using CaptionSwitch = std::function<void(bool on)>;

    /// The twenty lines, each followed by CR LF. Texts are written whole, however long.
    /// Throws Error when a text holds a CR or a Ctrl-Z (byte 26): the file could not give
    /// it back, and the user is told instead of finding a damaged design later.
    static std::string serialize(const ButtonDesign& design, bool captionOn);

    /// Writes serialize() to path, replacing an existing file only once the new content
    /// is complete on disk. Throws Error with the file error text; the previous file is
    /// then unchanged.
    static void save(const std::string& path, const ButtonDesign& design, bool captionOn);

    /// Reads a button file's bytes into design, field by field in file order. Throws
    /// Error at a malformed number ("Ungültige numerische Eingabe") or a value outside the
    /// bounds above (an English text naming the line and the allowed range); lines before
    /// it stay applied, the field of that line and all later ones keep their values.
    /// Returns the caption switch.
    static bool read(std::string_view bytes, ButtonDesign& design,
                     const CaptionSwitch& onCaptionSwitch = {});

    /// Reads the file at path and then read()s it. A file that cannot be opened or read
    /// throws Error with the file error text and changes nothing.
    static bool open(const std::string& path, ButtonDesign& design,
                     const CaptionSwitch& onCaptionSwitch = {});
};

} // namespace tessaly
