#include "cli/exportrun.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/terminaltext.h"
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
// Standard input is read no further than this for a design: twenty lines of a real
// design are a few hundred bytes, and whatever follows them is never looked at.
constexpr std::size_t kMaxStandardInput = std::size_t(16) << 20;

std::string readStandardInput() {
    std::string bytes;
    char buffer[65536];
    while (bytes.size() < kMaxStandardInput) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw Error(fileErrorText(errno));
        }
        if (got == 0) {
            break;
        }
        const std::string_view chunk(buffer, static_cast<std::size_t>(got));
        const std::size_t ctrlZ = chunk.find('\x1a'); // the end of a design's data
        bytes.append(chunk.substr(0, ctrlZ));
        if (ctrlZ != std::string_view::npos) {
            break;
        }
    }
    return bytes;
}

// What a path stands for when two paths are compared: the file itself (device and inode)
// when it exists, so links and different spellings of one file compare equal; otherwise
// the absolute path with "." and ".." and the symbolic links of its folders resolved.
std::string identity(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return "file " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    }
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (!ec) {
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(p, ec);
        if (!ec) {
            p = resolved;
        }
    }
    return "path " + p.lexically_normal().string();
}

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
    // What the caption box's handler does when the file switches it.
    const auto captionSwitch = [&d](bool on) { d.buttontext = on ? "text" : ""; };
    if (path == CommandLine::kStandardStream) {
        ButtonFile::read(readStandardInput(), d, captionSwitch);
    } else {
        ButtonFile::open(path, d, captionSwitch);
    }
    return d;
}

ButtonDesign ExportRun::designFor(const std::string& path) const {
    ButtonDesign design = path.empty() ? ButtonDesign::startup() : readDesign(path);
    cl_.edits.applyTo(design);
    return scaled(design, cl_.scale);
}

void ExportRun::refuseCollisions(PictureFormat format, bool withPressed) const {
    // Every file this run reads and every file it writes, by identity(): a written one
    // must be none of the others.
    struct Use {
        std::string design; // the design it belongs to
        std::string file;   // as the user will see it named
        bool written;
        bool pressed;
    };
    std::map<std::string, Use> uses;
    auto picture = [](const Use& u) {
        return (u.pressed ? "the pressed picture of " : "the picture of ") + u.design;
    };
    auto add = [&](const Use& use) {
        const auto [it, added] = uses.emplace(identity(use.file), use);
        const Use& other = it->second;
        if (added || (!other.written && !use.written)) {
            return; // a file read twice is no harm; its pictures will collide below
        }
        if (!other.written || !use.written) {
            const Use& input = other.written ? use : other;
            const Use& output = other.written ? other : use;
            const std::string by = output.design != input.design ? picture(output) + ", "
                                   : output.pressed              ? "its own pressed picture "
                                                                 : "its own picture ";
            throw UsageError{input.design + " would be overwritten by " + by + output.file};
        }
        throw UsageError{
            (other.design == use.design && other.pressed == use.pressed
                 ? use.design + " is given twice, its pictures"
                 : (other.pressed || use.pressed ? picture(other) + " and " + picture(use)
                                                 : other.design + " and " + use.design)) +
            " would both be written to " + use.file};
    };
    const std::string startup = "the start-up design";
    for (const std::string& design : cl_.designs) {
        if (design != CommandLine::kStandardStream) {
            add({design, design, false, false});
        }
    }
    if (!cl_.optionsFile.empty()) {
        add({"the options file " + cl_.optionsFile, cl_.optionsFile, false, false});
    }
    if (cl_.outputDir.empty()) {
        if (cl_.output != CommandLine::kStandardStream) {
            const std::string design = cl_.designs.empty() ? startup : cl_.designs.front();
            add({design, cl_.output, true, false});
            if (withPressed) {
                add({design, pressedOutputName(cl_.output), true, true});
            }
        }
        return;
    }
    for (const std::string& design : cl_.designs) {
        const std::string output = batchOutputName(cl_.outputDir, design, format);
        add({design, output, true, false});
        if (withPressed) {
            add({design, pressedOutputName(output), true, true});
        }
    }
}

void ExportRun::report(const std::string& design, const std::string& file, const Error& error) {
    report(design, file, error.what(), error.systemError());
}

void ExportRun::report(const std::string& design, const std::string& file, const std::string& text,
                       int systemError) {
    clearProgress();
    std::string line;
    if (!design.empty()) {
        line += design + ": ";
    }
    // A text that names its file ("Datei FILE kann nicht ...") needs no file in front.
    if (!file.empty() && file != design && text.find("Datei " + file + " ") == std::string::npos) {
        line += file + ": ";
    }
    line += systemError != 0 ? text + ": " + std::strerror(systemError) : messageBoxText(text);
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
        std::error_code ec;
        const auto type = std::filesystem::status(cl_.outputDir, ec).type();
        const std::string folder = "the output folder '" + cl_.outputDir + "'";
        if (type == std::filesystem::file_type::not_found) {
            return usage(folder + " does not exist");
        }
        if (ec) {
            return usage(folder + " cannot be used: " + ec.message());
        }
        if (type != std::filesystem::file_type::directory) {
            return usage(folder + " is not a folder");
        }
    }
    const PictureFormat format = cl_.format ? *cl_.format
                                 : batch || cl_.output == CommandLine::kStandardStream
                                     ? PictureFormat::Jpeg
                                     : *CommandLine::formatOfName(cl_.output);
    try {
        refuseCollisions(format, options.exportpressed);
    } catch (const UsageError& e) {
        return usage(e.message);
    }

    std::unique_ptr<FontTextRenderer> fonts;
    try {
        fonts = std::make_unique<FontTextRenderer>();
    } catch (const Error& e) {
        report({}, {}, e);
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
        design = designFor(designPath);
    } catch (const Error& e) {
        report(designPath == CommandLine::kStandardStream ? "standard input" : designPath, {}, e);
        return kFailed;
    }
    if (cl_.output == CommandLine::kStandardStream) {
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
            report({}, where, "Stream-Write-Fehler", reason);
            return kFailed;
        }
        if (cl_.verbose) {
            tell(ButtonExporter::statusText(format, false) + ": " + where);
        }
        return kOk;
    }
    const std::string pressed =
        options.exportpressed ? pressedOutputName(cl_.output) : std::string();
    try {
        // The same call as the window's Export, with the names chosen here.
        const auto result = exporter.exportFiles(design, options, format, cl_.output, pressed);
        if (cl_.verbose) {
            std::string files;
            for (const std::string& file : result.files) {
                files += (files.empty() ? "" : ", ") + file;
            }
            tell(result.statusText + ": " + files);
        }
    } catch (const ExportError& e) {
        report({}, e.picture() == ExportError::Picture::Pressed ? pressed : cl_.output, e);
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
        int systemError = 0;
    };
    struct Pending {
        std::future<Message> written; // not valid when message already holds the outcome
        Message message;
        std::size_t bytes = 0;
        std::string design; // named in every line about it
        std::string done;   // the --verbose line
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
            report(p.design, m.subject, m.text, m.systemError);
            status = kFailed;
        } else if (cl_.verbose) {
            tell(p.done);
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
        pending.design = designPath;
        try {
            const ButtonDesign design = designFor(designPath);
            const std::string output = batchOutputName(cl_.outputDir, designPath, format);
            const std::string pressed =
                options.exportpressed ? pressedOutputName(output) : std::string();
            ButtonExporter::Prepared prepared =
                exporter.prepareFiles(design, options, format, output, pressed);
            pending.done =
                prepared.statusText + ": " + output + (pressed.empty() ? "" : ", ") + pressed;
            pending.bytes = prepared.normalBytes.size() + prepared.pressedBytes.size();
            auto promise = std::make_shared<std::promise<Message>>();
            pending.written = promise->get_future();
            pool.submit([promise, prepared = std::move(prepared)] {
                Message m;
                try {
                    prepared.write();
                } catch (const ExportError& e) {
                    const bool pressedFailed = e.picture() == ExportError::Picture::Pressed;
                    m = {pressedFailed ? prepared.pressedPath : prepared.normalPath, e.what(),
                         e.systemError()};
                } catch (const std::exception& e) {
                    m = {prepared.normalPath, e.what()};
                }
                promise->set_value(std::move(m));
            });
        } catch (const ExportError& e) {
            pending.message = {batchOutputName(cl_.outputDir, designPath, format), e.what(),
                               e.systemError()};
        } catch (const Error& e) {
            pending.message = {{}, e.what(), e.systemError()};
        } catch (const std::bad_alloc&) {
            pending.message = {{}, kOutOfMemory};
        } catch (const std::exception& e) {
            pending.message = {{}, e.what()};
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
