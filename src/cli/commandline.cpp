// Parsing the exporter's command line: options and operands as getopt_long takes them,
// each option stored through its row of the option table, then the checks on the whole.
#include "cli/commandline.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "cli/optiontable.h"
#include "cli/optionvalues.h"
#include "core/base/cp1252.h"
#include "core/base/error.h"
#include "core/base/filenames.h"
#include "core/base/unicodetext.h"
#include "core/files/buttonfile.h"
#include "core/files/designfields.h"

namespace tessaly::cli {

using namespace commandlineparts;

// Compares the lowercased extension, dot included, with the rows' lists, so "OK.PNG" finds the Png
// row, and the lists must hold lower-case entries to match. A name with no extension gives an
// empty result before the search.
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

// Works in stages: the loop applies options and gathers operands, the checks after it judge
// combinations, and only then are the operands split into designs and output, since that depends
// on --pack, -o and --captions. Combinations wait for the end of the loop, so the order of the
// options does not matter to them. The first rule broken throws.
CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    Parsing p;
    NameList operands; // a batch's designs: one buffer, not a string each
    // Stores one option; value() takes its value from inlineValue or the next argument.
    auto take = [&](const Option& option, const std::string& name,
                    const std::optional<std::string>& inlineValue, std::size_t& i) {
        std::string value;
        // The table's value text picks the rule: a leading '[' marks a value that may be left out,
        // other text a value that is needed unless optionalValue is set, and empty text a switch.
        if (!option.value.empty() && option.value.front() == '[') {
            // An optional value: given with "=", or the next argument when it is a number
            // (a file name is not taken for it).
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size() && !args[i + 1].empty() &&
                       std::all_of(args[i + 1].begin(), args[i + 1].end(),
                                   [](unsigned char c) { return std::isdigit(c); })) {
                // i belongs to the caller's loop, so moving it here keeps the number from being
                // read again as an operand. An empty argument is ruled out above because all_of
                // would accept it.
                value = args[++i];
            }
        } else if (!option.value.empty()) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (option.optionalValue) {
                // Left out: the next argument is an operand, as getopt_long takes it.
            } else if (i + 1 < args.size()) {
                // Whatever comes next is the value, even "--" or a word that starts with '-'.
                value = args[++i];
            } else {
                throw UsageError{name + " needs a value"};
            }
        } else if (inlineValue) {
            throw UsageError{name + " takes no value"};
        }
        option.apply(p, name, value);
        // Recorded under the table's long name, so "-q", "--quiet" and an abbreviation count as
        // the same option in the checks below.
        p.given.insert(std::string(option.longName));
    };

    // Ends as soon as an option sets another action such as Help, so mistakes after --help go
    // unreported.
    for (std::size_t i = 0; i < args.size() && p.cl.action == Action::Export; ++i) {
        const std::string& arg = args[i];
        // Tested before the "--" prefix below, which it would match as an option with an empty
        // name.
        if (arg == "--") {
            for (std::size_t j = i + 1; j < args.size(); ++j) {
                operands.push_back(args[j]);
            }
            break;
        }
        if (arg.rfind("--", 0) == 0) {
            const std::size_t eq = arg.find('=');
            // For "--size=120x40" eq is 6, so the name is the 4 characters "size" and the value
            // "120x40". Only the first '=' splits, so a value may hold more of them.
            const std::string name = arg.substr(2, eq == std::string::npos ? eq : eq - 2);
            std::optional<std::string> inlineValue;
            if (eq != std::string::npos) {
                // "--caption=" stores an empty but present value, which keeps take from using the
                // next argument instead.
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
                // Only an option with a value claims the rest of the argument; after a switch it
                // is more options. In "-qoout", q is applied alone, then o gets "out". An '=' is
                // not skipped here: "-o=out" gives "=out".
                if (!option->value.empty() && j + 1 < arg.size()) {
                    inlineValue = arg.substr(j + 1);
                }
                take(*option, name, inlineValue, i);
                if (!option->value.empty() || p.cl.action != Action::Export) {
                    break;
                }
            }
        } else {
            // A lone "-" comes here as well, being too short for an option, and so does an empty
            // argument, which is refused further down.
            operands.push_back(arg);
        }
    }
    CommandLine& cl = p.cl;
    // Help and Version skip the checks, so they work beside options that contradict each other. cl
    // is a reference, so without the move the return would copy it.
    if (cl.action != Action::Export) {
        return std::move(cl);
    }
    // Asks what was given, not what the fields hold, so an option set to its default value still
    // counts. The names must be the table's long names; a misspelt one would never match.
    auto both = [&](const char* a, const char* b) { return p.given.count(a) && p.given.count(b); };
    // Both end in one field, --quality 90 as compression 10, where the later would silently
    // replace the earlier.
    if (both("compression", "quality")) {
        throw UsageError{"give either --compression or --quality, not both"};
    }
    // DesignEdits applies the percentage last, so it would overwrite the depth that --depth set.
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
    // --pack leaves set at Sheet, so its --states, --css and the like pass this check.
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
        // With the format fixed here, the extension check at the end concerns single pictures
        // only.
        cl.format = PictureFormat::Png;
    }
    // {} is the empty name, so this finds an empty argument at any position, before the counts
    // below could blame something else.
    if (operands.contains({})) {
        throw UsageError{"an empty argument is no file name (is a shell variable unset?)"};
    }
    const bool captions = !cl.captionsFile.empty();
    if (captions) {
        if (p.given.count("caption")) {
            throw UsageError{"give either --caption or --captions, not both"};
        }
        // The names come from the table's rows, so standard input may hold the design.
        const bool withOutput = cl.outputDir.empty();
        // Without -o the output takes one place, so two operands are allowed, otherwise one. A
        // single operand without -o or --pack is the output, and the start-up design gets the
        // captions.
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
        // Copied out before the list is moved from, then removed from the designs: a.tl2 b.tl2
        // ui.png gives the output ui.png and two designs.
        cl.output = operands.back();
        cl.designs = std::move(operands);
        cl.designs.pop_back();
        if (!captions && cl.designs.contains(kStandardStream)) {
            throw UsageError{"standard input (-) has no name to call a packed design by"};
        }
        // An empty optional differs from Png, so a name with no known extension is refused along
        // with .jpg and .bmp.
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
        return std::move(cl);
    }
    if (!cl.outputDir.empty()) {
        if (operands.empty()) {
            throw UsageError{"-o needs at least one design file to export"};
        }
        if (!captions && operands.contains(kStandardStream)) {
            throw UsageError{"standard input (-) holds one design: it cannot be used with -o"};
        }
        cl.designs = std::move(operands);
        if (cl.set != Set::None && !captions) { // a table's outputs are named by its rows
            // The output name of each design is built and checked here, so a refusal stops the
            // whole batch before parse returns.
            for (const std::string& design : cl.designs) {
                refuseSetOutputName(cl, design,
                                    FileNames::batchOutputName(
                                        cl.outputDir, design,
                                        PictureFormats::of(PictureFormat::Png).extensions.front()));
            }
        }
        return std::move(cl);
    }
    if (operands.empty()) {
        throw UsageError{"no output file given"};
    }
    if (operands.size() > 2) {
        throw UsageError{"too many files; to export several designs use -o DIR"};
    }
    cl.output = operands.back();
    // One operand is the output alone; designs then stays empty and the start-up design is
    // exported.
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
    // Standard output has no extension to judge by, so it passes without --format.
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
    return std::move(cl);
}

} // namespace tessaly::cli
