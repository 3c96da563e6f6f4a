// The exporter's option table: every option in the order --help lists them, the design
// flags made from the design field table, and the look-up by long name and by letter.
#include "cli/optiontable.h"

#include <cstddef>
#include <cstdint>

#include "cli/optionvalues.h"
#include "core/base/error.h"
#include "core/files/designfields.h"

namespace tessaly::cli::commandlineparts {

namespace {

// --- The design flags, one for each flag of the design field table -------------------------

// "two", "three": how many numbers a flag of several fields takes.
std::string countWord(std::size_t n) {
    // Indexed by the count itself, so the words have to stay in order from zero without a gap.
    static const char* const kWords[] = {"no", "one", "two", "three", "four"};
    // A count past the last word is written in digits: 3 gives "three", while 5, one beyond the
    // array, gives "5".
    return n < std::size(kWords) ? kWords[n] : std::to_string(n);
}

// Stores a design flag: the fields whose flag is spelled as name says, each from its part
// of the value.
void applyDesignFlag(Parsing& p, const std::string& name, const std::string& value) {
    // Needs name with its two dashes, as findLong returns it: "--depth" becomes "depth". A name
    // shorter than two characters would make substr throw. The view points into name, which
    // outlives this call.
    const std::string_view spelling = std::string_view(name).substr(2);
    // Pointers into DesignFields::all() are collected here and then kept in the edits, so that
    // table has to outlive the parsed command line.
    std::vector<const DesignFields::Row*> rows;
    for (const DesignFields::Row& row : DesignFields::all()) {
        // Fields without a flag of their own are passed over. findLong may hand over either
        // spelling, so both are compared. Each row of a flag with several fields has to carry the
        // same name and the same alias: a row lacking the alias would be left out whenever the
        // user typed the alias, and the flag would then expect fewer numbers.
        if (!row.flag.name.empty() && (row.flag.name == spelling || row.flag.alias == spelling)) {
            rows.push_back(&row);
        }
    }
    // The design table may list the fields of one flag in any order, while the parts of the value
    // are matched by position below. After the sort rows[0] takes the first number, rows[1] the
    // second. Parts must differ within a flag, since std::sort promises no order between equal
    // ones.
    std::sort(rows.begin(), rows.end(),
              [](const auto* a, const auto* b) { return a->flag.part < b->flag.part; });
    // The row with the lowest part speaks for the whole flag: its placeholder, separator, limits
    // and hexColour are used for all the fields. There is at least one row, because
    // withDesignFlags makes these options from the same table that was just searched.
    const DesignFields::Flag& flag = rows.front()->flag;
    // Each entry holds the field, a number and a text. Switches, numbers and choices fill the
    // number and leave the text empty; texts and paths leave the number 0. In each branch below
    // the value is checked in full before anything is appended, so a refused value leaves the
    // edits unchanged.
    auto& sets = p.cl.edits.sets;
    // No placeholder means a switch: every field it covers is set to 1 and value is not looked at.
    if (flag.value.empty()) {
        for (const DesignFields::Row* row : rows) {
            sets.push_back({row, 1, {}});
        }
        return;
    }
    // A colour spread over three fields goes through colourIn, which takes R,G,B as well as
    // #RRGGBB, and which applies its own limits of 0 to 255 instead of flag.low and flag.high. For
    // example "#FF8000" stores 255, 128 and 0 in parts 0, 1 and 2.
    if (flag.hexColour && rows.size() == 3) {
        const Colour c = colourIn(name, value);
        // Red, green, blue must match the part numbers of the three fields, as the loop pairs them
        // by index.
        const int32_t channels[] = {c.red, c.green, c.blue};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            sets.push_back({rows[i], channels[i], {}});
        }
        return;
    }
    // numbersIn returns exactly as many numbers as asked for or throws, so numbers[i] exists for
    // each row. With two rows and the placeholder "W,H" the refusal reads "takes two numbers W,H,
    // each from ...".
    if (rows.size() > 1) {
        const std::vector<int32_t> numbers = numbersIn(
            name, value, rows.size(), flag.separator,
            countWord(rows.size()) + " numbers " + std::string(flag.value), flag.low, flag.high);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            sets.push_back({rows[i], numbers[i], {}});
        }
        return;
    }
    // From here on the flag sets a single field, and the type of that field decides how the value
    // is read.
    const DesignFields::Row& row = *rows.front();
    // An empty value is refused here only for a flag that says what it needs. Without that text it
    // goes on to the switch, where a Text or Path field takes it as an empty string and a number
    // is refused by integerIn.
    if (value.empty() && !flag.needs.empty()) {
        throw UsageError{name + " needs " + std::string(flag.needs)};
    }
    switch (row.type) {
    case DesignFields::Type::Text:
        // The field's own check is optional and is skipped for an empty value, so a text can be
        // cleared even when accepts would not take "". It runs before designText, so accepts has
        // to cope with bytes that are not valid UTF-8.
        if (row.accepts != nullptr && !value.empty() && !row.accepts(value)) {
            throw UsageError{name + " takes " + std::string(row.takes) + ", not '" + value + "'"};
        }
        sets.push_back({&row, 0, designText(name, value)});
        return;
    // A path is kept byte for byte, without the UTF-8 and control character checks that designText
    // makes for a text.
    case DesignFields::Type::Path:
        sets.push_back({&row, 0, value});
        return;
    case DesignFields::Type::Choice: {
        // The number from wordIndex is what the design receives, not the word; a negative one
        // means that no word matched.
        const int index = row.wordIndex(value);
        if (index < 0) {
            std::string words;
            for (std::size_t i = 0; i < row.words.size(); ++i) {
                // Joins the words as a sentence would: one gives "a", two "a or b", three "a, b or
                // c". The test for the first word comes before the one for the last, so a single
                // word gets no " or " in front.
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
    // Every type not named above is read as a whole number within the flag's limits. A new type
    // that holds text needs a case of its own, or its values would be refused as not being
    // numbers.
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
        // A flag of several fields gets one help row, made from the field with part 0, whose help
        // and placeholder stand for all of them. A flag without a part 0 would not be offered at
        // all.
        if (flag.name.empty() || flag.part != 0) {
            continue;
        }
        // All design flags share one apply function, which finds its fields again from the name it
        // is called with. The option holds views of the row's texts, so these must live as long as
        // the option table. The 0 means that design flags have no letter.
        design.push_back(
            {flag.name, 0, flag.alias, flag.value, "Design", flag.help, applyDesignFlag});
        // Tied to the field's name and placed after the test above: the extra row appears only
        // while a field called "depth" has a flag of its own with part 0.
        if (row.name == "depth") {
            design.push_back({"depth-percent", 0, "", "P", "Design",
                              "bevel depth as P percent (0-99) of half the height,\n"
                              "capped at half the width, as the Depth slider sets it",
                              [](Parsing& p, const std::string& n, const std::string& v) {
                                  // Kept as a percentage apart from the field edits; no depth is
                                  // worked out at this point.
                                  p.cl.edits.depthPercent = int32_t(integerIn(n, v, 0, 99));
                              }});
        }
    }
    // With no "Picture" row at all the design rows would go to the very front.
    auto after = rows.begin();
    // Runs to the end instead of stopping at the first match, so that the position ends up one
    // past the last "Picture" row.
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (it->section == "Picture") {
            after = it + 1;
        }
    }
    // The insertion may move the vector's storage and so end the validity of both iterators; it
    // therefore comes last, in one step for all the design rows.
    rows.insert(after, design.begin(), design.end());
    return rows;
}

} // namespace

// Built on the first call and shared, unchanged, by all later ones. findLong and findShort hand
// out pointers to its elements, which stay valid for that reason. The apply functions are lambdas
// without captures, because Option::apply is a plain function pointer: all they can change is the
// Parsing they are given.
const std::vector<Option>& options() {
    // The texts built from numbers live as long as the table's views of them.
    static const std::string formatValue = formatWords("|", "|");
    // The values of a row follow the order of Option's members: long name, letter, alias,
    // placeholder, section, help, apply, and optionalValue only where it is true. Rows of one
    // section stay together, and withDesignFlags relies on the exact word "Picture" to find its
    // place.
    static const std::vector<Option> table = withDesignFlags({
        // Format
        {"format", 0, "", formatValue, "Format",
         "picture format; without it OUTPUT's extension decides\n"
         "(see Formats below), and -o and OUTPUT - write JPEG",
         [](Parsing& p, const std::string&, const std::string& v) {
             // A null row means an unknown word. The refusal lists the words from the same format
             // table as the placeholder, so a format added there shows up in both.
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
             // Stored in the same field as --compression, turned round: quality 75 becomes 25, 100
             // becomes 0 and 1 becomes 99. Whichever of the two options is applied last decides.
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
             // Only the two words get past the test above, so anything but "max" here is "normal";
             // giving normal after max switches it off again.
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
             // Only the name is recorded; the file is not opened while the options are being
             // applied.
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
             // colourIn has already held each channel to 0-255, so the casts to uint8_t lose
             // nothing.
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
             // The kind of set is one field, also written by --nine-slice, --nine-patch,
             // --css-bevel and --pack; the one applied last stays.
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
             // parseStates reports a bad list as an Error that knows nothing of the option. It is
             // thrown again as a UsageError that starts with the option's name, "--states: ...",
             // like the other refusals in this table.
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
             // Appended to a list, since the text atlas can be asked for together with a Godot
             // theme. requireUtf8Name searches this list to decide whether the stricter rules for
             // region names apply.
             p.cl.texts.push_back(SetAtlas::Text::GdxAtlas);
         }},
        {"godot", 0, "", "[3|4]", "Button sets for web pages and games (PNG)",
         "also write OUTPUT.tres, a Godot theme giving Button a\n"
         "StyleBoxTexture per state (Godot 4; --godot 3: Godot 3)",
         [](Parsing& p, const std::string& n, const std::string& v) {
             // The look-up uses the full long name, whatever shortened form the user typed. It
             // works only if the caller adds the name to given after apply has returned; added
             // before, the very first use would be refused.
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
             // It also switches on the name checks of requireUtf8Name and requireClassName, which
             // look at css and not at the kind of set.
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
             // A pack is always a sheet. The flag also makes refuseSetOutputName leave out the
             // class check on the output's name, as the classes are then named after the designs.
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
             // The accepted values have a gap that one range cannot express: 0 and 16 to 16384.
             // integerIn refuses what lies outside 0 to 16384, and the next test refuses 1 to 15,
             // so "15" passes the first and fails the second.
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
             // The option counts as given even without a number. Because optionalValue is true for
             // this row, PAD is taken only in the form --fit=8; a bare --fit arrives with an empty
             // value and leaves fitPad as it was, which is not the same as --fit=0.
             p.cl.fit = true;
             if (!v.empty()) {
                 p.cl.fitPad = int32_t(integerIn(n, v, 0, 200));
             }
         },
         true},
        // Other
        {"output-dir", 'o', "", "DIR", "Other", "export many designs into the existing folder DIR",
         [](Parsing& p, const std::string& n, const std::string& v) {
             // A folder already stored is the sign of an earlier use. This holds only because an
             // empty value is refused just below; otherwise an empty first folder would go
             // unnoticed.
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
             // The lower limit of 1 keeps a thread count of zero out.
             p.cl.jobs = std::size_t(integerIn(n, v, 1, 1024));
         }},
        {"quiet", 'q', "", "", "Other", "no progress line",
         [](Parsing& p, const std::string&, const std::string&) { p.cl.quiet = true; }},
        {"verbose", 'v', "", "", "Other", "name every file written",
         [](Parsing& p, const std::string&, const std::string&) { p.cl.verbose = true; }},
        {"help", 'h', "", "", "Other", "show this help and exit",
         [](Parsing& p, const std::string&, const std::string&) {
             // Applying the option only notes the action; nothing is printed and parsing is not
             // ended here. --version writes the same field, so the later of the two counts.
             p.cl.action = CommandLine::Action::Help;
         }},
        {"version", 0, "", "", "Other", "show the version and exit",
         [](Parsing& p, const std::string&, const std::string&) {
             p.cl.action = CommandLine::Action::Version;
         }},
    });
    return table;
}

std::pair<const Option*, std::string> findLong(const std::string& name, const std::string& arg) {
    // Options that name is the start of, each with the first of its spellings that fits. They are
    // judged only after the whole table has been searched, because an exact match further down
    // must still win.
    std::vector<std::pair<const Option*, std::string>> candidates;
    for (const Option& o : options()) {
        for (const std::string_view spelling : {o.longName, o.alias}) {
            // An empty alias is skipped. An empty name is the start of every spelling, so it
            // collects many candidates; the tests after the loop keep it from being accepted or
            // called ambiguous.
            if (spelling.empty() || !spelling.starts_with(name)) {
                continue;
            }
            // An exact spelling wins at once over longer names that begin with it: "css" is also
            // the start of "css-bevel" but means --css.
            if (spelling == name) {
                return {&o, "--" + std::string(spelling)};
            }
            // An option counts once even when both its spellings fit: "face-colo" begins
            // --face-colour and --face-color, and only the first is kept. Looking at the last
            // candidate is enough, because the two spellings of an option are tried one after the
            // other.
            if (candidates.empty() || candidates.back().first != &o) {
                candidates.emplace_back(&o, "--" + std::string(spelling));
            }
        }
    }
    if (candidates.size() == 1 && !name.empty()) {
        return candidates.front();
    }
    // For example "nine" begins both --nine-slice and --nine-patch, so neither is chosen and the
    // message lists them.
    if (candidates.size() > 1 && !name.empty()) {
        std::string list;
        for (const auto& [option, spelling] : candidates) {
            list += (list.empty() ? "" : ", ") + spelling;
        }
        throw UsageError{"option '--" + name + "' is ambiguous: " + list};
    }
    // Here arg, the argument as the caller passes it, is quoted instead of name; it serves no
    // other purpose.
    throw UsageError{"unknown option '" + arg + "'"};
}

const Option* findShort(char c) {
    for (const Option& o : options()) {
        // 0 stands for "no letter" in the table, so without the second test a null character would
        // find the first option that has none.
        if (o.shortName == c && c != 0) {
            return &o;
        }
    }
    // Unlike findLong this does not throw; the caller has to test for null and report the unknown
    // letter.
    return nullptr;
}

} // namespace tessaly::cli::commandlineparts
