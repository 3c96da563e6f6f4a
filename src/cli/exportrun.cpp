#include "cli/exportrun.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "cli/exportbatch.h"
#include "cli/interruptguard.h"
#include "core/buttonfile.h"
#include "core/errortext.h"
#include "core/exactmath.h"
#include "core/exporterror.h"
#include "core/fonttextrenderer.h"
#include "core/optionsfile.h"

namespace tessaly::cli {
namespace {

// More designs than this show a progress line (on a terminal only).
constexpr std::size_t kProgressAbove = 4;
// Threads that write a batch's temporary files while the next design renders and then
// rename them into place, and the
// designs whose files share one durability barrier (it also bounds the temporary files
// that exist at once).
constexpr std::size_t kWriterThreads = 8;
constexpr std::size_t kDesignsPerBarrier = 1024;
// The depth percentage the depth slider starts at.
constexpr int32_t kStartupDepthPercent = 30;

std::size_t fileNameStart(const std::string& path) {
    const std::size_t separator = path.find_last_of('/');
    return separator == std::string::npos ? 0 : separator + 1;
}

} // namespace

ExportRun::ExportRun(const CommandLine& commandLine, std::FILE* err)
    : cl_(commandLine), err_(err) {}

ButtonDesign ExportRun::startupDesign() {
    ButtonDesign d;
    d.depth = depthFromPercent(d.buttonheight, kStartupDepthPercent);
    d.buttontext = "text"; // the caption switch is on
    return d;
}

ButtonDesign ExportRun::scaled(ButtonDesign d, uint32_t n) {
    d.buttonwidth *= n;
    d.buttonheight *= n;
    d.depth *= static_cast<int32_t>(n);
    d.textwidth *= static_cast<int32_t>(n);
    d.textheight *= static_cast<int32_t>(n);
    return d;
}

std::string ExportRun::pressedOutputName(const std::string& output) {
    const std::size_t dot = output.rfind('.');
    if (dot == std::string::npos || dot < fileNameStart(output)) {
        return output + "pressed";
    }
    return output.substr(0, dot) + "pressed" + output.substr(dot);
}

std::string ExportRun::batchOutputName(const std::string& dir, const std::string& design,
                                       PictureFormat format) {
    std::string name = design.substr(fileNameStart(design));
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    std::string folder = dir;
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder + name + ButtonExporter::extension(format);
}

ButtonDesign ExportRun::readDesign(const std::string& path) {
    ButtonDesign d = startupDesign();
    ButtonFile::open(path, d, [&d](bool on) {
        // What the caption box's handler does when the file switches it.
        d.buttontext = on ? "text" : "";
    });
    return d;
}

void ExportRun::report(const std::string& subject, const std::string& text) {
    clearProgress();
    std::string line = "tessaly-export: ";
    // A text that names its file needs no subject in front.
    if (!subject.empty() && text.find(subject) == std::string::npos) {
        line += subject + ": ";
    }
    line += messageBoxText(text);
    std::fprintf(err_, "%s\n", line.c_str());
}

void ExportRun::progress(std::size_t done, std::size_t total, const std::string& name) {
    if (!showProgress_) {
        return;
    }
    std::fprintf(err_, "\r\x1b[Ktessaly-export: %zu/%zu %s", done, total, name.c_str());
    std::fflush(err_);
    progressShown_ = true;
}

void ExportRun::clearProgress() {
    if (progressShown_) {
        std::fputs("\r\x1b[K", err_);
        progressShown_ = false;
    }
}

std::string ExportRun::interruptedText(int signal) const {
    // Runs on the signal-watching thread: it reads only atomics and the command line.
    std::string line = ::isatty(::fileno(err_)) == 1 ? "\r\x1b[K" : "";
    line += "tessaly-export: interrupted by ";
    line += signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : std::to_string(signal);
    line += " after " + std::to_string(finished_.load()) + " of " +
            std::to_string(std::max<std::size_t>(cl_.designs.size(), 1)) +
            " designs; the files in progress were removed\n";
    return line;
}

int ExportRun::run() {
    Options options;
    if (!cl_.optionsFile.empty()) {
        try {
            OptionsFile::apply(OptionsFile::read(cl_.optionsFile), options);
        } catch (const Error& e) {
            report(cl_.optionsFile, e.what());
            return kFailed;
        }
    }
    options.exportpressed = options.exportpressed || cl_.pressed;
    options.progressive = options.progressive || cl_.progressive;
    if (cl_.compression) {
        options.compression = *cl_.compression;
    }

    const bool batch = !cl_.outputDir.empty();
    if (batch && !std::filesystem::is_directory(cl_.outputDir)) {
        std::fprintf(err_,
                     "tessaly-export: the output folder '%s' does not exist\n"
                     "Try 'tessaly-export --help' for more information.\n",
                     cl_.outputDir.c_str());
        return kUsage;
    }
    const PictureFormat format = cl_.format ? *cl_.format
                                 : batch    ? PictureFormat::Jpeg
                                            : *CommandLine::formatOfName(cl_.output);

    std::unique_ptr<FontTextRenderer> fonts;
    try {
        fonts = std::make_unique<FontTextRenderer>();
    } catch (const Error& e) {
        report({}, e.what());
        return kFailed;
    }
    ButtonExporter exporter(*fonts, cl_.faceColour);

    showProgress_ =
        !cl_.quiet && batch && cl_.designs.size() > kProgressAbove && ::isatty(::fileno(err_)) == 1;

    if (!batch) {
        return exportOne(exporter, options, format);
    }
    return exportMany(exporter, options, format);
}

int ExportRun::exportOne(ButtonExporter& exporter, const Options& options, PictureFormat format) {
    const std::string designPath = cl_.designs.empty() ? std::string() : cl_.designs.front();
    ButtonDesign design;
    try {
        design = designPath.empty() ? startupDesign() : readDesign(designPath);
    } catch (const Error& e) {
        report(designPath, e.what());
        return kFailed;
    }
    design = scaled(design, cl_.scale);
    const std::string pressed =
        options.exportpressed ? pressedOutputName(cl_.output) : std::string();
    // The window's Export renders the same way; the file is written as a batch of one,
    // which flushes it once (fdatasync) before the rename.
    // Signals wait until the files are in place or removed (nothing here waits on
    // anything but the disk); until a temporary file exists they end the run as usual.
    InterruptGuard guard(
        temporaries_, [this](int signal) { return interruptedText(signal); },
        InterruptGuard::Watch::Checkpoints);
    ExportBatch files(temporaries_, 0, finished_);
    std::string statusText;
    try {
        ButtonExporter::Prepared prepared =
            exporter.prepareFiles(design, options, format, cl_.output, pressed);
        statusText = prepared.statusText;
        files.add(std::move(prepared));
    } catch (const ExportError& e) {
        report(cl_.output, e.what());
        return kFailed;
    }
    int status = kOk;
    files.finish([&](const ExportBatch::Outcome& outcome) {
        if (!outcome.text.empty()) {
            report(outcome.subject, outcome.text);
            status = kFailed;
        }
    });
    if (status == kOk && !cl_.quiet) {
        std::fprintf(err_, "%s\n", statusText.c_str());
    }
    return status;
}

int ExportRun::exportMany(ButtonExporter& exporter, const Options& options, PictureFormat format) {
    // Designs are read, rendered and encoded here, one after the other (the text renderer
    // is single-threaded), while a writer thread writes the temporary files; then one
    // barrier makes them durable and they are renamed into place. Messages appear in the
    // order of the designs.
    // Before the writer threads start: they inherit the blocked signals.
    InterruptGuard guard(
        temporaries_, [this](int signal) { return interruptedText(signal); },
        InterruptGuard::Watch::Thread);
    ExportBatch files(temporaries_, std::min(kWriterThreads, cl_.designs.size()), finished_);
    int status = kOk;
    auto finishFiles = [&] {
        files.finish([&](const ExportBatch::Outcome& outcome) {
            if (!outcome.text.empty()) {
                report(outcome.subject, outcome.text);
                status = kFailed;
            }
        });
    };

    const std::size_t total = cl_.designs.size();
    for (std::size_t i = 0; i < total; ++i) {
        const std::string& designPath = cl_.designs[i];
        progress(i + 1, total, designPath);
        try {
            const ButtonDesign design = scaled(readDesign(designPath), cl_.scale);
            const std::string output = batchOutputName(cl_.outputDir, designPath, format);
            const std::string pressed =
                options.exportpressed ? pressedOutputName(output) : std::string();
            files.add(exporter.prepareFiles(design, options, format, output, pressed));
        } catch (const ExportError& e) {
            files.addOutcome({batchOutputName(cl_.outputDir, designPath, format), e.what()});
        } catch (const Error& e) {
            files.addOutcome({designPath, e.what()});
        }
        if (files.size() >= kDesignsPerBarrier) {
            finishFiles();
        }
    }
    finishFiles();
    clearProgress();
    return status;
}

} // namespace tessaly::cli
