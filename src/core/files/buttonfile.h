#pragma once
// The button file (*.tl2): one design and the caption switch as twenty text lines with
// CR LF line ends, in Windows-1252 (a caption or face name outside it also whole in UTF-8 on
// its own extended line), followed by one
// "key=value" line for each extended field that differs from its default (DesignFields).
// A reader that knows only the twenty lines stops before them and shows the classic look.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/render/buttondesign.h"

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

    /// What a read passed over without refusing the design, for the exporter's standard
    /// error and the window's status bar.
    struct ReadNotes {
        /// Unknown keys named at most; the others are counted.
        static constexpr std::size_t kNamedKeys = 10;
        std::vector<std::string> unknownKeys; ///< the first kNamedKeys distinct ones, in file order
        std::size_t moreUnknownKeys = 0;      ///< distinct unknown keys beyond those
        /// The line that ended the extended lines before the end of the data, with how
        /// many lines after it were not read; empty when the data ended with the design.
        std::string stoppedAt;
        /// A caption or face name whose UTF-8 line ("caption=", "font=") lost to its
        /// classic line, which a program that knows only the twenty lines changed since:
        /// one text for each.
        std::vector<std::string> dropped;
        /// One message for each of the above that applies, unknown keys first; each begins
        /// with a lower-case word or "Line", for "FILE: " in front or a capital letter.
        std::vector<std::string> texts() const;
        bool empty() const { return unknownKeys.empty() && stoppedAt.empty() && dropped.empty(); }
    };

    /// The twenty lines, each followed by CR LF, then "key=value" CR LF for every extended
    /// field that differs from its default, in table order. Texts are written whole,
    /// however long. The texture path is written relative to folder (the folder of the
    /// file being written) when it lies below it, absolute otherwise; with no folder, as
    /// the design holds it. Throws Error when a text holds a CR or a Ctrl-Z (byte 26), or
    /// a path has no Windows-1252 form: the file could not give it back, and the user is
    /// told instead of finding a damaged design later.
    static std::string serialize(const ButtonDesign& design, bool captionOn,
                                 const std::string& folder = {});

    /// Writes serialize() to path, replacing an existing file only once the new content
    /// is complete on disk. Throws Error with the file error text; the previous file is
    /// then unchanged.
    static void save(const std::string& path, const ButtonDesign& design, bool captionOn);

    /// Reads a button file's bytes into design, field by field in file order: the twenty
    /// lines, then the extended lines in any order up to the first line that is not
    /// "key=value" (lower-case letters, digits and hyphens before the "=") or the end of
    /// data; such a line is named in notes, with the number of lines after it. Every extended field
    /// the file does not name takes its default. Throws Error at a malformed number ("Ungültige
    /// numerische Eingabe"), a value outside the bounds above (an English text naming the line and
    /// the allowed range; kLfLineEnds instead when the file's lines end in LF alone, which the
    /// reading rule sees as one line), an extended value its field cannot take or any extended
    /// value holding a NUL (naming the line and the key), or when the lines need more than
    /// kMaxReadBytes; lines before it stay applied, the field of that line and all later ones keep
    /// their values. A key this version does not know is passed over and, when notes is given,
    /// named there. A relative texture path is taken as it stands. Returns the caption
    /// switch.
    ///
    /// Line 9 (the caption) and line 10 (the face name) are Windows-1252; a "caption=" or
    /// "font=" line holds the whole text in UTF-8 (refused, naming the line, when it is not
    /// valid UTF-8) and is taken when the classic line is its Windows-1252 form. When the
    /// classic line is something else, the classic line is used and notes says so.
    static bool read(std::string_view bytes, ButtonDesign& design,
                     const CaptionSwitch& onCaptionSwitch = {}, ReadNotes* notes = nullptr);

    /// As read(), over the file at path, which is read in chunks as far as the design's
    /// lines go and never further. A relative texture path is taken from the file's
    /// folder, and the texture must be readable (TextureCache::load; its error names it).
    /// A file that cannot be opened throws Error with the file error text (anything but a
    /// regular file is refused, see InputFile) and changes nothing; a read error on the
    /// way stops the read like a malformed number.
    static bool open(const std::string& path, ButtonDesign& design,
                     const CaptionSwitch& onCaptionSwitch = {}, ReadNotes* notes = nullptr);
    /// The texture path of the design at path as open() would give it (relative to the
    /// file's folder made whole from it), without reading the texture; empty when the
    /// design has none or cannot be read.
    static std::string texturePath(const std::string& path);
    /// As open(), over a file already open (standard input, see InputFile), read from
    /// where it stands to the end of the design's lines: a pipe whose writer stays open
    /// is not waited for once a line that ends the design has come. A relative texture
    /// path is taken from the working folder. A read error throws Error with the file
    /// error text.
    static bool read(InputFile& file, ButtonDesign& design,
                     const CaptionSwitch& onCaptionSwitch = {}, ReadNotes* notes = nullptr);

private:
    static bool readIn(std::string_view bytes, ButtonDesign& design,
                       const CaptionSwitch& onCaptionSwitch, ReadNotes* notes,
                       const std::string& folder, bool restKnown = true);
    static bool readFrom(InputFile& file, ButtonDesign& design,
                         const CaptionSwitch& onCaptionSwitch, ReadNotes* notes,
                         const std::string& folder, bool loadTexture = true);
};

} // namespace tessaly
