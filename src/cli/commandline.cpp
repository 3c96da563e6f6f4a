#include "cli/commandline.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/error.h"

namespace tessaly::cli {
namespace {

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

Rgb colourOf(const std::string& option, const std::string& text) {
    // R,G,B with three numbers 0..255.
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == ',') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    if (parts.size() != 3) {
        throw UsageError{option + " takes three numbers R,G,B from 0 to 255, not '" + text + "'"};
    }
    uint8_t channel[3];
    for (int i = 0; i < 3; ++i) {
        const auto value = parseInteger(parts[i]);
        if (!value || *value < 0 || *value > 255) {
            throw UsageError{option + " takes three numbers R,G,B from 0 to 255, not '" + text +
                             "'"};
        }
        channel[i] = static_cast<uint8_t>(*value);
    }
    return Rgb{channel[0], channel[1], channel[2]};
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

PictureFormat formatNamed(const std::string& text) {
    const std::string name = lower(text);
    if (name == "jpg" || name == "jpeg") {
        return PictureFormat::Jpeg;
    }
    if (name == "bmp") {
        return PictureFormat::Bitmap;
    }
    if (name == "png") {
        return PictureFormat::Png;
    }
    throw UsageError{"--format takes jpg, bmp or png, not '" + text + "'"};
}

} // namespace

std::optional<PictureFormat> CommandLine::formatOfName(const std::string& name) {
    const std::size_t separator = name.find_last_of('/');
    const std::size_t fileStart = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < fileStart) {
        return std::nullopt;
    }
    const std::string ext = lower(name.substr(dot + 1));
    if (ext == "jpg" || ext == "jpeg") {
        return PictureFormat::Jpeg;
    }
    if (ext == "bmp") {
        return PictureFormat::Bitmap;
    }
    if (ext == "png") {
        return PictureFormat::Png;
    }
    return std::nullopt;
}

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine cl;
    std::vector<std::string> operands;
    bool haveCompression = false;
    bool haveQuality = false;
    bool haveOutputDir = false;
    bool haveScale = false;
    std::vector<std::string> setOptions; // options that only a button set takes

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "--") {
            operands.insert(operands.end(), args.begin() + long(i) + 1, args.end());
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        // "--name=value" or "--name value"; "-o DIR" or "-oDIR".
        std::string name = arg;
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
                name = arg.substr(0, eq);
                inlineValue = arg.substr(eq + 1);
            }
        } else if (arg.size() > 2 && arg.rfind("-o", 0) == 0) {
            name = "-o";
            inlineValue = arg.substr(2);
        }
        auto value = [&]() -> std::string {
            if (inlineValue) {
                return *inlineValue;
            }
            if (i + 1 >= args.size()) {
                throw UsageError{name + " needs a value"};
            }
            return args[++i];
        };
        auto noValue = [&] {
            if (inlineValue) {
                throw UsageError{name + " takes no value"};
            }
        };

        if (name == "--help" || name == "-h") {
            noValue();
            cl.action = Action::Help;
            return cl;
        }
        if (name == "--version") {
            noValue();
            cl.action = Action::Version;
            return cl;
        }
        if (name == "-o" || name == "--output-dir") {
            if (haveOutputDir) {
                throw UsageError{"-o may be given only once"};
            }
            cl.outputDir = value();
            if (cl.outputDir.empty()) {
                throw UsageError{"-o needs a folder"};
            }
            haveOutputDir = true;
        } else if (name == "--format") {
            cl.format = formatNamed(value());
        } else if (name == "--compression") {
            cl.compression = int32_t(integerIn(name, value(), 0, 255));
            haveCompression = true;
        } else if (name == "--quality") {
            cl.compression = int32_t(100 - integerIn(name, value(), 1, 100));
            haveQuality = true;
        } else if (name == "--progressive") {
            noValue();
            cl.progressive = true;
        } else if (name == "--pressed") {
            noValue();
            cl.pressed = true;
        } else if (name == "--options") {
            cl.optionsFile = value();
            if (cl.optionsFile.empty()) {
                throw UsageError{"--options needs a file name"};
            }
        } else if (name == "--face-colour" || name == "--face-color") {
            cl.faceColour = colourOf(name, value());
        } else if (name == "--scale") {
            cl.scale = uint32_t(integerIn(name, value(), 1, 4));
            haveScale = true;
        } else if (name == "-q" || name == "--quiet") {
            noValue();
            cl.quiet = true;
        } else if (name == "--sheet" || name == "--nine-slice") {
            noValue();
            const Set set = name == "--sheet" ? Set::Sheet : Set::NineSlice;
            if (cl.set != Set::None && cl.set != set) {
                throw UsageError{"give either --sheet or --nine-slice, not both"};
            }
            cl.set = set;
        } else if (name == "--states") {
            try {
                cl.states = ButtonSet::parseStates(value());
            } catch (const Error& e) {
                throw UsageError{"--states: " + std::string(e.what())};
            }
            setOptions.push_back(name);
        } else if (name == "--css" || name == "--atlas") {
            noValue();
            (name == "--css" ? cl.css : cl.atlas) = true;
            setOptions.push_back(name);
        } else if (name == "--hover-colour" || name == "--hover-color") {
            cl.hoverColour = colourOf(name, value());
            setOptions.push_back(name);
        } else {
            throw UsageError{"unknown option '" + arg + "'"};
        }
    }
    if (haveCompression && haveQuality) {
        throw UsageError{"give either --compression or --quality, not both"};
    }
    if (cl.set == Set::None && !setOptions.empty()) {
        throw UsageError{setOptions.front() + " needs --sheet or --nine-slice"};
    }
    if (cl.set != Set::None) {
        const std::string set = cl.set == Set::Sheet ? "--sheet" : "--nine-slice";
        if (cl.pressed) {
            throw UsageError{"--pressed cannot be combined with " + set +
                             ": --states names the pressed look"};
        }
        if (cl.format && *cl.format != PictureFormat::Png) {
            throw UsageError{set + " writes PNG pictures only"};
        }
        if (cl.set == Set::NineSlice && haveScale) {
            throw UsageError{"--scale cannot be combined with --nine-slice"};
        }
        cl.format = PictureFormat::Png;
    }

    if (haveOutputDir) {
        if (operands.empty()) {
            throw UsageError{"-o needs at least one design file to export"};
        }
        cl.designs = operands;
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
    if (cl.set != Set::None && formatOfName(cl.output) != PictureFormat::Png) {
        throw UsageError{"a button set is written as PNG: name the output '" + cl.output +
                         "' .png"};
    }
    if (!cl.format && !formatOfName(cl.output)) {
        throw UsageError{"cannot tell the format from '" + cl.output +
                         "': name it .jpg, .jpeg, .bmp or .png, or give --format"};
    }
    return cl;
}

std::string CommandLine::helpText() {
    return R"(Usage: tessaly-export [OPTIONS] [DESIGN.tl2] OUTPUT
       tessaly-export [OPTIONS] -o DIR DESIGN.tl2...
       tessaly-export --sheet|--nine-slice [SET OPTIONS] [DESIGN.tl2] OUTPUT.png

Export Tessaly button designs as pictures: JPEG, Windows bitmap or PNG, with
exactly the pixels the designer's Export writes.

The first form writes one picture to OUTPUT, exactly as named. Without DESIGN it
exports the design the designer shows at start-up (80 x 50, caption "text").
The second form writes each DESIGN.tl2 into the folder DIR as DIR/DESIGN.jpg
(or .bmp/.png with --format); a design that cannot be read is reported and the
others are still exported.

Format:
  --format jpg|bmp|png   picture format; without it OUTPUT's extension decides
                         (.jpg/.jpeg, .bmp, .png) and -o writes JPEG
  --compression N        JPEG compression level 0-255, as in the options file;
                         the JPEG quality is (100 - N) modulo 256, libjpeg using
                         1 below 1 and 100 above 100 (default 0: quality 100)
  --quality Q            JPEG quality 1-100, the same as --compression 100-Q
  --progressive          write progressive JPEG instead of baseline
  --options FILE         take the pressed, progressive and compression settings
                         from a designer options file (tessaly2.opt); --pressed,
                         --progressive, --compression and --quality still apply
                         on top of it

Picture:
  --pressed              also write the pressed picture beside each picture:
                         OUTPUT without its extension + "pressed" + extension,
                         e.g. ok.jpg and okpressed.jpg
  --face-colour R,G,B    button-face colour around the pressed drawing, seen in
                         the pressed JPEG of an odd width or height
                         (default 192,192,192)
  --scale N              render at N times the size, bevel depth and caption
                         size, N from 1 to 4, for high-density screens

Button sets for web pages and games (PNG):
  --sheet                write OUTPUT.png as a sprite sheet: the states stacked
                         top to bottom, each the size of the button
  --nine-slice           write OUTPUT-STATE.png for each state, without the
                         caption, for CSS border-image or a nine-patch
  --states LIST          the states in order (default normal,hover,pressed,
                         disabled): hover lightens the button colour, pressed
                         is the pressed bitmap, disabled greys the caption
  --css                  also write OUTPUT.css, one class named after OUTPUT
  --atlas                also write OUTPUT.json: frames and 9-slice insets
  --hover-colour R,G,B   button colour of the hover look (default each channel
                         c becomes c + (255 - c) / 4)
  --scale N              with --sheet: also write OUTPUT@Nx.png, rendered at N
                         times the size; the CSS shows it on dense screens

Other:
  -o DIR                 export many designs into the existing folder DIR
  -q, --quiet            print errors only: no status line, no progress
  -h, --help             show this help and exit
      --version          show the version and exit

Messages go to standard error in the designer's own words, for example
"Datei nicht gefunden." for a missing design file.

Exit status: 0 when every file was written, 1 when a design could not be read
or a file could not be written, 2 when the command line is wrong.

Examples:
  tessaly-export ok.tl2 ok.jpg
  tessaly-export --pressed --quality 90 ok.tl2 web/ok.jpg
  tessaly-export --format png --scale 2 -o icons designs/*.tl2
  tessaly-export --sheet --css --atlas --scale 2 ok.tl2 web/ok.png
      <link rel="stylesheet" href="ok.css">
      <button class="ok" type="button" aria-label="OK"></button>
  tessaly-export --nine-slice --css ok.tl2 web/wide.png
      <link rel="stylesheet" href="wide.css">
      <button class="wide" type="button" style="width: 300px">Any text</button>
)";
}

} // namespace tessaly::cli
