#include "cli/commandline.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <set>

#include "core/base/cp1252.h"
#include "core/base/error.h"
#include "core/base/unicodetext.h"
#include "core/files/buttonfile.h"
#include "core/files/designfields.h"

#include "core/base/filenames.h"

namespace tessaly::cli {
namespace {

// --- Values -------------------------------------------------------------------------------

std::optional<long> parseInteger(const std::string& text) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

long integerIn(const std::string& option, const std::string& text, long low, long high) {
    const auto value = parseInteger(text);
    if (!value || *value < low || *value > high) {
        throw UsageError{option + " takes a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + text + "'"};
    }
    return *value;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// Numbers separated by separator, each from low to high; form names them ("W,H"), and
// alternative, when not empty, another form the option takes (", or #RRGGBB").
std::vector<int32_t> numbersIn(const std::string& option, const std::string& text,
                               std::size_t count, char separator, const std::string& form, long low,
                               long high, const std::string& alternative = {}) {
    const std::vector<std::string> parts = split(text, separator);
    std::vector<int32_t> numbers;
    for (const std::string& part : parts) {
        const auto value = parseInteger(part);
        if (!value || *value < low || *value > high) {
            break;
        }
        numbers.push_back(static_cast<int32_t>(*value));
    }
    if (parts.size() != count || numbers.size() != count) {
        throw UsageError{option + " takes " + form + ", each from " + std::to_string(low) + " to " +
                         std::to_string(high) + alternative + ", not '" + text + "'"};
    }
    return numbers;
}

struct Colour {
    int32_t red;
    int32_t green;
    int32_t blue;
};

// A colour as three numbers R,G,B, or as "#RRGGBB": a '#' and two hexadecimal digits
// (either case) for each channel, as web pages and colour pickers write it.
Colour colourIn(const std::string& option, const std::string& text) {
    if (!text.empty() && text.front() == '#') {
        uint8_t channels[3] = {};
        bool hex = text.size() == 7;
        for (std::size_t i = 0; hex && i < 3; ++i) {
            const char* first = text.data() + 1 + 2 * i;
            // An unsigned result takes no sign, and from_chars takes no "0x".
            const auto [ptr, ec] = std::from_chars(first, first + 2, channels[i], 16);
            hex = ec == std::errc() && ptr == first + 2;
        }
        if (!hex) {
            throw UsageError{option + " takes #RRGGBB, six hexadecimal digits, not '" + text + "'"};
        }
        return {channels[0], channels[1], channels[2]};
    }
    const auto n = numbersIn(option, text, 3, ',', "three numbers R,G,B", 0, 255, ", or #RRGGBB");
    return {n[0], n[1], n[2]};
}

// Command-line text as the design holds it: UTF-8, any script, without the characters a
// button file cannot hold (so that what is exported can also be saved and reopened).
std::string designText(const std::string& option, const std::string& utf8) {
    if (const std::optional<Utf8Char> bad = firstMalformed(utf8)) {
        // The bytes as they are: the message's printing writes each as \xHH.
        throw UsageError{option + " is not valid UTF-8 (the bytes " +
                         utf8.substr(bad->offset, bad->length) + ")"};
    }
    if (utf8.find_first_of(std::string_view("\r\x1a", 2)) != std::string::npos) {
        throw UsageError{option +
                         " holds a carriage return or Ctrl-Z character, which a button file "
                         "cannot hold"};
    }
    return utf8;
}

// With --css or --atlas a name that text holds (the class, url(), JSON strings) must be
// valid UTF-8: a page or a JSON reader would decode it as another name. what names it in
// the refusal ("the output name", "the design name"), from the batch design it came from.
void requireUtf8Name(const CommandLine& cl, const std::string& from, const std::string& what,
                     const std::string& path) {
    if (!cl.css && !cl.atlas && cl.texts.empty()) {
        return;
    }
    const std::string name = path.substr(FileNames::nameStart(path));
    for (std::size_t i = 0; i < name.size();) {
        const Utf8Char c = decodeUtf8(name, i);
        if (!c.valid) {
            const char* options = cl.css && cl.atlas ? "--css and --atlas write"
                                  : cl.css           ? "--css writes"
                                  : cl.atlas         ? "--atlas writes"
                                                     : "--gdx-atlas or --godot writes";
            throw UsageError{from + what + " '" + path + "' is not valid UTF-8, and " + options +
                             " it into UTF-8 text"};
        }
        i += c.length;
    }
    // The text atlas is read line by line: a name is a line of its own, a line with a colon
    // a field, and the readers trim spaces at either end.
    const bool gdx =
        std::find(cl.texts.begin(), cl.texts.end(), SetAtlas::Text::GdxAtlas) != cl.texts.end();
    const bool padded = !name.empty() && (name.front() == ' ' || name.back() == ' ');
    if (gdx && (padded || std::any_of(name.begin(), name.end(), [](char c) {
                    return c == ':' || static_cast<unsigned char>(c) < 0x20;
                }))) {
        throw UsageError{from + what + " '" + path +
                         "' cannot name a region of the --gdx-atlas text atlas (it holds a "
                         "colon, a control character or a space at an end)"};
    }
}

// With --css a set's class is named after a file (the output's, a packed design's): an
// HTML class attribute splits at blanks (space, tab, line feed, form feed, carriage
// return), so a name holding one could not be used, and is refused.
void requireClassName(const CommandLine& cl, const std::string& from, const std::string& what,
                      const std::string& path) {
    if (!cl.css) {
        return;
    }
    const std::string name = FileNames::stem(path.substr(FileNames::nameStart(path)));
    if (name.find_first_of(" \t\n\f\r") != std::string::npos) {
        throw UsageError{from + what + " '" + path +
                         "' holds a space or another blank, which the class --css names after "
                         "it cannot hold (an HTML class attribute splits there); rename it"};
    }
}

// A set's files are named after its output, and its CSS and atlas hold that name: refused
// are an output with no name before its extension (".png" would give hidden files and an
// empty class) and a name requireUtf8Name refuses. design: the batch design the output is
// made from, named in the message; empty for a single export.
void refuseSetOutputName(const CommandLine& cl, const std::string& design,
                         const std::string& output) {
    const std::string from = design.empty() ? std::string() : design + ": ";
    if (FileNames::extensionDot(output.substr(FileNames::nameStart(output))) == 0) {
        throw UsageError{from + "the output '" + output +
                         "' has no name before its extension, and a button set is named "
                         "after it"};
    }
    requireUtf8Name(cl, from, "the output name", output);
    if (!cl.pack) {
        requireClassName(cl, from, "the output name", output);
    }
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// "jpg, bmp or png", "jpg|bmp|png": the format words of the table.
std::string formatWords(const char* join, const char* lastJoin) {
    std::string words;
    const auto& rows = PictureFormats::all();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            words += i + 1 == rows.size() ? lastJoin : join;
        }
        words += rows[i].name;
    }
    return words;
}

// --- The options ----------------------------------------------------------------------------

// What the options set while the command line is read.
struct Parsing {
    CommandLine cl;
    std::set<std::string> given; // long names of the options given
};

// Views of string literals (and of one string built once), so that the table costs no
// allocation: it is built on every run of the exporter.
struct Option {
    std::string_view longName; ///< without "--"
    char shortName = 0;        ///< 0: none
    std::string_view alias;    ///< another long name for the same option; may be empty
    std::string_view value;    ///< the value's placeholder; empty: a switch
    std::string_view section;  ///< the --help section it is listed in
    std::string_view help;     ///< lines separated by '\n'
    /// Stores the option; name is the option as the messages spell it ("--quality").
    void (*apply)(Parsing& p, const std::string& name, const std::string& value);
    /// The value may be left out: it is then taken only as "--name=value" (getopt_long's
    /// optional argument), and without one the option is applied with an empty value.
    bool optionalValue = false;
};

// --- The design flags, one for each flag of the design field table -------------------------

// "two", "three": how many numbers a flag of several fields takes.
std::string countWord(std::size_t n) {
    static const char* const kWords[] = {"no", "one", "two", "three", "four"};
    return n < std::size(kWords) ? kWords[n] : std::to_string(n);
}

// Stores a design flag: the fields whose flag is spelled as name says, each from its part
// of the value.
void applyDesignFlag(Parsing& p, const std::string& name, const std::string& value) {
    const std::string_view spelling = std::string_view(name).substr(2);
    std::vector<const DesignFields::Row*> rows;
    for (const DesignFields::Row& row : DesignFields::all()) {
        if (!row.flag.name.empty() && (row.flag.name == spelling || row.flag.alias == spelling)) {
            rows.push_back(&row);
        }
    }
    std::sort(rows.begin(), rows.end(),
              [](const auto* a, const auto* b) { return a->flag.part < b->flag.part; });
    const DesignFields::Flag& flag = rows.front()->flag;
    auto& sets = p.cl.edits.sets;
    if (flag.value.empty()) {
        for (const DesignFields::Row* row : rows) {
            sets.push_back({row, 1, {}});
        }
        return;
    }
    if (flag.hexColour && rows.size() == 3) {
        const Colour c = colourIn(name, value);
        const int32_t channels[] = {c.red, c.green, c.blue};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            sets.push_back({rows[i], channels[i], {}});
        }
        return;
    }
    if (rows.size() > 1) {
        const std::vector<int32_t> numbers = numbersIn(
            name, value, rows.size(), flag.separator,
            countWord(rows.size()) + " numbers " + std::string(flag.value), flag.low, flag.high);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            sets.push_back({rows[i], numbers[i], {}});
        }
        return;
    }
    const DesignFields::Row& row = *rows.front();
    if (value.empty() && !flag.needs.empty()) {
        throw UsageError{name + " needs " + std::string(flag.needs)};
    }
    switch (row.type) {
    case DesignFields::Type::Text:
        if (row.accepts != nullptr && !value.empty() && !row.accepts(value)) {
            throw UsageError{name + " takes " + std::string(row.takes) + ", not '" + value + "'"};
        }
        sets.push_back({&row, 0, designText(name, value)});
        return;
    case DesignFields::Type::Path:
        sets.push_back({&row, 0, value});
        return;
    case DesignFields::Type::Choice: {
        const int index = row.wordIndex(value);
        if (index < 0) {
            std::string words;
            for (std::size_t i = 0; i < row.words.size(); ++i) {
                words += (i == 0                      ? ""
                          : i + 1 == row.words.size() ? " or "
                                                      : ", ") +
                         std::string(row.words[i].word);
            }
            throw UsageError{name + " takes " + words + ", not '" + value + "'"};
        }
        sets.push_back({&row, index, {}});
        return;
    }
    default:
        sets.push_back({&row, integerIn(name, value, flag.low, flag.high), {}});
        return;
    }
}

// The "Design" rows of --help, in the table's order of their first field, inserted after
// the last "Picture" row; --depth-percent, which derives the depth, follows --depth.
std::vector<Option> withDesignFlags(std::vector<Option> rows) {
    std::vector<Option> design;
    for (const DesignFields::Row& row : DesignFields::all()) {
        const DesignFields::Flag& flag = row.flag;
        if (flag.name.empty() || flag.part != 0) {
            continue;
        }
        design.push_back(
            {flag.name, 0, flag.alias, flag.value, "Design", flag.help, applyDesignFlag});
        if (row.name == "depth") {
            design.push_back({"depth-percent", 0, "", "P", "Design",
                              "bevel depth as P percent (0-99) of half the height,\n"
                              "capped at half the width, as the Depth slider sets it",
                              [](Parsing& p, const std::string& n, const std::string& v) {
                                  p.cl.edits.depthPercent = int32_t(integerIn(n, v, 0, 99));
                              }});
        }
    }
    auto after = rows.begin();
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (it->section == "Picture") {
            after = it + 1;
        }
    }
    rows.insert(after, design.begin(), design.end());
    return rows;
}

// Every option, in the order --help lists them. A new option is one row here; a new
// design flag is a row of the design field table.
const std::vector<Option>& options() {
    // The texts built from numbers live as long as the table's views of them.
    static const std::string formatValue = formatWords("|", "|");
    static const std::vector<Option> table = withDesignFlags({
        // Format
        {"format", 0, "", formatValue, "Format",
         "picture format; without it OUTPUT's extension decides\n"
         "(see Formats below), and -o and OUTPUT - write JPEG",
         [](Parsing& p, const std::string&, const std::string& v) {
             const PictureFormats::Row* row = PictureFormats::named(v);
             if (row == nullptr) {
                 throw UsageError{"--format takes " + formatWords(", ", " or ") + ", not '" + v +
                                  "'"};
             }
             p.cl.format = row->format;
         }},
        {"compression", 0, "", "N", "Format",
         "JPEG compression level 0-255, as in the options file;\n"
         "the JPEG quality is (100 - N) modulo 256, libjpeg using\n"
         "1 below 1 and 100 above 100 (default 0: quality 100)",
         [](Parsing& p, const std::string& n, const std::string& v) {
             p.cl.compression = int32_t(integerIn(n, v, 0, 255));
         }},
        {"quality", 0, "", "Q", "Format", "JPEG quality 1-100, the same as --compression 100-Q",
         [](Parsing& p, const std::string& n, const std::string& v) {
             p.cl.compression = int32_t(100 - integerIn(n, v, 1, 100));
         }},
        {"progressive", 0, "", "", "Format", "write progressive JPEG instead of baseline",
         [](Parsing& p, const std::string&, const std::string&) { p.cl.progressive = true; }},
        {"png-effort", 0, "", "EFFORT", "Format",
         "normal (default) or max: PNG files compressed by\n"
         "Zopfli, a few per cent smaller, many times slower,\n"
         "the same pixels (for assets about to ship)",
         [](Parsing& p, const std::string& n, const std::string& v) {
             if (v != "normal" && v != "max") {
                 throw UsageError{n + " takes normal or max, not '" + v + "'"};
             }
             p.cl.pngMaximum = v == "max";
         }},
        {"options", 0, "", "FILE", "Format",
         "take the pressed, progressive and compression settings\n"
         "from a designer options file (tessaly2.opt); --pressed,\n"
         "--progressive, --compression and --quality still apply\n"
         "on top of it",
         [](Parsing& p, const std::string&, const std::string& v) {
             if (v.empty()) {
                 throw UsageError{"--options needs a file name"};
             }
             p.cl.optionsFile = v;
         }},
        // Picture
        {"pressed", 0, "", "", "Picture",
         "also write the pressed picture beside each picture:\n"
         "OUTPUT without its extension + \"pressed\" + extension,\n"
         "e.g. ok.jpg and okpressed.jpg",
         [](Parsing& p, const std::string&, const std::string&) { p.cl.pressed = true; }},
        {"face-colour", 0, "face-color", "R,G,B", "Picture",
         "button-face colour around the pressed drawing, seen in\n"
         "the pressed JPEG of an odd width or height, or #RRGGBB\n"
         "(default 192,192,192)",
         [](Parsing& p, const std::string& n, const std::string& v) {
             const Colour c = colourIn(n, v);
             p.cl.faceColour = Rgb{uint8_t(c.red), uint8_t(c.green), uint8_t(c.blue)};
         }},
        {"scale", 0, "", "N", "Picture",
         "render at N times the size, bevel depth and caption\n"
         "size, N from 1 to 4, for high-density screens; with\n"
         "--sheet, OUTPUT.png stays 1x and OUTPUT@Nx.png is added",
         [](Parsing& p, const std::string& n, const std::string& v) {
             p.cl.scale = uint32_t(integerIn(n, v, 1, 4));
         }},
        // Button sets
        {"sheet", 0, "", "", "Button sets for web pages and games (PNG)",
         "write OUTPUT.png as a sprite sheet: the states stacked\n"
         "top to bottom, each the size of the button",
         [](Parsing& p, const std::string&, const std::string&) {
             p.cl.set = CommandLine::Set::Sheet;
         }},
        {"nine-slice", 0, "", "", "Button sets for web pages and games (PNG)",
         "write OUTPUT-STATE.png for each state, without the\n"
         "caption, for CSS border-image or a nine-patch",
         [](Parsing& p, const std::string&, const std::string&) {
             p.cl.set = CommandLine::Set::NineSlice;
         }},
        {"nine-patch", 0, "", "", "Button sets for web pages and games (PNG)",
         "a 9-slice set that also writes OUTPUT-STATE.9.png,\n"
         "the nine-patch form Android and libGDX read",
         [](Parsing& p, const std::string&, const std::string&) {
             p.cl.ninePatch = true;
             p.cl.set = CommandLine::Set::NineSlice;
         }},
        {"states", 0, "", "LIST", "Button sets for web pages and games (PNG)",
         "the states in order (default normal,hover,pressed,\n"
         "disabled): hover lightens the button colour, pressed\n"
         "is the pressed bitmap, disabled greys the caption;\n"
         "focus (not in the default) adds the dotted focus mark",
         [](Parsing& p, const std::string& n, const std::string& v) {
             try {
                 p.cl.states = ButtonSet::parseStates(v);
             } catch (const Error& e) {
                 throw UsageError{n + ": " + e.what()};
             }
         }},
        {"css", 0, "", "", "Button sets for web pages and games (PNG)",
         "also write OUTPUT.css, one class named after OUTPUT",
         [](Parsing& p, const std::string&, const std::string&) { p.cl.css = true; }},
        {"atlas", 0, "", "", "Button sets for web pages and games (PNG)",
         "also write OUTPUT.json: frames and 9-slice insets",
         [](Parsing& p, const std::string&, const std::string&) { p.cl.atlas = true; }},
        {"gdx-atlas", 0, "", "", "Button sets for web pages and games (PNG)",
         "also write OUTPUT.atlas, the libGDX/Spine text atlas\n"
         "(split and pad from the 9-slice insets)",
         [](Parsing& p, const std::string&, const std::string&) {
             p.cl.texts.push_back(SetAtlas::Text::GdxAtlas);
         }},
        {"godot", 0, "", "[3|4]", "Button sets for web pages and games (PNG)",
         "also write OUTPUT.tres, a Godot theme giving Button a\n"
         "StyleBoxTexture per state (Godot 4; --godot 3: Godot 3)",
         [](Parsing& p, const std::string& n, const std::string& v) {
             if (p.given.count("godot")) {
                 throw UsageError{n + " may be given only once"};
             }
             if (v.empty() || v == "4") {
                 p.cl.texts.push_back(SetAtlas::Text::GodotTheme4);
             } else if (v == "3") {
                 p.cl.texts.push_back(SetAtlas::Text::GodotTheme3);
             } else {
                 throw UsageError{n + " takes the Godot version 3 or 4, not '" + v + "'"};
             }
         }},
        {"css-bevel", 0, "", "", "Button sets for web pages and games (PNG)",
         "write only OUTPUT.css: one class drawing the bevel with\n"
         "box-shadow rings on an element of any size, its own\n"
         "text as caption (normal, hover, pressed, disabled)",
         [](Parsing& p, const std::string&, const std::string&) {
             p.cl.set = CommandLine::Set::CssBevel;
             p.cl.css = true; // the class and its name are CSS text
         }},
        {"webp", 0, "", "", "Button sets for web pages and games (PNG)",
         "also write a lossless WebP beside every PNG picture\n"
         "(not the nine-patch ones), offered first by the CSS",
         [](Parsing& p, const std::string&, const std::string&) { p.cl.webp = true; }},
        {"hover-colour", 0, "hover-color", "R,G,B", "Button sets for web pages and games (PNG)",
         "button colour of the hover look, or #RRGGBB (default:\n"
         "each channel c becomes c + (255 - c) / 4)",
         [](Parsing& p, const std::string& n, const std::string& v) {
             const Colour c = colourIn(n, v);
             p.cl.hoverColour = Rgb{uint8_t(c.red), uint8_t(c.green), uint8_t(c.blue)};
         }},
        {"pack", 0, "", "", "Button sets for web pages and games (PNG)",
         "every DESIGN's states on one sheet OUTPUT.png, with\n"
         "--css a class per design, --atlas frames DESIGN-STATE",
         [](Parsing& p, const std::string&, const std::string&) {
             p.cl.pack = true;
             p.cl.set = CommandLine::Set::Sheet;
         }},
        {"padding", 0, "", "N", "Button sets for web pages and games (PNG)",
         "with --pack: N transparent pixels between frames (0-64)",
         [](Parsing& p, const std::string& n, const std::string& v) {
             p.cl.padding = uint32_t(integerIn(n, v, 0, 64));
         }},
        {"extrude", 0, "", "N", "Button sets for web pages and games (PNG)",
         "with --pack: edges repeated N pixels outward (0-64)",
         [](Parsing& p, const std::string& n, const std::string& v) {
             p.cl.extrude = uint32_t(integerIn(n, v, 0, 64));
         }},
        {"power-of-two", 0, "", "", "Button sets for web pages and games (PNG)",
         "with --pack: sheet sides rounded up to powers of two",
         [](Parsing& p, const std::string&, const std::string&) { p.cl.powerOfTwo = true; }},
        {"max-size", 0, "", "N", "Button sets for web pages and games (PNG)",
         "with --pack: sheets of at most N x N pixels (16-16384);\n"
         "more sheets OUTPUT-1.png, OUTPUT-2.png... when needed;\n"
         "default 4096, the largest texture most devices load\n"
         "(smaller packs stay on one sheet); 0: one sheet of any\n"
         "size",
         [](Parsing& p, const std::string& n, const std::string& v) {
             const long size = integerIn(n, v, 0, 16384);
             if (size != 0 && size < 16) {
                 throw UsageError{n +
                                  " takes 0 (no limit) or a whole number from 16 to 16384, "
                                  "not '" +
                                  v + "'"};
             }
             p.cl.maxSize = uint32_t(size);
         }},
        // One design in every language
        {"captions", 0, "", "TABLE", "One design in every language",
         "one picture or set per row of TABLE, named after the\n"
         "row: -o DIR gives DIR/NAME.EXT, OUTPUT gives\n"
         "OUTPUT-NAME.EXT, --pack frames NAME-STATE. TABLE is a\n"
         "UTF-8 CSV file with a column name and one per language\n"
         "(name,en,de,ja), or a JSON object {\"NAME\": \"caption\"}",
         [](Parsing& p, const std::string& n, const std::string& v) {
             if (v.empty()) {
                 throw UsageError{n + " needs a caption table"};
             }
             p.cl.captionsFile = v;
         }},
        {"language", 0, "", "CODE", "One design in every language",
         "the column of --captions (default: the first after\n"
         "name); its title is also the caption language",
         [](Parsing& p, const std::string& n, const std::string& v) {
             if (v.empty()) {
                 throw UsageError{n + " needs a language, a column of the table"};
             }
             p.cl.language = v;
         }},
        {"fit", 0, "", "PAD", "One design in every language",
         "widen the button to its caption's width plus twice\n"
         "(depth + PAD) pixels where it is narrower; the height\n"
         "stays (PAD 0-200; without =PAD one average character\n"
         "width of the caption font); placement measured",
         [](Parsing& p, const std::string& n, const std::string& v) {
             p.cl.fit = true;
             if (!v.empty()) {
                 p.cl.fitPad = int32_t(integerIn(n, v, 0, 200));
             }
         },
         true},
        // Other
        {"output-dir", 'o', "", "DIR", "Other", "export many designs into the existing folder DIR",
         [](Parsing& p, const std::string& n, const std::string& v) {
             if (!p.cl.outputDir.empty()) {
                 throw UsageError{n + " may be given only once"};
             }
             if (v.empty()) {
                 throw UsageError{n + " needs a folder"};
             }
             p.cl.outputDir = v;
         }},
        {"jobs", 'j', "", "N", "Other",
         "render, encode and write on N threads (1-1024; default:\n"
         "the processors this process may use)",
         [](Parsing& p, const std::string& n, const std::string& v) {
             p.cl.jobs = std::size_t(integerIn(n, v, 1, 1024));
         }},
        {"quiet", 'q', "", "", "Other", "no progress line",
         [](Parsing& p, const std::string&, const std::string&) { p.cl.quiet = true; }},
        {"verbose", 'v', "", "", "Other", "name every file written",
         [](Parsing& p, const std::string&, const std::string&) { p.cl.verbose = true; }},
        {"help", 'h', "", "", "Other", "show this help and exit",
         [](Parsing& p, const std::string&, const std::string&) {
             p.cl.action = CommandLine::Action::Help;
         }},
        {"version", 0, "", "", "Other", "show the version and exit",
         [](Parsing& p, const std::string&, const std::string&) {
             p.cl.action = CommandLine::Action::Version;
         }},
    });
    return table;
}

// The option a long name stands for, with the name as the messages spell it: an exact
// name or alias, or else the one option that name is the start of.
std::pair<const Option*, std::string> findLong(const std::string& name, const std::string& arg) {
    std::vector<std::pair<const Option*, std::string>> candidates;
    for (const Option& o : options()) {
        for (const std::string_view spelling : {o.longName, o.alias}) {
            if (spelling.empty() || !spelling.starts_with(name)) {
                continue;
            }
            if (spelling == name) {
                return {&o, "--" + std::string(spelling)};
            }
            if (candidates.empty() || candidates.back().first != &o) {
                candidates.emplace_back(&o, "--" + std::string(spelling));
            }
        }
    }
    if (candidates.size() == 1 && !name.empty()) {
        return candidates.front();
    }
    if (candidates.size() > 1 && !name.empty()) {
        std::string list;
        for (const auto& [option, spelling] : candidates) {
            list += (list.empty() ? "" : ", ") + spelling;
        }
        throw UsageError{"option '--" + name + "' is ambiguous: " + list};
    }
    throw UsageError{"unknown option '" + arg + "'"};
}

const Option* findShort(char c) {
    for (const Option& o : options()) {
        if (o.shortName == c && c != 0) {
            return &o;
        }
    }
    return nullptr;
}

std::string helpLines(const std::string& left, const std::string& text) {
    constexpr std::size_t kColumn = 26;
    std::string out;
    std::string first = "  " + left;
    std::size_t start = 0;
    bool firstLine = true;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string lead = firstLine ? first : std::string();
        if (lead.size() + 1 > kColumn) {
            out += lead + "\n";
            lead.clear();
        }
        lead.resize(kColumn, ' ');
        out += lead + text.substr(start, end - start) + "\n";
        firstLine = false;
        start = end + 1;
    }
    return out;
}

} // namespace

std::optional<PictureFormat> CommandLine::formatOfName(const std::string& name) {
    const std::string ext = lower(FileNames::extension(name));
    if (ext.empty()) {
        return std::nullopt;
    }
    for (const PictureFormats::Row& row : PictureFormats::all()) {
        if (std::find(row.extensions.begin(), row.extensions.end(), ext) != row.extensions.end()) {
            return row.format;
        }
    }
    return std::nullopt;
}

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    Parsing p;
    std::vector<std::string> operands;
    // Stores one option; value() takes its value from inlineValue or the next argument.
    auto take = [&](const Option& option, const std::string& name,
                    const std::optional<std::string>& inlineValue, std::size_t& i) {
        std::string value;
        if (!option.value.empty() && option.value.front() == '[') {
            // An optional value: given with "=", or the next argument when it is a number
            // (a file name is not taken for it).
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size() && !args[i + 1].empty() &&
                       std::all_of(args[i + 1].begin(), args[i + 1].end(),
                                   [](unsigned char c) { return std::isdigit(c); })) {
                value = args[++i];
            }
        } else if (!option.value.empty()) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (option.optionalValue) {
                // Left out: the next argument is an operand, as getopt_long takes it.
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                throw UsageError{name + " needs a value"};
            }
        } else if (inlineValue) {
            throw UsageError{name + " takes no value"};
        }
        option.apply(p, name, value);
        p.given.insert(std::string(option.longName));
    };

    for (std::size_t i = 0; i < args.size() && p.cl.action == Action::Export; ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            operands.insert(operands.end(), args.begin() + long(i) + 1, args.end());
            break;
        }
        if (arg.rfind("--", 0) == 0) {
            const std::size_t eq = arg.find('=');
            const std::string name = arg.substr(2, eq == std::string::npos ? eq : eq - 2);
            std::optional<std::string> inlineValue;
            if (eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
            }
            const auto [option, spelling] = findLong(name, arg);
            take(*option, spelling, inlineValue, i);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // One or more short options; one that takes a value takes the rest of the
            // argument, or the next argument when nothing is left.
            for (std::size_t j = 1; j < arg.size(); ++j) {
                const Option* option = findShort(arg[j]);
                const std::string name = std::string("-") + arg[j];
                if (option == nullptr) {
                    throw UsageError{"unknown option '" + name + "'"};
                }
                std::optional<std::string> inlineValue;
                if (!option->value.empty() && j + 1 < arg.size()) {
                    inlineValue = arg.substr(j + 1);
                }
                take(*option, name, inlineValue, i);
                if (!option->value.empty() || p.cl.action != Action::Export) {
                    break;
                }
            }
        } else {
            operands.push_back(arg);
        }
    }
    CommandLine& cl = p.cl;
    if (cl.action != Action::Export) {
        return cl;
    }
    auto both = [&](const char* a, const char* b) { return p.given.count(a) && p.given.count(b); };
    if (both("compression", "quality")) {
        throw UsageError{"give either --compression or --quality, not both"};
    }
    if (both("depth", "depth-percent")) {
        throw UsageError{"give either --depth or --depth-percent, not both"};
    }
    if (both("quiet", "verbose")) {
        throw UsageError{"give either -q or -v, not both"};
    }
    if (both("sheet", "nine-slice")) {
        throw UsageError{"give either --sheet or --nine-slice, not both"};
    }
    if (both("sheet", "nine-patch")) {
        throw UsageError{"give either --sheet or --nine-patch, not both"};
    }
    if (p.given.count("css-bevel")) {
        // Pictures or another set cannot come with it: it draws the bevel without any.
        for (const char* other : {"sheet", "nine-slice", "nine-patch", "pack", "states", "atlas",
                                  "webp", "scale", "css", "gdx-atlas", "godot"}) {
            if (p.given.count(other)) {
                throw UsageError{std::string("--") + other +
                                 " cannot be combined with --css-bevel"};
            }
        }
    }
    for (const char* packOnly : {"padding", "extrude", "power-of-two", "max-size"}) {
        if (p.given.count(packOnly) && !cl.pack) {
            throw UsageError{std::string("--") + packOnly + " needs --pack"};
        }
    }
    if (cl.pack) {
        for (const char* other :
             {"sheet", "nine-slice", "nine-patch", "scale", "output-dir", "webp"}) {
            if (p.given.count(other)) {
                throw UsageError{std::string("--") + other + " cannot be combined with --pack"};
            }
        }
        for (const SetAtlas::Text text : cl.texts) {
            if (!SetAtlas::textFormat(text).packs) {
                throw UsageError{"--godot cannot be combined with --pack: a theme gives Button "
                                 "the looks of one design"};
            }
        }
    }
    if (cl.set == Set::None) {
        for (const char* setOnly :
             {"states", "css", "atlas", "gdx-atlas", "godot", "hover-colour", "webp"}) {
            if (p.given.count(setOnly)) {
                throw UsageError{std::string("--") + setOnly + " needs --sheet or --nine-slice"};
            }
        }
    } else {
        // The flag that was given: --nine-patch asks for a 9-slice set too.
        const std::string set = cl.pack                            ? "--pack"
                                : cl.set == Set::Sheet             ? "--sheet"
                                : cl.set == Set::CssBevel          ? "--css-bevel"
                                : p.given.count("nine-slice") != 0 ? "--nine-slice"
                                                                   : "--nine-patch";
        if (cl.pressed) {
            throw UsageError{"--pressed cannot be combined with " + set +
                             ": --states names the pressed look"};
        }
        if (cl.format && *cl.format != PictureFormat::Png) {
            throw UsageError{set + " writes PNG pictures only"};
        }
        if (cl.set == Set::NineSlice && p.given.count("scale")) {
            throw UsageError{"--scale cannot be combined with " + set};
        }
        cl.format = PictureFormat::Png;
    }
    if (std::find(operands.begin(), operands.end(), std::string()) != operands.end()) {
        throw UsageError{"an empty argument is no file name (is a shell variable unset?)"};
    }
    const bool captions = !cl.captionsFile.empty();
    if (captions) {
        if (p.given.count("caption")) {
            throw UsageError{"give either --caption or --captions, not both"};
        }
        // The names come from the table's rows, so standard input may hold the design.
        const bool withOutput = cl.outputDir.empty();
        if (operands.size() > (withOutput ? 2u : 1u)) {
            throw UsageError{std::string("--captions makes one design in every language: give "
                                         "one design file") +
                             (withOutput ? " and then the output" : "")};
        }
        if (cl.pack && operands.size() < 2) {
            throw UsageError{"--pack --captions needs the design file and then the output"};
        }
        if (withOutput && !operands.empty() && operands.back() == kStandardStream) {
            throw UsageError{"--captions writes a picture or set per row, named OUTPUT-NAME: "
                             "standard output (-) cannot hold them"};
        }
    } else {
        for (const char* tableOnly : {"language", "fit"}) {
            if (p.given.count(tableOnly)) {
                throw UsageError{std::string("--") + tableOnly + " needs --captions"};
            }
        }
    }

    if (cl.pack) {
        // DESIGN.tl2... OUTPUT.png: every operand but the last is a design.
        if (operands.size() < 2) {
            throw UsageError{"--pack needs the design files and then the output"};
        }
        cl.output = operands.back();
        cl.designs.assign(operands.begin(), operands.end() - 1);
        if (!captions &&
            std::find(cl.designs.begin(), cl.designs.end(), kStandardStream) != cl.designs.end()) {
            throw UsageError{"standard input (-) has no name to call a packed design by"};
        }
        if (cl.output == kStandardStream || formatOfName(cl.output) != PictureFormat::Png) {
            throw UsageError{"a button set is written as PNG files beside each other: name the "
                             "output '" +
                             cl.output + "' .png"};
        }
        refuseSetOutputName(cl, {}, cl.output);
        for (const std::string& design : cl.designs) {
            requireUtf8Name(cl, {}, "the design name", design); // its class and frame names
            requireClassName(cl, {}, "the design name", design);
        }
        return cl;
    }
    if (!cl.outputDir.empty()) {
        if (operands.empty()) {
            throw UsageError{"-o needs at least one design file to export"};
        }
        if (!captions &&
            std::find(operands.begin(), operands.end(), kStandardStream) != operands.end()) {
            throw UsageError{"standard input (-) holds one design: it cannot be used with -o"};
        }
        cl.designs = operands;
        if (cl.set != Set::None && !captions) { // a table's outputs are named by its rows
            for (const std::string& design : cl.designs) {
                refuseSetOutputName(cl, design,
                                    FileNames::batchOutputName(
                                        cl.outputDir, design,
                                        PictureFormats::of(PictureFormat::Png).extensions.front()));
            }
        }
        return cl;
    }
    if (operands.empty()) {
        throw UsageError{"no output file given"};
    }
    if (operands.size() > 2) {
        throw UsageError{"too many files; to export several designs use -o DIR"};
    }
    cl.output = operands.back();
    if (operands.size() == 2) {
        cl.designs.push_back(operands.front());
    }
    // The style sheet alone may also be named as what it is.
    const bool namedCss =
        cl.set == Set::CssBevel && lower(FileNames::extension(cl.output)) == ".css";
    if (cl.set != Set::None && !namedCss &&
        (cl.output == kStandardStream || formatOfName(cl.output) != PictureFormat::Png)) {
        throw UsageError{"a button set is written as PNG files beside each other: name the "
                         "output '" +
                         cl.output + "' .png"};
    }
    if (cl.set != Set::None) {
        refuseSetOutputName(cl, {}, cl.output);
    }
    if (cl.output == kStandardStream) {
        if (cl.pressed) {
            throw UsageError{"--pressed needs a named OUTPUT: standard output (-) holds one "
                             "picture"};
        }
    } else if (!cl.format && !formatOfName(cl.output)) {
        std::string extensions;
        for (const PictureFormats::Row& row : PictureFormats::all()) {
            for (const std::string& ext : row.extensions) {
                extensions += (extensions.empty() ? "" : ", ") + ext;
            }
        }
        throw UsageError{"cannot tell the format from '" + cl.output + "': name it " + extensions +
                         ", or give --format"};
    }
    return cl;
}

std::string CommandLine::helpText() {
    std::string text =
        R"(Usage: tessaly-export [OPTIONS] [DESIGN.tl2] OUTPUT
       tessaly-export [OPTIONS] -o DIR DESIGN.tl2...
       tessaly-export --sheet|--nine-slice [OPTIONS] [DESIGN.tl2] OUTPUT.png
       tessaly-export --pack [OPTIONS] DESIGN.tl2... OUTPUT.png
       tessaly-export --captions TABLE [OPTIONS] DESIGN.tl2 OUTPUT|-o DIR

Export Tessaly button designs as pictures, with exactly the pixels the designer's
Export writes.

The first form writes one picture to OUTPUT, exactly as named. Without DESIGN it
exports the design the designer shows at start-up (80 x 50, caption "text").
DESIGN - reads the design from standard input; OUTPUT - writes the picture to
standard output. The second form writes each DESIGN.tl2 into the folder DIR as
DIR/DESIGN.jpg (or the extension of --format); a design that cannot be read is
reported and the others are still exported. The design options below apply on
top of each design. Long options may be abbreviated where that is unambiguous;
-- ends the options.
)";
    std::string section;
    for (const Option& o : options()) {
        if (o.section != section) {
            section = std::string(o.section);
            text += "\n" + section + ":\n";
        }
        std::string left = o.shortName != 0 ? std::string("-") + o.shortName + ", " : "    ";
        left += "--";
        left += o.longName;
        if (!o.value.empty()) {
            left += o.optionalValue ? "[=" : " ";
            left += o.value;
            left += o.optionalValue ? "]" : "";
        }
        std::string help(o.help);
        if (!o.alias.empty()) {
            help += " (or --";
            help += o.alias;
            help += ")";
        }
        text += helpLines(left, help);
    }
    text += "\nFormats:\n";
    for (const PictureFormats::Row& row : PictureFormats::all()) {
        std::string extensions;
        for (const std::string& ext : row.extensions) {
            extensions += (extensions.empty() ? "" : " ") + ext;
        }
        text += helpLines(row.name + "  " + extensions, row.description);
    }
    text += R"(
Captions: any script in UTF-8, shaped as a browser shapes it, in the faces
installed on this system as fontconfig finds them (fc-list lists them). A
character the chosen face lacks comes from the next installed face that has it,
emoji from a colour face; one that no face has is drawn as a box and named on
standard error.

A single export prints nothing when it succeeds. Errors go to standard error in
the designer's own words, followed by the system's reason where there is one,
for example "missing.tl2: Datei nicht gefunden: No such file or directory".

Exit status: 0 when every file was written, 1 when a design could not be read
or a file could not be written, 2 when the command line is wrong or two pictures
would be written to one file.

Examples:
  tessaly-export ok.tl2 ok.jpg
  tessaly-export --pressed --quality 90 ok.tl2 web/ok.jpg
  tessaly-export --size 120x40 --caption 'Weiter »' --bold next.png
  tessaly-export --caption '購入' --caption-language ja buy.png
  tessaly-export --format png --scale 2 -o icons designs/*.tl2
  tessaly-export --sheet --css --atlas --scale 2 ok.tl2 web/ok.png
      <link rel="stylesheet" href="ok.css">
      <button class="ok" type="button" aria-label="OK"></button>
  tessaly-export --pack --css --atlas --captions ui.csv --language de --fit \
      button.tl2 web/ui-de.png
  tessaly-export --nine-slice --css ok.tl2 web/wide.png
      <link rel="stylesheet" href="wide.css">
      <button class="wide" type="button" style="width: 300px">Any text</button>
)";
    return text;
}

} // namespace tessaly::cli
