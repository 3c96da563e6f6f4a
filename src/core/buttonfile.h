#pragma once
// The button file (*.tl2): one design and the caption switch as twenty text lines with
// CR LF line ends, in the 8-bit character set of the design's texts.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/buttondesign.h"

namespace tessaly {

class InputFile;

class ButtonFile {
public:
    /// Values outside these bounds are refused on reading (inclusive bounds). They admit
    /// every design the sliders make with a wide margin, and keep a full render (one pass
    /// over width x height pixels) short. The caption's width and height are taken
    /// whatever their 32-bit value: the caption renderer caps its own sizes.
    static constexpr int32_t kMinButtonSize = 1;    ///< width and height, pixels
    static constexpr int32_t kMaxButtonSize = 1000; ///< width and height, pixels
    /// Depth in pixels, either sign: the largest for which depth * 100, the product the
    /// depth percentage shown after opening is derived from, is a 32-bit value.
    static constexpr int32_t kMaxDepth = 21474836;
    /// Bytes a read may take for the twenty lines. A design is some 80 bytes plus its two
    /// texts; this admits texts far longer than any caption or face name, and is what ends
    /// the read of something that never ends its lines (a huge sparse file). Memory stays
    /// within it: the reader keeps one 64 KiB chunk and the texts it returns.
    static constexpr std::size_t kMaxReadBytes = std::size_t{16} << 20;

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

    /// Reads a button file's bytes into design, field by field in file order, and stops
    /// after the twentieth line. Throws Error at a malformed number ("Ungültige
    /// numerische Eingabe"), a value outside the bounds above (an English text naming
    /// the line and the allowed range; kLfLineEnds instead when the file's lines end in
    /// LF alone, which the reading rule sees as one line) or when the twenty lines need
    /// more than kMaxReadBytes; lines before it stay applied, the field of that line and
    /// all later ones keep their values. Returns the caption switch.
    static bool read(std::string_view bytes, ButtonDesign& design,
                     const CaptionSwitch& onCaptionSwitch = {});

    /// As read(), over the file at path, which is read in chunks as far as the twenty
    /// lines go and never further. A file that cannot be opened throws Error with the file
    /// error text (anything but a regular file is refused, see InputFile) and changes
    /// nothing; a read error on the way stops the read like a malformed number.
    static bool open(const std::string& path, ButtonDesign& design,
                     const CaptionSwitch& onCaptionSwitch = {});
    /// As open(), over a file already open (standard input, see InputFile), read from
    /// where it stands and no further than the twenty lines need: a pipe whose writer
    /// stays open is not waited for once they are complete. A read error throws Error
    /// with the file error text.
    static bool read(InputFile& file, ButtonDesign& design,
                     const CaptionSwitch& onCaptionSwitch = {});
};

} // namespace tessaly
