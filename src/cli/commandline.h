#pragma once
// The command line of tessaly-export, parsed into what one run does. The options are
// declared once, as a table in optiontable.cpp that drives both the parsing and --help.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/designedits.h"
#include "cli/namelist.h"
#include "core/base/rgb.h"
#include "core/export/pictureformats.h"
#include "core/sets/buttonset.h"
#include "core/sets/setatlas.h"

namespace tessaly::cli {

struct CommandLine {
    enum class Action { Export, Help, Version };
    Action action = Action::Export;

    /// Without -o: at most one design (none: the start-up design) and the output file.
    /// With -o: the designs, each written into outputDir.
    NameList designs;                 ///< kStandardStream: read from standard input
    std::string output;               ///< the output file, exactly as named; kStandardStream:
                                      ///< standard output (single export)
    std::string outputDir;            ///< -o DIR; empty for a single export

    std::optional<PictureFormat> format; ///< --format; else from OUTPUT, or JPEG
    std::optional<int32_t> compression;  ///< --compression or 100 - --quality
    bool progressive = false;            ///< --progressive
    bool pngMaximum = false;             ///< --png-effort max: PNG files through Zopfli
    bool pressed = false;                ///< --pressed
    std::string optionsFile;             ///< --options FILE; empty: none
    Rgb faceColour = kDefaultButtonFace; ///< --face-colour
    uint32_t scale = 1;                  ///< --scale, 1..4
    bool quiet = false;                  ///< -q: no progress line
    bool verbose = false;                ///< -v: a line for every design written
    std::size_t jobs = 0;                ///< --jobs: threads; 0: the processors available
    DesignEdits edits;                   ///< the design flags

    /// A button set instead of single pictures: --sheet or --nine-slice.
    enum class Set { None, Sheet, NineSlice, CssBevel };
    Set set = Set::None;
    std::vector<ButtonSet::State> states = ButtonSet::allStates(); ///< --states
    bool css = false;                                              ///< --css
    bool atlas = false;                                            ///< --atlas
    bool webp = false;                                             ///< --webp
    bool ninePatch = false;                                        ///< --nine-patch (a 9-slice set)
    std::vector<SetAtlas::Text> texts; ///< --gdx-atlas, --godot: engine texts, in given order
    std::optional<Rgb> hoverColour;    ///< --hover-colour

    /// --pack: every design's states on shared sheets (cl.set is Sheet, output the sheet).
    bool pack = false;
    uint32_t padding = 0; ///< --padding: transparent pixels between blocks
    uint32_t extrude = 0; ///< --extrude: edge pixels repeated outward
    /// --max-size: the longest sheet side; 0: one sheet of any size; not given: one sheet
    /// as long as it is at most kDefaultMaxSize on each side, else sheets of that size.
    std::optional<uint32_t> maxSize;
    /// The largest texture that (nearly) every device's graphics loads: WebGL 1 and OpenGL
    /// ES 2 phones guarantee less, but 4096 is what most devices take.
    static constexpr uint32_t kDefaultMaxSize = 4096;
    bool powerOfTwo = false; ///< --power-of-two

    /// --captions TABLE: one design made once per row of the table, each picture or set
    /// named after its row (-o DIR: DIR/NAME.EXT; else OUTPUT-NAME.EXT; --pack: frames
    /// NAME-STATE). Empty: none.
    std::string captionsFile;
    std::string language; ///< --language: the table's column; empty: its first
    /// --fit[=PAD]: each button widened to its caption's measured width plus twice
    /// (depth + PAD) pixels when it is narrower.
    bool fit = false;
    std::optional<int32_t> fitPad; ///< PAD; empty: the caption's average character width

    /// "-" as a design or the output: standard input or standard output.
    static constexpr const char* kStandardStream = "-";

    /// Parses argv[1..] with getopt_long's conventions: options and operands in any
    /// order, "--" ends the options, short options bundle ("-qo DIR", "-oDIR"), a long
    /// option may be abbreviated to any unambiguous prefix and takes its value as
    /// "--name=value" or as the next argument. Throws UsageError with a one-line
    /// English explanation.
    static CommandLine parse(const std::vector<std::string>& args);
    /// The format an output name's extension stands for (.jpg, .jpeg, .bmp, .png, in any
    /// case); empty for any other name.
    static std::optional<PictureFormat> formatOfName(const std::string& name);
    /// The text of --help.
    static std::string helpText();
};

/// A command line that cannot be carried out as written (exit status 2).
struct UsageError {
    std::string message;
};

} // namespace tessaly::cli
