#pragma once
// One run of tessaly-export: reads the designs, exports each through the core's
// ButtonExporter, reports on standard error and gives the exit status.

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/commandline.h"
#include "cli/exportbatch.h"
#include "core/base/error.h"
#include "core/base/options.h"
#include "core/base/temporaryfiles.h"
#include "core/export/buttonexporter.h"
#include "core/files/buttonfile.h"
#include "core/render/buttondesign.h"
#include "core/render/fonttextrenderer.h"
#include "core/render/textrenderer.h"
#include "core/sets/setexport.h"

namespace tessaly::cli {

class ExportRun {
public:
    /// Exit statuses.
    static constexpr int kOk = 0;
    static constexpr int kFailed = 1; ///< a design or a file failed; the others went on
    static constexpr int kUsage = 2;

    /// Messages go to err; the progress line only when err is a terminal.
    ExportRun(const CommandLine& commandLine, std::FILE* err);

    /// Exports everything the command line names. Returns kOk or kFailed; kUsage when
    /// the output folder of -o cannot be used, or when two pictures would be written to
    /// one file or over a design (then nothing is written). Catches every exception: a
    /// design that fails, even for want of memory, is reported and the others go on.
    int run();

    /// Reads a design file as the designer's Open does (the caption switch sets or
    /// empties the caption before line 9 is read); kStandardStream reads standard input.
    /// Throws Error. What the read passed over (keys this version does not know, a line
    /// that ended the extended lines early) goes to notes when it is given.
    static ButtonDesign readDesign(const std::string& path, ButtonFile::ReadNotes* notes = nullptr);

    /// What --sheet or --nine-slice and their options ask each design's set to be.
    static SetExport::Request setRequest(const CommandLine& commandLine);

private:
    /// The design for a design operand (empty: the start-up design) with the design flags
    /// applied. Throws Error.
    /// A design from a later version is named on standard error, or in warning when given.
    ButtonDesign baseDesign(const std::string& path, std::string* warning = nullptr) const;
    /// baseDesign with --scale applied: the design a picture is exported from. Throws Error.
    ButtonDesign designFor(const std::string& path, std::string* warning = nullptr) const;
    /// The button set of design (not yet scaled) for output, rendered and encoded by sets.
    /// Throws Error.
    SetExport::Prepared prepareSet(SetExport& sets, const ButtonDesign& design,
                                   const std::string& output) const;
    /// The --verbose line of a set.
    static std::string setDoneText(const SetExport::Prepared& prepared);
    /// Every file written for one output name, each with whether it is a pressed picture:
    /// the picture and its pressed companion, or the files of a button set.
    std::vector<std::pair<std::string, bool>> filesFor(const std::string& output,
                                                       bool withPressed) const;
    /// The pressed picture among filesFor(output, withPressed); empty when there is none.
    std::string pressedFile(const std::string& output, bool withPressed) const;
    /// DIR/STEM.EXT: the picture (or set) of design for -o DIR in format.
    std::string outputFor(const std::string& design, PictureFormat format) const;
    /// Throws UsageError naming both inputs when two pictures of this run would go to one
    /// file, or a picture over a design or the options file.
    /// The texture the design at path draws with once the command line's flags are
    /// applied ("" for the start-up design); empty when none, or the file cannot be read.
    std::string textureOf(const std::string& design) const;
    void refuseCollisions(PictureFormat format, bool withPressed) const;
    /// Calls use for every file the run reads and writes, in the order refuseCollisions
    /// looks at them: the file as the user will see it named, the design it belongs to,
    /// whether it is written (and is a pressed picture), and for a file read that is not
    /// the design itself, what it is.
    void forEachUse(
        PictureFormat format, bool withPressed,
        const std::function<void(const std::string& file, const std::string& design, bool written,
                                 bool pressed, const std::string& what)>& use) const;
    int exportOne(ButtonExporter& exporter, const Options& options, PictureFormat format);
    /// Writes the files that add puts into a batch of its own (no writer threads), with the
    /// signals guarded as a single export needs: reports each failure, or done with
    /// --verbose. Returns kOk or kFailed.
    /// With watch, a signal acts at once (add does long work on threads of its own).
    int writeAlone(const std::function<void(ExportBatch&)>& add, const std::string& done,
                   bool watch = false);
    /// The threads a batch or a pack uses: --jobs, or the processors available.
    std::size_t jobs() const;
    /// What one renderer thread keeps between designs (made at its first design).
    struct Worker {
        std::unique_ptr<FontTextRenderer> fonts;
        std::unique_ptr<ButtonExporter> exporter;
        std::unique_ptr<SetExport> sets; ///< with --sheet or --nine-slice
    };
    /// One design of a batch, read, rendered and encoded: its files, or why it failed.
    struct Prepared {
        /// Its files, in their temporary files already (or the failure that stopped that),
        /// or still to be written by the thread that hands it on.
        std::optional<ExportBatch::Staged> staged;
        std::optional<ButtonExporter::Prepared> pictures;
        std::optional<SetExport::Prepared> set;
        std::optional<ExportBatch::Outcome> failed;
        std::string done;    ///< the --verbose line
        std::string warning; ///< a line about the design, written before its outcome
    };
    /// The base design (not yet scaled), the output and the name in messages of a batch's
    /// or pack's index-th item: a design, or with --captions a row. The first throws Error.
    ButtonDesign itemDesign(Worker& worker, std::size_t index, std::string* warning) const;
    std::string itemOutput(std::size_t index, PictureFormat format) const;
    std::string itemLabel(std::size_t index) const;
    /// Runs on a renderer thread; catches every exception into failed.
    Prepared prepareDesign(Worker& worker, std::size_t index, const Options& options,
                           PictureFormat format, ExportBatch* stageOn) const;
    int exportMany(const Options& options, PictureFormat format);
    /// --pack: reads and renders every design (naming each that fails, and then writing
    /// nothing), places them, refuses outputs that would overwrite an input (kUsage), and
    /// writes the sheets (one sheet's pixels at a time), CSS and atlases as one entry of a
    /// batch.
    int exportPack(const std::function<int(const std::string&)>& usage);
    // --- --captions: one design made once per row of a caption table (captionrun.cpp) --

    /// A row of the table as this run makes it.
    struct CaptionRow {
        std::string name;    ///< its files' and frames' name
        std::string caption; ///< the design's caption
        std::string label;   ///< "row 'ok' of ui.csv", in messages
    };
    /// Reads the table and fills rows_ from the column of --language, and reads the
    /// design into rowBase_. Reports a refusal and returns its status (kFailed for a table
    /// or design that cannot be read, kUsage for the table's names or a column it lacks);
    /// kOk when every row can be made. The rows are then exported by exportMany (-o DIR or
    /// OUTPUT-NAME) or exportPack, as designs are.
    int readCaptions(const std::function<int(const std::string&)>& usage);
    /// The design made for one row: its caption and language, and with --fit its width
    /// measured by text. Throws Error.
    ButtonDesign rowDesign(const CaptionRow& row, TextRenderer& text) const;
    /// Where a row's picture or set goes: DIR/NAME.EXT with -o, else OUTPUT-NAME.EXT.
    std::string rowOutput(const CaptionRow& row, PictureFormat format) const;
    /// --fit: widens design to its caption's width measured by text plus twice (depth +
    /// PAD) when it is narrower. Throws Error when that is wider than a button may be.
    void fitWidth(ButtonDesign& design, TextRenderer& text) const;

    /// One error line: "tessaly-export: DESIGN: FILE: text: reason". design may be empty;
    /// file is left out when empty or when text names it already ("Datei FILE kann ...");
    /// the reason is the system's text for systemError, and without one the text ends as
    /// the error box ends it.
    void report(const std::string& design, const std::string& file, const std::string& text,
                int systemError = 0);
    /// report() for an Error.
    void report(const std::string& design, const std::string& file, const Error& error);
    /// A --verbose line.
    void tell(const std::string& text);
    void progress(std::size_t done, std::size_t total, const std::string& name);
    void clearProgress();
    /// The line written when SIGINT, SIGTERM or SIGHUP ends the run.
    std::string interruptedText(int signal) const;

    const CommandLine& cl_;
    std::FILE* err_;
    std::unique_ptr<SetExport> sets_; ///< with --sheet or --nine-slice
    bool showProgress_ = false;
    bool progressShown_ = false;
    /// The temporary files in flight, removed when a signal ends the run.
    TemporaryFiles temporaries_;
    /// --captions: the rows, in the table's order, and the language they are in (the
    /// column's title; empty for a JSON table without --language).
    std::vector<CaptionRow> rows_;
    std::string rowLanguage_;
    ButtonDesign rowBase_; ///< the design with the flags applied, not scaled
    /// Designs whose files are all in place (or that failed and are done with).
    std::atomic<std::size_t> finished_{0};
};

} // namespace tessaly::cli
