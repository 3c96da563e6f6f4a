#pragma once
// Every field of ButtonDesign, described once: its member, where the button file keeps it
// (one of the twenty classic lines, or a "key=value" line after them), its type and
// range, the window control that edits it and the exporter's flag. The button file's
// reader and writer, the exporter's design flags and their --help and manual check, the
// window's sliders (classic and Extended: object names, ranges, read-outs and what each
// edits in which mode) and the tests' field maps all walk this table; a new design field
// is a member of ButtonDesign, a row here and its meaning in the renderer (a bevel or face
// colour in LookFormula, which every shading path takes).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/render/buttondesign.h"

namespace tessaly {

class DesignFields {
public:
    /// How a field's value is held in the design and written in the file.
    enum class Type {
        Unsigned, ///< uint32_t; the file holds the signed decimal form of the same 32 bits
        Integer,  ///< int32_t, decimal
        Byte,     ///< uint8_t; the file's integer is taken modulo 256, written 0..255
        Flag,     ///< uint8_t 0 or 1; on exactly when the file's integer has low byte 1
        Text,     ///< UTF-8 text; a classic line (Windows-1252) is taken whole
        Choice,   ///< an enumeration, written as one of its words
        Path,     ///< a file's path; in the file relative to the file's folder when below it
    };

    /// The edit mode in which the field's control edits it.
    enum class Mode {
        None,     ///< no control edits the field directly
        Button,   ///< the shared sliders in Button mode
        Text,     ///< the shared sliders in Text mode
        Both,     ///< a control of its own, the same in either mode
        Extended, ///< the "Extended" panel beside the classic layout
    };

    enum class ControlKind {
        None,
        Slider, ///< a slider with a read-out
        /// The Depth slider: a percentage of half the height, not the field; the depth is
        /// derived from it (at most half the width) whenever the slider or the size moves.
        DepthSlider,
        TextBox,     ///< the caption box
        FontDialog,  ///< chosen in the font dialog
        CheckBox,    ///< a check box (the style flags)
        Choice,      ///< one of the field's words, keyboard-reachable (radio buttons, a list)
        FileChooser, ///< a file chooser with a "no file" choice
    };

    /// How a slider's read-out shows its value.
    enum class Readout {
        None,
        Number,        ///< "80"
        Percent,       ///< "70%"
        SignedPercent, ///< "+10%", "0%", "-5%"
    };

    /// What the window draws again after a classic slider changed the field.
    enum class Redraw {
        None,    ///< not a classic slider's field (the Extended panel draws the whole button)
        Resize,  ///< the whole button at its new size; the depth follows the Depth slider's
                 ///< percentage, at most half the width
        Button,  ///< the whole button, the preview area cleared first
        Colour,  ///< the whole button over the last one: its size is unchanged
        Caption, ///< the caption alone; nothing while the button has no caption
    };

    struct Control {
        ControlKind kind = ControlKind::None;
        Mode mode = Mode::None;
        std::string_view object;  ///< the control's object name ("ScrollBar1")
        std::string_view readout; ///< the read-out's object name ("Edit1"); may be empty
        int32_t minimum = 0;      ///< a slider's range at start-up
        int32_t maximum = 0;
        Readout form = Readout::None;
        /// A shared slider: it edits another field in the other mode, so it gets range
        /// and position at every switch of the edit mode and shows the field unclamped.
        /// Any other slider edits its field in either mode; it gets range and position at
        /// start-up, after an open and after undo, and shows its (clamped) position.
        bool shared = false;
        Redraw redraw = Redraw::None;
    };

    /// One value of a Choice field: its word in the file and on the command line, and
    /// its label in the window.
    struct Word {
        std::string_view word;
        std::string_view label;
    };

    /// The exporter's flag. Fields edited together share one flag ("--size WxH" sets the
    /// width and the height): each row names the same flag and its part of the value, and
    /// the first row (part 0) carries the placeholder and help text.
    struct Flag {
        std::string_view name;  ///< long option without "--"; empty: no flag
        std::string_view alias; ///< another spelling ("color"); may be empty
        /// The value's placeholder ("WxH"); empty: a switch that sets the field to 1.
        std::string_view value;
        int part = 0;         ///< which number of the value this field takes
        char separator = ','; ///< between the numbers of a value with several
        int32_t low = 0;      ///< range of each number the flag takes
        int32_t high = 0;
        std::string_view help; ///< lines separated by '\n'
        /// Text and Path: what the flag needs when its value is empty ("a font name" gives
        /// "--font needs a font name"); empty: an empty value is taken.
        std::string_view needs;
        /// A colour of three parts (separator ','): each channel 0 to 255, and the whole
        /// colour may be written "#RRGGBB" as well, as web pages and colour pickers do.
        bool hexColour = false;
    };

    struct Row {
        std::string_view name; ///< the member's name ("buttonwidth")
        Type type;
        int line;             ///< the classic line (1..20); 0 for an extended field
        std::string_view key; ///< an extended field's key ("light-position")
        /// The field as the reader's messages name it ("button width").
        std::string_view label;
        /// Values the file may hold: a classic line outside them is refused with the line
        /// and the range, an extended line with the line and the key. For a Choice field
        /// the range of word indices.
        int32_t low;
        int32_t high;
        std::span<const Word> words; ///< a Choice field's values, in enumerator order
        Control control;
        Flag flag;
        /// Numeric fields (not Text or Path): the value, and storing one (a Choice's word
        /// index, a Flag's 0 or 1; Unsigned, Integer and Byte as their member holds it).
        int64_t (*get)(const ButtonDesign&);
        void (*set)(ButtonDesign&, int64_t);
        /// Text and Path fields: the member.
        std::string ButtonDesign::*text;
        /// A classic Text line's extended key ("caption"): the file writes that line, with
        /// the whole text in UTF-8, when a character has no Windows-1252 form, and the
        /// classic line then holds the Windows-1252 form with "?" for each such one.
        std::string_view utf8Key;
        /// An extended Text field's check of a value (nullptr: any text), and what the
        /// field takes, for the messages that refuse one ("a language tag such as ja").
        bool (*accepts)(std::string_view value);
        std::string_view takes;
        /// The field (a member name or key) that must differ from its default for this
        /// one to change the picture; empty: it always can. The texture mode needs a
        /// texture.
        std::string_view onlyWith;

        bool extended() const { return line == 0; }
        bool numeric() const { return text == nullptr; }
        /// Whether design's value of the field equals its value in ButtonDesign{}: an
        /// extended field at that value draws the classic look and is not written.
        bool isDefault(const ButtonDesign& design) const;
        /// The value as the file writes it: "80", "bottom-right", a Text's bytes as held.
        std::string format(const ButtonDesign& design) const;
        /// A Choice field's word index of word; -1 when it is none of them.
        int wordIndex(std::string_view word) const;
    };

    /// The classic line that holds the caption switch; it is no field of the design.
    static constexpr int kCaptionSwitchLine = 8;
    /// Number of classic lines.
    static constexpr int kClassicLines = 20;

    /// Every row: the classic lines in line order, then the extended fields.
    static std::span<const Row> all();
    /// The row of a member name or an extended key; nullptr when there is none.
    static const Row* named(std::string_view nameOrKey);
    /// The row of a classic line; nullptr for the caption switch's line and beyond 20.
    static const Row* ofLine(int line);
    /// The classic Text row whose UTF-8 extended line has key; nullptr when none has.
    static const Row* ofUtf8Key(std::string_view key);

    /// Whether tag is a well-formed BCP 47 language tag: a primary subtag of 2, 3 or 5 to
    /// 8 letters, then subtags of 1 to 8 letters or digits, joined by "-", 63 bytes at most.
    static bool isLanguageTag(std::string_view tag);
};

} // namespace tessaly
