// One run of tessaly-export: the options and designs it reads, a single export, and its
// messages (the batch, the pack and --captions: batchrun.cpp, packrun.cpp, captionrun.cpp).

#include "cli/exportrun.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cli/exportbatch.h"
#include "cli/interruptguard.h"
#include "cli/terminaltext.h"
#include "cli/writerpool.h"
#include "core/base/errortext.h"
#include "core/base/filenames.h"
#include "core/base/inputfile.h"
#include "core/export/exporterror.h"
#include "core/export/pngwriter.h"
#include "core/files/buttonfile.h"
#include "core/files/optionsfile.h"
#include "core/render/buttonrenderer.h"
#include "core/render/fonttextrenderer.h"

namespace tessaly::cli {
namespace {

// More designs than this show a progress line (on a terminal only).
constexpr std::size_t kProgressAbove = 4;

} // namespace

ExportRun::ExportRun(const CommandLine& commandLine, std::FILE* err)
    : cl_(commandLine), err_(err) {}

ButtonDesign ExportRun::readDesign(const std::string& path, ButtonFile::ReadNotes* notes) {
    ButtonDesign d = ButtonDesign::startup();
    // What the caption box's handler does when the file switches it.
    const auto captionSwitch = [&d](bool on) { d.buttontext = on ? "text" : ""; };
    if (path == CommandLine::kStandardStream) {
        // Read no further than the design's lines, like a design file.
        InputFile in = InputFile::standardInput();
        ButtonFile::read(in, d, captionSwitch, notes);
    } else {
        ButtonFile::open(path, d, captionSwitch, notes);
    }
    return d;
}

ButtonDesign ExportRun::baseDesign(const std::string& path, std::string* warning) const {
    ButtonFile::ReadNotes notes;
    ButtonDesign design = path.empty() ? ButtonDesign::startup() : readDesign(path, &notes);
    cl_.edits.applyTo(design);
    // A design from a later version is exported with the fields this version knows, one
    // whose extended lines stop early with those before the line that stopped them; a
    // caption character no installed face has is drawn as a box. Each is said.
    std::vector<std::string> texts = notes.texts();
    // Printable ASCII is in every text face fallback can reach, so only other captions
    // are measured (which loads their faces before the export would).
    const bool plain = std::all_of(design.buttontext.begin(), design.buttontext.end(),
                                   [](char c) { return c >= 0x20 && c < 0x7F; });
    if (!plain) {
        // One measuring renderer per thread: its faces stay loaded for the next design.
        thread_local FontTextRenderer measuring;
        const std::vector<char32_t> missing = ButtonRenderer::missingCharacters(design, measuring);
        if (!missing.empty()) {
            texts.push_back(missingGlyphsText(missing));
        }
    }
    if (!texts.empty()) {
        // Without a design file the message is the text alone.
        std::string line = path == CommandLine::kStandardStream ? "standard input" : path;
        for (const std::string& text : texts) {
            line += (&text != &texts.front() ? "; " : line.empty() ? "" : ": ") + text;
        }
        if (warning != nullptr) {
            *warning = line;
        } else {
            std::fprintf(err_, "tessaly-export: %s\n", TerminalText::escaped(line).c_str());
        }
    }
    return design;
}

ButtonDesign ExportRun::designFor(const std::string& path, std::string* warning) const {
    return SetExport::scaled(baseDesign(path, warning), cl_.scale);
}

SetExport::Prepared ExportRun::prepareSet(SetExport& sets, const ButtonDesign& design,
                                          const std::string& output) const {
    const SetExport::Request request = setRequest(cl_);
    return sets.prepare(design, SetExport::scaled(design, request.scale), request, output);
}

std::string ExportRun::setDoneText(const SetExport::Prepared& prepared) {
    std::string done = prepared.statusText + ":";
    for (const SetExport::File& f : prepared.files) {
        done += (&f == &prepared.files.front() ? " " : ", ") + f.path;
    }
    return done;
}

SetExport::Request ExportRun::setRequest(const CommandLine& cl) {
    SetExport::Request r;
    r.kind = cl.set == CommandLine::Set::NineSlice  ? SetExport::Kind::NineSlice
             : cl.set == CommandLine::Set::CssBevel ? SetExport::Kind::CssBevel
                                                    : SetExport::Kind::Sheet;
    r.states = cl.states;
    r.css = cl.css;
    r.atlas = cl.atlas;
    r.texts = cl.texts;
    r.ninePatch = cl.ninePatch;
    r.hover = cl.hoverColour;
    r.scale = cl.scale;
    r.webp = cl.webp;
    return r;
}

void ExportRun::report(const std::string& design, const std::string& file, const Error& error) {
    report(design, file, error.what(), error.systemError());
}

void ExportRun::report(const std::string& design, const std::string& file, const std::string& text,
                       int systemError) {
    clearProgress();
    std::string line;
    // Always, even when the text names it too: a design named like a word of the text
    // ("Line") would otherwise lose its name.
    if (!design.empty()) {
        line += design + ": ";
    }
    // A text that names its file ("Datei FILE kann nicht ...") needs no file in front.
    if (!file.empty() && file != design && text.find(cannotCreateText(file)) == std::string::npos) {
        line += file + ": ";
    }
    line += systemError != 0 ? text + ": " + TerminalText::systemReason(systemError)
                             : messageBoxText(text);
    std::fprintf(err_, "tessaly-export: %s\n", TerminalText::escaped(line).c_str());
}

void ExportRun::tell(const std::string& text) {
    clearProgress();
    std::fprintf(err_, "tessaly-export: %s\n", TerminalText::escaped(text).c_str());
}

void ExportRun::progress(std::size_t done, std::size_t total, const std::string& name) {
    if (!showProgress_) {
        return;
    }
    std::fprintf(err_, "\r\x1b[Ktessaly-export: %zu/%zu %s", done, total,
                 TerminalText::escaped(name).c_str());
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
    // Runs where the signal is taken: it reads only atomics and the command line.
    std::string line = ::isatty(::fileno(err_)) == 1 ? "\r\x1b[K" : "";
    line += "tessaly-export: interrupted by ";
    line += signal == SIGINT    ? "SIGINT"
            : signal == SIGTERM ? "SIGTERM"
            : signal == SIGHUP  ? "SIGHUP"
                                : std::to_string(signal);
    line += " after " + std::to_string(finished_.load()) + " of " +
            std::to_string(std::max<std::size_t>({cl_.designs.size(), rows_.size(), 1})) +
            " designs; the files in progress were removed\n";
    return line;
}

int ExportRun::run() {
    Options options;
    if (!cl_.optionsFile.empty()) {
        try {
            OptionsFile::apply(OptionsFile::read(cl_.optionsFile), options);
        } catch (const Error& e) {
            report({}, cl_.optionsFile, e);
            return kFailed;
        }
    }
    options.exportpressed = options.exportpressed || cl_.pressed;
    options.progressive = options.progressive || cl_.progressive;
    if (cl_.compression) {
        options.compression = *cl_.compression;
    }

    const bool batch = !cl_.outputDir.empty();
    auto usage = [this](const std::string& message) {
        std::fprintf(err_,
                     "tessaly-export: %s\n"
                     "Try 'tessaly-export --help' for more information.\n",
                     TerminalText::escaped(message).c_str());
        return kUsage;
    };
    if (batch) {
        struct stat info {};
        const std::string folder = "the output folder '" + cl_.outputDir + "'";
        if (::stat(cl_.outputDir.c_str(), &info) != 0) {
            const int error = errno;
            if (error == ENOENT || error == ENOTDIR) {
                return usage(folder + " does not exist");
            }
            return usage(folder + " cannot be used: " + TerminalText::systemReason(error));
        }
        if (!S_ISDIR(info.st_mode)) {
            return usage(folder + " is not a folder");
        }
    }
    const PictureFormat format = cl_.format ? *cl_.format
                                 : batch || cl_.output == CommandLine::kStandardStream
                                     ? PictureFormat::Jpeg
                                     : *CommandLine::formatOfName(cl_.output);
    if (!cl_.captionsFile.empty()) {
        if (const int status = readCaptions(usage); status != kOk) {
            return status;
        }
    }
    try {
        // A pack's file names are known once its designs are placed: checked there.
        if (!cl_.pack) {
            refuseCollisions(format, options.exportpressed);
        }
    } catch (const UsageError& e) {
        return usage(e.message);
    }

    // A large picture's compression (a pack's sheet above all) runs on every thread too.
    PngWriter::setThreads(unsigned(std::min<std::size_t>(jobs(), 1024)));
    PngWriter::setMaximumEffort(cl_.pngMaximum);
    std::unique_ptr<FontTextRenderer> fonts;
    try {
        fonts = std::make_unique<FontTextRenderer>();
    } catch (const Error& e) {
        report({}, {}, e);
        return kFailed;
    }
    if (cl_.pack) {
        return exportPack(usage);
    }
    ButtonExporter exporter(*fonts, cl_.faceColour);
    if (cl_.set != CommandLine::Set::None) {
        sets_ = std::make_unique<SetExport>(*fonts, cl_.faceColour);
    }

    showProgress_ = !cl_.quiet && (batch || !rows_.empty()) &&
                    std::max(cl_.designs.size(), rows_.size()) > kProgressAbove &&
                    ::isatty(::fileno(err_)) == 1;

    if (!batch && rows_.empty()) {
        return exportOne(exporter, options, format);
    }
    return exportMany(options, format);
}

int ExportRun::exportOne(ButtonExporter& exporter, const Options& options, PictureFormat format) {
    const std::string designPath = cl_.designs.empty() ? std::string() : cl_.designs.front();
    ButtonDesign design;
    try {
        design = sets_ ? baseDesign(designPath) : designFor(designPath);
    } catch (const Error& e) {
        report(designPath == CommandLine::kStandardStream ? "standard input" : designPath, {}, e);
        return kFailed;
    }
    if (designPath == CommandLine::kStandardStream && cl_.output != CommandLine::kStandardStream) {
        // Its texture is known only now (the others' were checked before the run).
        for (const auto& [file, pressed] : filesFor(cl_.output, options.exportpressed)) {
            if (FileNames::sameExistingFile(design.texture, file)) {
                std::fprintf(err_,
                             "tessaly-export: %s\n"
                             "Try 'tessaly-export --help' for more information.\n",
                             TerminalText::escaped(
                                 "the texture " + design.texture +
                                 " of standard input would be overwritten by " +
                                 (pressed ? "its own pressed picture " : "its own picture ") + file)
                                 .c_str());
                return kUsage;
            }
        }
    }
    if (!sets_ && cl_.output == CommandLine::kStandardStream) {
        const std::string where = "standard output";
        std::string bytes;
        try {
            bytes = exporter.prepareFiles(design, options, format, where, {}).normalBytes;
        } catch (const ExportError& e) {
            report({}, where, e);
            return kFailed;
        }
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
            std::fflush(stdout) != 0) {
            const int reason = errno;
            report({}, where, kStreamWriteError, reason);
            return kFailed;
        }
        if (cl_.verbose) {
            tell(ButtonExporter::statusText(format, false) + ": " + where);
        }
        return kOk;
    }
    // Rendered as the window's Export renders, before the signals are taken: until a
    // temporary file exists they end the run as usual, and whatever rendering waits for
    // (a font file, the font configuration) cannot hold them back.
    std::string done;
    std::optional<SetExport::Prepared> set;
    std::optional<ButtonExporter::Prepared> pictures;
    try {
        if (sets_) {
            set = prepareSet(*sets_, design, cl_.output);
            done = setDoneText(*set);
        } else {
            const std::string pressed = pressedFile(cl_.output, options.exportpressed);
            pictures = exporter.prepareFiles(design, options, format, cl_.output, pressed);
            done =
                pictures->statusText + ": " + cl_.output + (pressed.empty() ? "" : ", ") + pressed;
        }
    } catch (const ExportError& e) {
        report({}, cl_.output, e);
        return kFailed;
    }
    return writeAlone(
        [&](ExportBatch& files) {
            if (set) {
                files.add(std::move(*set));
            } else {
                files.add(std::move(*pictures));
            }
        },
        done);
}

int ExportRun::writeAlone(const std::function<void(ExportBatch&)>& add, const std::string& done,
                          bool watch) {
    // The files are written as a batch of one, flushed once (fdatasync) before the rename.
    InterruptGuard guard(
        temporaries_, [this](int signal) { return interruptedText(signal); },
        watch ? InterruptGuard::Watch::Thread : InterruptGuard::Watch::Checkpoints);
    ExportBatch files(temporaries_, 0, finished_);
    add(files);
    if (files.hasStreams()) {
        // A FIFO or a device waits as long as its reader wants: signals act at once there.
        guard.watchFromNowOn();
    }
    guard.checkpoint(); // the temporary files are written; nothing is replaced yet
    int status = kOk;
    files.finish([&](const ExportBatch::Outcome& outcome) {
        if (!outcome.text.empty()) {
            report({}, outcome.subject, outcome.text, outcome.systemError);
            status = kFailed;
        } else if (cl_.verbose) {
            tell(done);
        }
    });
    // Every file is in place (or reported): a signal from here on changes nothing.
    guard.completed();
    return status;
}

std::size_t ExportRun::jobs() const {
    return cl_.jobs != 0 ? cl_.jobs : WriterPool::availableProcessors();
}

} // namespace tessaly::cli
