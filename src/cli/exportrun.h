#pragma once
// One run of tessaly-export: reads the designs, exports each through the core's
// ButtonExporter, reports on standard error and gives the exit status.

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <string>

#include "cli/commandline.h"
#include "core/buttondesign.h"
#include "core/buttonexporter.h"
#include "core/options.h"
#include "core/temporaryfiles.h"

namespace tessaly::cli {

class ExportRun {
public:
    /// Exit statuses.
    static constexpr int kOk = 0;
    static constexpr int kFailed = 1; ///< a design or a file failed; the others went on
    static constexpr int kUsage = 2;

    /// Messages go to err; the progress line only when err is a terminal.
    ExportRun(const CommandLine& commandLine, std::FILE* err);

    /// Exports everything the command line names. Returns kOk or kFailed (kUsage when the
    /// output folder of -o does not exist).
    int run();

    /// The design a normal start-up of the designer shows: 80 x 50, depth 8 (30 % of half
    /// the height), caption "text".
    static ButtonDesign startupDesign();
    /// The design at n times its size: width, height, depth and caption cell; the caption
    /// offsets are percentages and scale by themselves.
    static ButtonDesign scaled(ButtonDesign design, uint32_t n);
    /// OUTPUT without its extension (from the last dot of its file-name part), then
    /// "pressed" and that extension: "web/ok.jpeg" gives "web/okpressed.jpeg".
    static std::string pressedOutputName(const std::string& output);
    /// DIR/DESIGN.EXT for -o: the design's file name without its extension.
    static std::string batchOutputName(const std::string& dir, const std::string& design,
                                       PictureFormat format);
    /// Reads a design file as the designer's Open does (the caption switch sets or
    /// empties the caption before line 9 is read). Throws Error.
    static ButtonDesign readDesign(const std::string& path);

private:
    int exportOne(ButtonExporter& exporter, const Options& options, PictureFormat format);
    int exportMany(ButtonExporter& exporter, const Options& options, PictureFormat format);
    void report(const std::string& subject, const std::string& text);
    void progress(std::size_t done, std::size_t total, const std::string& name);
    void clearProgress();
    /// The line written when SIGINT or SIGTERM ends the run.
    std::string interruptedText(int signal) const;

    const CommandLine& cl_;
    std::FILE* err_;
    bool showProgress_ = false;
    bool progressShown_ = false;
    /// The temporary files in flight, removed when a signal ends the run.
    TemporaryFiles temporaries_;
    /// Designs whose files are all in place (or that failed and are done with).
    std::atomic<std::size_t> finished_{0};
};

} // namespace tessaly::cli
