#pragma once
// One run of tessaly-export with --sheet or --nine-slice: every design's button set
// written through the core's SetExport, collisions refused before anything is written.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/commandline.h"
#include "core/setexport.h"

namespace tessaly::cli {

class SetRun {
public:
    /// Messages go to err.
    SetRun(const CommandLine& commandLine, std::FILE* err);

    /// Writes every design's set. Returns ExportRun's exit statuses: kOk, kFailed when a
    /// design or a file failed (the others still written), kUsage when two outputs, or an
    /// output and a design, are the same file, or the folder of -o does not exist.
    int run();

    /// What the command line asks each design's set to be.
    static SetExport::Request request(const CommandLine& commandLine);

    /// One design's planned files.
    struct Plan {
        std::string design; ///< as named; empty: the start-up design
        std::string output; ///< the OUTPUT.png the set's names derive from
        std::vector<std::string> files;
    };
    /// The first file two plans (or one plan twice) would write, or a design a plan would
    /// overwrite: the text of the refusal; empty when every file is distinct. Paths are
    /// compared after making them absolute and normal, so "./a.png" meets "a.png".
    static std::string collision(const std::vector<Plan>& plans);

private:
    void report(const std::string& subject, const std::string& text);

    const CommandLine& cl_;
    std::FILE* err_;
};

} // namespace tessaly::cli
