#include "cli/exportrun.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <unistd.h>

#include "cli/writerpool.h"
#include "core/buttonfile.h"
#include "core/errortext.h"
#include "core/exporterror.h"
#include "core/filenames.h"
#include "core/fonttextrenderer.h"
#include "core/optionsfile.h"

namespace tessaly::cli {
namespace {

// More designs than this show a progress line (on a terminal only).
constexpr std::size_t kProgressAbove = 4;
// Designs whose files are written at the same time in a batch, and the encoded bytes
// they may hold before the next design waits.
constexpr std::size_t kWritersInFlight = 16;
constexpr std::size_t kMaxPendingBytes = std::size_t(8) << 20;

} // namespace

ExportRun::ExportRun(const CommandLine& commandLine, std::FILE* err)
    : cl_(commandLine), err_(err) {}

ButtonDesign ExportRun::scaled(ButtonDesign d, uint32_t n) {
    d.buttonwidth *= n;
    d.buttonheight *= n;
    d.depth *= static_cast<int32_t>(n);
    d.textwidth *= static_cast<int32_t>(n);
    d.textheight *= static_cast<int32_t>(n);
    return d;
}

std::string ExportRun::pressedOutputName(const std::string& output) {
    return FileNames::pressedOutputName(output);
}

std::string ExportRun::batchOutputName(const std::string& dir, const std::string& design,
                                       PictureFormat format) {
    return FileNames::batchOutputName(dir, design, ButtonExporter::extension(format));
}

ButtonDesign ExportRun::readDesign(const std::string& path) {
    ButtonDesign d = ButtonDesign::startup();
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
        design = designPath.empty() ? ButtonDesign::startup() : readDesign(designPath);
    } catch (const Error& e) {
        report(designPath, e.what());
        return kFailed;
    }
    design = scaled(design, cl_.scale);
    const std::string pressed =
        options.exportpressed ? pressedOutputName(cl_.output) : std::string();
    try {
        // The same call as the window's Export, with the names chosen here.
        const auto result = exporter.exportFiles(design, options, format, cl_.output, pressed);
        if (!cl_.quiet) {
            std::fprintf(err_, "%s\n", result.statusText.c_str());
        }
    } catch (const ExportError& e) {
        report(e.picture() == ExportError::Picture::Pressed ? pressed : cl_.output, e.what());
        return kFailed;
    }
    return kOk;
}

int ExportRun::exportMany(ButtonExporter& exporter, const Options& options, PictureFormat format) {
    // Designs are read, rendered and encoded here, one after the other (the text renderer
    // is single-threaded); writing a file waits for the disk (the data is synced before
    // it replaces anything), so up to kWritersInFlight designs are written at once.
    // Messages still appear in the order of the designs.
    struct Message {
        std::string subject;
        std::string text; // empty: success
    };
    struct Pending {
        std::future<Message> written; // not valid when message already holds the outcome
        Message message;
        std::size_t bytes = 0;
    };
    std::deque<Pending> inFlight;
    std::size_t pendingBytes = 0;
    // Declared after inFlight: ended (its jobs done) before the futures go away.
    WriterPool pool(std::min(kWritersInFlight, cl_.designs.size()));
    int status = kOk;
    auto finishFront = [&] {
        Pending p = std::move(inFlight.front());
        inFlight.pop_front();
        const Message m = p.written.valid() ? p.written.get() : p.message;
        pendingBytes -= p.bytes;
        if (!m.text.empty()) {
            report(m.subject, m.text);
            status = kFailed;
        }
    };

    const std::size_t total = cl_.designs.size();
    for (std::size_t i = 0; i < total; ++i) {
        while (!inFlight.empty() &&
               (inFlight.size() >= kWritersInFlight || pendingBytes > kMaxPendingBytes)) {
            finishFront();
        }
        const std::string& designPath = cl_.designs[i];
        progress(i + 1, total, designPath);
        Pending pending;
        try {
            const ButtonDesign design = scaled(readDesign(designPath), cl_.scale);
            const std::string output = batchOutputName(cl_.outputDir, designPath, format);
            const std::string pressed =
                options.exportpressed ? pressedOutputName(output) : std::string();
            ButtonExporter::Prepared prepared =
                exporter.prepareFiles(design, options, format, output, pressed);
            pending.bytes = prepared.normalBytes.size() + prepared.pressedBytes.size();
            auto promise = std::make_shared<std::promise<Message>>();
            pending.written = promise->get_future();
            pool.submit([promise, prepared = std::move(prepared)] {
                Message m;
                try {
                    prepared.write();
                } catch (const ExportError& e) {
                    const bool pressedFailed = e.picture() == ExportError::Picture::Pressed;
                    m = {pressedFailed ? prepared.pressedPath : prepared.normalPath, e.what()};
                } catch (const std::exception& e) {
                    m = {prepared.normalPath, e.what()};
                }
                promise->set_value(std::move(m));
            });
        } catch (const ExportError& e) {
            pending.message = {batchOutputName(cl_.outputDir, designPath, format), e.what()};
        } catch (const Error& e) {
            pending.message = {designPath, e.what()};
        }
        pendingBytes += pending.bytes;
        inFlight.push_back(std::move(pending));
    }
    while (!inFlight.empty()) {
        finishFront();
    }
    clearProgress();
    return status;
}

} // namespace tessaly::cli
