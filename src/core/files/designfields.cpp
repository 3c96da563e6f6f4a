/*
 * Describes the fields of a button design as one table of rows and answers lookups in it. A
 * numeric row reaches its member through a pair of function pointers made from a member pointer, a
 * text row through a plain string member pointer, and numeric() tells the two apart by whether the
 * string pointer is null. The table is built at the first call of all() and not changed
 * afterwards, so the row pointers that the lookups return stay valid until the program's static
 * objects are destroyed. Lookups scan from the front and return the first match, so names, keys
 * and classic line numbers have to stay unique.
 */
#include "core/files/designfields.h"

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/files/buttonfile.h"

namespace tessaly {
namespace {

using Row = DesignFields::Row;
using Type = DesignFields::Type;
using Mode = DesignFields::Mode;
using Kind = DesignFields::ControlKind;
using Readout = DesignFields::Readout;
using Redraw = DesignFields::Redraw;
using Control = DesignFields::Control;
using Flag = DesignFields::Flag;
using Word = DesignFields::Word;

// The member pointer is a template argument, so each field gets a plain function of its own whose
// address fits Row::get. int64_t holds the full range of both uint32_t and int32_t, so no value
// changes on the way out; an enumeration comes out as its number, which the Choice rows use as an
// index into their words.
template <auto Member> int64_t getMember(const ButtonDesign& d) {
    return static_cast<int64_t>(d.*Member);
}

// The counterpart for Row::set. It checks no range: a value too wide for the member is cut to fit,
// so 300 stored in a uint8_t becomes 44. A caller that must refuse such values compares them with
// the row's low and high first.
template <auto Member> void setMember(ButtonDesign& d, int64_t value) {
    using T = std::remove_cvref_t<decltype(std::declval<ButtonDesign&>().*Member)>;
    // The type of d.*Member is deduced as a reference, so T has it stripped; the cast then makes a
    // value of the member's own type, which also lets an index become an enumerator.
    d.*Member = static_cast<T>(value);
}

// These two bounds let a row take the whole int32_t range from the file. The slider and the flag
// of such a row carry their own, narrower limits: red may be any int32_t in the file, but the
// slider and --colour stay within 0 to 255.
constexpr int32_t kAnyLow = std::numeric_limits<int32_t>::min();
constexpr int32_t kAnyHigh = std::numeric_limits<int32_t>::max();
// Caption width and height the flag takes: far beyond any caption a button can show.
constexpr int32_t kCaptionSizeLimit = 1000;

/// A numeric row.
template <auto Member>
Row number(std::string_view name, Type type, int line, std::string_view key, std::string_view label,
           int32_t low, int32_t high, Control control, Flag flag, std::span<const Word> words = {},
           std::string_view onlyWith = {}) {
    // The values are matched to Row's members by position, so this list must follow the
    // declaration order in the header. Several neighbours have the same type, and two swapped
    // names would still compile. The first nullptr after the setter is Row::text, and that null is
    // what makes numeric() true.
    return Row{name,
               type,
               line,
               key,
               label,
               low,
               high,
               words,
               control,
               flag,
               &getMember<Member>,
               &setMember<Member>,
               nullptr,
               {},
               nullptr,
               {},
               onlyWith};
}

/// A Text or Path row.
Row text(std::string_view name, Type type, int line, std::string_view key, std::string_view label,
         std::string ButtonDesign::*member, Control control, Flag flag,
         std::string_view utf8Key = {}, bool (*accepts)(std::string_view) = nullptr,
         std::string_view takes = {}) {
    // The same positional order as in number(). The range is left at 0 and 0 because it means
    // nothing for a string, and both accessors are null, so code that walks the table must ask
    // numeric() before it calls get or set.
    return Row{name, type,    line,    key,    label,   0,       0,     {}, control,
               flag, nullptr, nullptr, member, utf8Key, accepts, takes, {}};
}

// Without a redraw argument the slider gets Redraw::None, the value for fields outside the classic
// sliders; the fade-out slider relies on this.
Control slider(Mode mode, std::string_view object, std::string_view readout, int32_t minimum,
               int32_t maximum, Readout form, bool shared, Redraw redraw = Redraw::None) {
    return Control{Kind::Slider, mode, object, readout, minimum, maximum, form, shared, redraw};
}

// For controls that have no range and no read-out: minimum and maximum stay 0 and the read-out
// name is empty.
Control other(Kind kind, Mode mode, std::string_view object) {
    return Control{kind, mode, object, {}, 0, 0, Readout::None, false, Redraw::None};
}

// The position in this array is the stored value: the row keeps an index, and format() turns index
// 4 into "bottom-right". The entries therefore have to keep the enumerators' order. The first
// string of each pair is also what files and command lines contain, so changing it makes existing
// ones unreadable, while the label can change freely.
constexpr Word kLightPositions[] = {
    {"top-left", "Top left"},         {"top", "Top"},
    {"top-right", "Top right"},       {"right", "Right"},
    {"bottom-right", "Bottom right"}, {"bottom", "Bottom"},
    {"bottom-left", "Bottom left"},   {"left", "Left"},
};
// Ordered by stored value like the light positions. The row takes its upper bound from the array's
// size, here 3 - 1 = 2, so a word added at the end widens the accepted range by itself.
constexpr Word kProfiles[] = {
    {"linear", "Linear"},
    {"round", "Round"},
    {"steep", "Steep"},
};
constexpr Word kTextureModes[] = {
    {"tile", "Tile"},
    {"stretch", "Stretch"},
    {"centre", "Centre"},
};
// Index 0 is "classic" and index 1 "measured"; inserting a word in front of them would give stored
// indices a new meaning.
constexpr Word kCaptionPlacements[] = {
    {"classic", "Classic"},
    {"measured", "Measured"},
};

// Runs once, from all(). The rows hold string views, not strings, so whatever text they point to
// must outlive the table: literals do, and the help texts put together at run time are static for
// that reason. A local std::string here would leave dangling views after the return.
std::vector<Row> makeRows() {
    using D = ButtonDesign;
    // Texts built from numbers; they live as long as the table's views of them.
    static const std::string sizeHelp = "button width and height in pixels, each from " +
                                        std::to_string(ButtonFile::kMinButtonSize) + " to " +
                                        std::to_string(ButtonFile::kMaxButtonSize) +
                                        "\n(the depth stays; see --depth-percent)";
    static const std::string captionSizeHelp =
        "caption font: average character width and cell height\n"
        "in pixels, each from -" +
        std::to_string(kCaptionSizeLimit) + " to " + std::to_string(kCaptionSizeLimit) +
        "\n(width 0: the face's own)";
    // The same limits go into the size rows and into the size flag, so the file and the command
    // line accept the same sizes. The sliders have limits of their own.
    constexpr int32_t kMinSize = ButtonFile::kMinButtonSize;
    constexpr int32_t kMaxSize = ButtonFile::kMaxButtonSize;
    constexpr int32_t kMaxDepth = ButtonFile::kMaxDepth;
    // Used as it stands for the width and through part() for the height: of "80x30", number 0 is
    // the width 80 and number 1 the height 30.
    const Flag size{"size", "", "WxH", 0, 'x', kMinSize, kMaxSize, sizeHelp, ""};
    // The closing true is hexColour, which allows the #RRGGBB spelling. It requires exactly the
    // shape given here: three parts, a comma between them, and 0 to 255 for each.
    const Flag colour{"colour", "color", "R,G,B", 0,
                      ',',      0,       255,     "button colour, each channel 0-255, or #RRGGBB",
                      "",       true};
    const Flag captionSize{
        "caption-size",  "", "W,H", 0, ',', -kCaptionSizeLimit, kCaptionSizeLimit,
        captionSizeHelp, ""};
    const Flag captionColour{"caption-colour",
                             "caption-color",
                             "R,G,B",
                             0,
                             ',',
                             0,
                             255,
                             "caption colour, as --colour",
                             "",
                             true};
    const Flag captionOffset{"caption-offset",
                             "",
                             "H,V",
                             0,
                             ',',
                             -99,
                             99,
                             "caption position: percent of half the width and of\n"
                             "half the height, each from -99 to 99",
                             ""};
    // Takes the flag by value, so the original keeps part 0 and the copy differs from it in the
    // part number alone. Name, separator and range must agree among the rows that share a flag,
    // and copying guarantees that.
    auto part = [](Flag flag, int n) {
        flag.part = n;
        return flag;
    };
    // The empty placeholder is what makes this a switch without a value; the range 0 to 1 matches
    // the row's own.
    auto flagSwitch = [](std::string_view name, std::string_view help) {
        return Flag{name, "", "", 0, ',', 0, 1, help, ""};
    };

    // One control object can appear in two rows: ScrollBar1 edits the button width in Button mode
    // and the caption width in Text mode, so a row is found by object and mode together, not by
    // the object alone. File range, slider range and flag range are separate arguments and may
    // differ: light takes any int32_t from the file, but 0 to 99 from the slider and the flag. The
    // last argument of the texture mode, "texture", must remain the name or key of another row.
    return {
        // The twenty classic lines (line 8, the caption switch, is no field).
        number<&D::buttonwidth>("buttonwidth", Type::Unsigned, 1, "", "button width", kMinSize,
                                kMaxSize,
                                slider(Mode::Button, "ScrollBar1", "Edit1", 10, 200,
                                       Readout::Number, true, Redraw::Resize),
                                size),
        number<&D::buttonheight>("buttonheight", Type::Unsigned, 2, "", "button height", kMinSize,
                                 kMaxSize,
                                 slider(Mode::Button, "ScrollBar2", "Edit2", 10, 150,
                                        Readout::Number, true, Redraw::Resize),
                                 part(size, 1)),
        number<&D::red>("red", Type::Integer, 3, "", "red", kAnyLow, kAnyHigh,
                        slider(Mode::Button, "ScrollBar4", "Edit4", 0, 255, Readout::Number, true,
                               Redraw::Colour),
                        colour),
        number<&D::green>("green", Type::Integer, 4, "", "green", kAnyLow, kAnyHigh,
                          slider(Mode::Button, "ScrollBar5", "Edit5", 0, 255, Readout::Number, true,
                                 Redraw::Colour),
                          part(colour, 1)),
        number<&D::blue>("blue", Type::Integer, 5, "", "blue", kAnyLow, kAnyHigh,
                         slider(Mode::Button, "ScrollBar6", "Edit6", 0, 255, Readout::Number, true,
                                Redraw::Colour),
                         part(colour, 2)),
        // The Depth slider shows a percentage of half the height; the depth derives from it.
        number<&D::depth>(
            "depth", Type::Integer, 6, "", "depth", -kMaxDepth, kMaxDepth,
            Control{Kind::DepthSlider, Mode::Button, "ScrollBar3", "Edit3", 1, 99, Readout::Percent,
                    false, Redraw::Button},
            Flag{"depth", "", "N", 0, ',', -kMaxDepth, kMaxDepth, "bevel depth in pixels", ""}),
        number<&D::light>(
            "light", Type::Integer, 7, "", "light", kAnyLow, kAnyHigh,
            slider(Mode::Button, "ScrollBar7", "Edit7", 0, 99, Readout::Percent, false,
                   Redraw::Button),
            Flag{"light", "", "N", 0, ',', 0, 99, "light strength in percent, 0-99", ""}),
        text("buttontext", Type::Text, 9, "", "caption", &D::buttontext,
             other(Kind::TextBox, Mode::Both, "Edit8"),
             Flag{"caption", "", "TEXT", 0, ',', 0, 0,
                  "caption text in UTF-8, any script, shaped as a\n"
                  "browser shapes it; an empty TEXT removes the caption",
                  ""},
             "caption"),
        text("fontname", Type::Text, 10, "", "font name", &D::fontname,
             other(Kind::FontDialog, Mode::Both, "Font"),
             Flag{"font", "", "NAME", 0, ',', 0, 0,
                  "caption font face, e.g. \"Liberation Sans\", any installed\n"
                  "face (fontconfig); characters it lacks come from\n"
                  "the next installed face that has them",
                  "a font name"},
             "font"),
        number<&D::textwidth>("textwidth", Type::Integer, 11, "", "caption width", kAnyLow,
                              kAnyHigh,
                              slider(Mode::Text, "ScrollBar1", "Edit1", 2, 100, Readout::Number,
                                     true, Redraw::Caption),
                              captionSize),
        number<&D::textheight>("textheight", Type::Integer, 12, "", "caption height", kAnyLow,
                               kAnyHigh,
                               slider(Mode::Text, "ScrollBar2", "Edit2", 2, 250, Readout::Number,
                                      true, Redraw::Caption),
                               part(captionSize, 1)),
        number<&D::textred>("textred", Type::Byte, 13, "", "caption red", 0, 255,
                            slider(Mode::Text, "ScrollBar4", "Edit4", 0, 255, Readout::Number, true,
                                   Redraw::Caption),
                            captionColour),
        number<&D::textgreen>("textgreen", Type::Byte, 14, "", "caption green", 0, 255,
                              slider(Mode::Text, "ScrollBar5", "Edit5", 0, 255, Readout::Number,
                                     true, Redraw::Caption),
                              part(captionColour, 1)),
        number<&D::textblue>("textblue", Type::Byte, 15, "", "caption blue", 0, 255,
                             slider(Mode::Text, "ScrollBar6", "Edit6", 0, 255, Readout::Number,
                                    true, Redraw::Caption),
                             part(captionColour, 2)),
        number<&D::texthorz>("texthorz", Type::Integer, 16, "", "caption offset across", kAnyLow,
                             kAnyHigh,
                             slider(Mode::Both, "ScrollBar8", "Edit9", -99, 99,
                                    Readout::SignedPercent, false, Redraw::Caption),
                             captionOffset),
        number<&D::textvert>("textvert", Type::Integer, 17, "", "caption offset down", kAnyLow,
                             kAnyHigh,
                             slider(Mode::Both, "ScrollBar9", "Edit10", -99, 99,
                                    Readout::SignedPercent, false, Redraw::Caption),
                             part(captionOffset, 1)),
        number<&D::fontbold>("fontbold", Type::Flag, 18, "", "bold", 0, 1,
                             other(Kind::CheckBox, Mode::Both, "CheckBox4"),
                             flagSwitch("bold", "bold caption")),
        number<&D::fontitalic>("fontitalic", Type::Flag, 19, "", "italic", 0, 1,
                               other(Kind::CheckBox, Mode::Both, "CheckBox3"),
                               flagSwitch("italic", "italic caption")),
        number<&D::fontunderline>("fontunderline", Type::Flag, 20, "", "underline", 0, 1,
                                  other(Kind::CheckBox, Mode::Both, "CheckBox2"),
                                  flagSwitch("underline", "underlined caption")),

        // The extended fields, written as "key=value" lines after the twentieth line when
        // they differ from their default.
        number<&D::lightposition>("lightposition", Type::Choice, 0, "light-position",
                                  "light position", 0, int32_t(std::size(kLightPositions)) - 1,
                                  other(Kind::Choice, Mode::Extended, "LightPosition"),
                                  Flag{"light-position", "", "POS", 0, ',', 0, 0,
                                       "where the light comes from: top-left (default),\n"
                                       "top, top-right, right, bottom-right, bottom,\n"
                                       "bottom-left or left",
                                       ""},
                                  kLightPositions),
        number<&D::fadeout>(
            "fadeout", Type::Integer, 0, "fadeout", "border fade-out", 0, 100,
            slider(Mode::Extended, "Fadeout", "FadeoutEdit", 0, 100, Readout::Percent, false),
            Flag{"fadeout", "", "P", 0, ',', 0, 100,
                 "the bevel's outer edge as P percent (0-100) of the\n"
                 "colour in the normal look (default 30)",
                 ""}),
        number<&D::profile>("profile", Type::Choice, 0, "profile", "bevel profile", 0,
                            int32_t(std::size(kProfiles)) - 1,
                            other(Kind::Choice, Mode::Extended, "Profile"),
                            Flag{"profile", "", "NAME", 0, ',', 0, 0,
                                 "the bevel's curve: linear (default), round (a\n"
                                 "cushion) or steep (a hard inner edge)",
                                 ""},
                            kProfiles),
        text("texture", Type::Path, 0, "texture", "texture", &D::texture,
             other(Kind::FileChooser, Mode::Extended, "Texture"),
             Flag{"texture", "", "FILE", 0, ',', 0, 0,
                  "take the face and bevel colours from a PNG, JPEG or\n"
                  "BMP picture; an empty FILE removes the texture",
                  ""}),
        number<&D::texturemode>("texturemode", Type::Choice, 0, "texture-mode", "texture mode", 0,
                                int32_t(std::size(kTextureModes)) - 1,
                                other(Kind::Choice, Mode::Extended, "TextureMode"),
                                Flag{"texture-mode", "", "MODE", 0, ',', 0, 0,
                                     "how the texture covers the button: tile (default,\n"
                                     "from the top-left pixel), stretch or centre",
                                     ""},
                                kTextureModes, "texture"),
        text("captionlanguage", Type::Text, 0, "caption-language", "caption language",
             &D::captionlanguage, other(Kind::TextBox, Mode::Extended, "CaptionLanguage"),
             Flag{"caption-language", "", "TAG", 0, ',', 0, 0,
                  "the caption's language as a BCP 47 tag (ja, zh-Hans,\n"
                  "sr, ar): it picks the letter forms; an empty TAG\n"
                  "gives none",
                  ""},
             {}, &DesignFields::isLanguageTag, "a language tag such as ja, zh-Hans or sr"),
        number<&D::captionplacement>("captionplacement", Type::Choice, 0, "caption-placement",
                                     "caption placement", 0,
                                     int32_t(std::size(kCaptionPlacements)) - 1,
                                     other(Kind::Choice, Mode::Extended, "CaptionPlacement"),
                                     Flag{"caption-placement", "", "HOW", 0, ',', 0, 0,
                                          "classic (default: the caption's character cells times\n"
                                          "the average width) or measured (its drawn width),\n"
                                          "centred on the same point",
                                          ""},
                                     kCaptionPlacements),
    };
}

} // namespace

// Compares with a design built from ButtonDesign's own member initialisers, so the defaults are
// not repeated in the table. Changing an initialiser there also changes which extended fields
// count as default and are left out of the file.
bool DesignFields::Row::isDefault(const ButtonDesign& design) const {
    static const ButtonDesign initial;
    // The branch is required, not a shortcut: get is null in a text row, and text is null in a
    // numeric one.
    if (numeric()) {
        return get(design) == get(initial);
    }
    return design.*text == initial.*text;
}

// Numeric types return from inside the switch; Text and Path leave it and return the member's
// bytes unchanged. A path is thus given as held, and making it relative to the file's folder is up
// to the caller.
std::string DesignFields::Row::format(const ButtonDesign& design) const {
    switch (type) {
    // 80 gives "80", while 4294967295 gives "-1".
    case Type::Unsigned:
        // The signed form of the same 32 bits: the only form the number reader accepts
        // for every value.
        return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(get(design))));
    case Type::Integer:
    case Type::Byte:
        return std::to_string(get(design));
    // Only a held 1 counts as on; any other value, 2 included, is written as "0".
    case Type::Flag:
        return get(design) == 1 ? "1" : "0";
    // For the profile row, index 1 gives "round". An index that no word covers, say 7, is written
    // as digits instead of reading past the end of words.
    case Type::Choice: {
        const int64_t index = get(design);
        if (index >= 0 && static_cast<std::size_t>(index) < words.size()) {
            return std::string(words[static_cast<std::size_t>(index)].word);
        }
        return std::to_string(index);
    }
    case Type::Text:
    case Type::Path:
        break;
    }
    return design.*text;
}

// The inverse of format() for a Choice. The comparison is exact and looks at the word, not the
// label: "round" gives 1, "Round" gives -1. A row without words gives -1 for any input.
int DesignFields::Row::wordIndex(std::string_view word) const {
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i].word == word) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A static inside the function is built on the first call, so static objects in other source files
// can use the table during their own construction, and simultaneous first calls still build it
// once.
std::span<const DesignFields::Row> DesignFields::all() {
    static const std::vector<Row> rows = makeRows();
    return rows;
}

// Either spelling finds an extended row: "lightposition" and "light-position" lead to the same
// one.
const DesignFields::Row* DesignFields::named(std::string_view nameOrKey) {
    for (const Row& row : all()) {
        // Classic rows have an empty key. Without the emptiness test, an empty argument would
        // match the first of them, the button width, instead of giving nullptr.
        if (row.name == nameOrKey || (!row.key.empty() && row.key == nameOrKey)) {
            return &row;
        }
    }
    return nullptr;
}

// Kept apart from named() because these keys belong to classic rows: "caption" finds the
// buttontext row and "font" the fontname row here, whereas named() knows neither word. The
// emptiness test stops an empty key from matching the many rows that have none.
const DesignFields::Row* DesignFields::ofUtf8Key(std::string_view key) {
    for (const Row& row : all()) {
        if (!row.utf8Key.empty() && row.utf8Key == key) {
            return &row;
        }
    }
    return nullptr;
}

// Cuts the tag at each "-" and checks one subtag per turn. Only the form is tested, not whether
// the language exists, so "qq-zz9" passes. An empty tag is refused, so a caller that takes an
// empty value as "no language" must test for that before calling.
bool DesignFields::isLanguageTag(std::string_view tag) {
    constexpr std::size_t kMaxTag = 63;
    if (tag.empty() || tag.size() > kMaxTag) {
        return false;
    }
    // Plain ASCII ranges rather than the locale-dependent character functions, so bytes of
    // multi-byte UTF-8 characters are refused under any locale.
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    bool first = true;
    std::size_t start = 0;
    // The comparison includes the end on purpose. In "ja-" the first turn sets start to 3, which
    // equals the size, and a further turn finds the empty subtag and refuses the tag. For "ja",
    // start also becomes 3, but the size is 2, so the loop ends.
    while (start <= tag.size()) {
        std::size_t end = tag.find('-', start);
        if (end == std::string_view::npos) {
            end = tag.size();
        }
        const std::string_view sub = tag.substr(start, end - start);
        // The empty case also catches a leading "-" and two in a row.
        if (sub.empty() || sub.size() > 8) {
            return false;
        }
        for (const char c : sub) {
            // Digits are allowed from the second subtag on: "es-419" passes, "419" alone does not.
            if (!letter(c) && (first || !digit(c))) {
                return false;
            }
        }
        // This length rule holds for the primary subtag alone: "zh-Hans" passes although "Hans"
        // has four letters, while "Hans" by itself fails.
        if (first && (sub.size() < 2 || sub.size() == 4)) {
            return false;
        }
        first = false;
        start = end + 1;
    }
    return true;
}

const DesignFields::Row* DesignFields::ofLine(int line) {
    for (const Row& row : all()) {
        if (row.line == line && line != 0) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace tessaly
