// The text of --help: the usage, each option's rows from the option table, and the notes
// and examples after them.
#include <algorithm>
#include <string>

#include "cli/commandline.h"
#include "cli/optiontable.h"

namespace tessaly::cli {

using namespace commandlineparts;

namespace {

// Lays out one help entry: left in the first column and the lines of text beside it. Text is split
// at '\n', and its later lines get blanks on the left.
std::string helpLines(const std::string& left, const std::string& text) {
    constexpr std::size_t kColumn = 26;
    std::string out;
    std::string first = "  " + left;
    std::size_t start = 0;
    bool firstLine = true;
    // The "<=" matters for an empty text, which still yields one line with left in it; with "<"
    // the entry would vanish.
    while (start <= text.size()) {
        // For the last line find returns npos, the largest value, and min turns it into the end of
        // the text.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string lead = firstLine ? first : std::string();
        // One column is kept as a gap: a left of 23 characters plus the two-space indent makes 25
        // and fits, while 24 characters make 26 and go on a line of their own.
        if (lead.size() + 1 > kColumn) {
            out += lead + "\n";
            lead.clear();
        }
        // Pads by bytes, so left must be ASCII for the columns to line up. After a wrap lead is
        // empty and becomes 26 blanks.
        lead.resize(kColumn, ' ');
        out += lead + text.substr(start, end - start) + "\n";
        firstLine = false;
        start = end + 1;
    }
    return out;
}

} // namespace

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
        // A heading is written whenever the section changes from one row to the next, so the rows
        // of a section must stay together in the table or its heading appears twice.
        if (o.section != section) {
            section = std::string(o.section);
            text += "\n" + section + ":\n";
        }
        // The four blanks are as wide as "-q, ", which keeps the long names aligned.
        std::string left = o.shortName != 0 ? std::string("-") + o.shortName + ", " : "    ";
        left += "--";
        left += o.longName;
        if (!o.value.empty()) {
            // A value with optionalValue shows as --name[=VALUE], since parse takes it only when
            // it is attached.
            left += o.optionalValue ? "[=" : " ";
            left += o.value;
            left += o.optionalValue ? "]" : "";
        }
        std::string help(o.help);
        // The alias joins the text before it is laid out, so it ends up on the text's last line.
        if (!o.alias.empty()) {
            help += " (or --";
            help += o.alias;
            help += ")";
        }
        text += helpLines(left, help);
    }
    text += "\nFormats:\n";
    // This is the table formatOfName searches, so the help lists the same extensions that parse
    // recognises.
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
